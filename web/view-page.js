// The viewer page: a .3ds file and its maps, picked (several at once) or dropped on the page,
// are written into the program's /view/ folder and shown as 3ds-view shows them, with its keys
// and mouse. A file the reader refuses is answered on the page in the reader's words.
//
// window.sceneViewer.state() -> {loaded, file, frame, error}; sceneViewer.open(files) opens a
// list of File objects as a drop does.
'use strict';

(() => {
  const el = (id) => document.getElementById(id);
  const panel = el('open'), message = el('message'), canvas = el('view');
  const state = { ready: false, loaded: false, file: '', frame: -1, error: '' };
  let running = false;

  function show(text, isError) {
    message.textContent = text;
    message.classList.toggle('error', !!isError);
    panel.hidden = false;
  }

  window.Module = {
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onRuntimeInitialized: () => {
      if (Module._view_start() !== 0) {
        state.error = Module.UTF8ToString(Module._view_message());
        show('The viewer cannot run in this browser: ' + state.error, true);
        return;
      }
      state.ready = true;
      el('pick2').disabled = false;
      show('Open a 3D Studio file (.3ds) with its maps.');
    },
  };

  async function open(fileList) {
    const files = Array.from(fileList || []);
    if (!state.ready || files.length === 0) return state;
    const FS = Module.FS;
    // A fresh folder for each opening: maps of an earlier scene do not stand in for missing ones.
    try {
      for (const name of FS.readdir('/view')) if (name !== '.' && name !== '..') FS.unlink('/view/' + name);
    } catch {
      FS.mkdir('/view');
    }
    for (const f of files) FS.writeFile('/view/' + f.name.replace(/[\/\\]/g, '_'), new Uint8Array(await f.arrayBuffer()));
    const scene = files.find((f) => /\.3ds$/i.test(f.name));
    state.loaded = false;
    state.frame = -1;
    if (!scene) {
      state.file = '';
      state.error = 'None of the files is a .3ds scene (' + files.map((f) => f.name).join(', ') + ').';
      show(state.error, true);
      return state;
    }
    state.file = scene.name;
    const code = Module.ccall('view_open', 'number', ['string'], ['/view/' + scene.name.replace(/[\/\\]/g, '_')]);
    const words = Module.UTF8ToString(Module._view_message());
    if (code !== 0) {
      state.error = scene.name + ': ' + words;
      show('This file cannot be shown. ' + state.error, true);
      return state;
    }
    state.error = '';
    state.loaded = true;
    panel.hidden = true;
    if (words) console.log('3ds-view notes: ' + words);
    canvas.focus();
    if (!running) {
      running = true;
      requestAnimationFrame(frame);
    }
    return state;
  }

  function frame(now) {
    if (state.loaded) {
      state.frame = Module._view_frame(now);
      el('title').textContent = Module.UTF8ToString(Module._view_title()).replace(/^3ds-view - /, '');
    }
    requestAnimationFrame(frame);
  }

  // --- Files ------------------------------------------------------------------------------------
  const input = el('files');
  el('pick').addEventListener('click', () => input.click());
  el('pick2').addEventListener('click', () => input.click());
  input.addEventListener('change', () => open(input.files));
  window.addEventListener('dragover', (e) => e.preventDefault());
  window.addEventListener('drop', (e) => {
    e.preventDefault();
    open(e.dataTransfer.files);
  });

  // --- Keys and the mouse -----------------------------------------------------------------------
  window.addEventListener('keydown', (e) => {
    if (e.key === 'f' || e.key === 'F') {
      if (document.fullscreenElement) document.exitFullscreen();
      else document.documentElement.requestFullscreen().catch(() => {});
      e.preventDefault();
      return;
    }
    if (state.loaded && Module.ccall('view_key', 'number', ['string', 'number', 'number', 'number'],
                                     [e.key, e.shiftKey, e.ctrlKey, e.altKey])) e.preventDefault();
  });
  let dragging = false;
  canvas.addEventListener('mousedown', (e) => { if (e.button === 0) dragging = true; });
  window.addEventListener('mouseup', (e) => { if (e.button === 0) dragging = false; });
  canvas.addEventListener('mousemove', (e) => {
    if (!state.loaded) return;
    // Movements in the canvas's own pixels, whatever size it is shown at.
    const scale = canvas.width / canvas.clientWidth;
    Module._view_drag(Math.round(e.offsetX * scale), Math.round(e.offsetY * scale),
                      Math.round(e.movementX * scale), Math.round(e.movementY * scale), dragging ? 1 : 0);
  });
  canvas.addEventListener('wheel', (e) => {
    if (!state.loaded) return;
    e.preventDefault();
    Module._view_wheel(e.deltaY < 0 ? 1 : e.deltaY > 0 ? -1 : 0);
  }, { passive: false });

  window.sceneViewer = {
    state: () => ({ loaded: state.loaded, file: state.file, frame: state.frame, error: state.error, ready: state.ready }),
    open,
  };
})();
