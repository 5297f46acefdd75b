// The viewer page: .3ds files and their maps, picked (several at once) or dropped on the page
// (files or a folder), are written into the program's /view/ folder and shown as 3ds-view shows
// them, with its keys and mouse. The keys and the list of them on the page both come from
// 3ds-view's key table inside the program. A file the reader refuses is answered on the page in
// the reader's words.
//
// The open panel offers the default show's own scenes as examples (examples/index.json, beside
// the page), and view.html?file=URL opens a file of the same site (several file= open together,
// as several picked files do); the maps a scene names are fetched from beside it by name, as the
// viewer finds them beside a file. A fetch that fails is said on the open panel.
//
// On a touch screen one finger turns the model (the left button's drag), two fingers pan (the
// middle button's) and a pinch zooms (the wheel's). When the browser takes the WebGL context away
// the page says so over the canvas and, when it comes back, the maps are uploaded again and the
// file, camera and pose go on as they were.
//
// window.sceneViewer.state() -> {loaded, file, frame, error, ready, files, index, switches,
// context, restoreMs} (switches: what the keys change, e.g. {paused, help, info, grid, axes,
// camera, ...}; context: "live", "lost" or "failed"); sceneViewer.open(files) opens a list of
// File objects as a drop does; sceneViewer.openUrls(urls) as ?file= does; sceneViewer.keys()
// gives the key table as [{keys, does}]; sceneViewer.saveGltf() downloads the shown file as a
// .glb ("Save as glTF", the e key) and gives {name, bytes} or {error}.
'use strict';

(() => {
  const el = (id) => document.getElementById(id);
  const panel = el('open'), message = el('message'), canvas = el('view');
  const state = {
    ready: false, loaded: false, file: '', frame: -1, error: '', files: 0, index: 0, context: 'live', restoreMs: -1,
  };
  const kRestoreWaitMs = 5000;  // how long a lost context may take to come back
  let running = false;
  let keyTable = [];

  function show(text, isError) {
    message.textContent = text;
    message.classList.toggle('error', !!isError);
    panel.hidden = false;
  }

  // The key table as the program holds it, and the page's list of it.
  function readKeyTable() {
    const table = [];
    for (let i = 0; i < Module._view_help_count(); i++)
      table.push({ keys: Module.UTF8ToString(Module._view_help_keys(i)), does: Module.UTF8ToString(Module._view_help_does(i)) });
    const list = el('keys');
    list.replaceChildren(...table.map(({ keys, does }) => {
      const row = document.createElement('div');
      const dt = document.createElement('dt');
      const dd = document.createElement('dd');
      dt.textContent = keys;
      dd.textContent = does;
      row.append(dt, dd);
      return row;
    }));
    return table;
  }

  window.Module = {
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onRuntimeInitialized: () => {
      keyTable = readKeyTable();
      if (Module._view_start() !== 0) {
        state.error = Module.UTF8ToString(Module._view_message());
        show('The viewer cannot run in this browser: ' + state.error, true);
        return;
      }
      state.ready = true;
      el('pick2').disabled = false;
      show('Open a 3D Studio file (.3ds) with its maps.');
      listExamples();
      const wanted = new URLSearchParams(location.search).getAll('file').filter(Boolean);
      if (wanted.length > 0) openUrls(wanted);
    },
  };

  const safeName = (name) => name.replace(/[\/\\]/g, '_');
  const baseName = (path) => path.slice(path.lastIndexOf('/') + 1);

  // After an opening or a key that changed the file: the state and the page as the program has
  // them. A file that does not load is said on the open panel; the keys for the next and the
  // previous file still go on from it.
  function syncFile() {
    state.files = Module._view_file_count();
    state.index = Module._view_file_index();
    state.file = state.files > 0 ? baseName(Module.UTF8ToString(Module._view_file())) : '';
    state.loaded = Module._view_loaded() === 1;
    state.frame = -1;
    const words = Module.UTF8ToString(Module._view_message());
    if (!state.loaded) {
      state.error = state.file + ': ' + words;
      el('title').textContent = '';
      show('This file cannot be shown. ' + state.error +
           (state.files > 1 ? ' (file ' + (state.index + 1) + ' of ' + state.files + ': n and p go on to the others)' : ''), true);
      return;
    }
    state.error = '';
    panel.hidden = true;
    if (words) console.log('3ds-view notes: ' + words);
    canvas.focus();
    if (!running) {
      running = true;
      requestAnimationFrame(frame);
    }
  }

  // Opens the .3ds files among `fileList` (by name), their maps beside them.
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
    for (const f of files) FS.writeFile('/view/' + safeName(f.name), new Uint8Array(await f.arrayBuffer()));
    const scenes = files.filter((f) => /\.3ds$/i.test(f.name)).map((f) => safeName(f.name))
      .sort((a, b) => a.localeCompare(b));
    state.loaded = false;
    state.frame = -1;
    if (scenes.length === 0) {
      Module._view_close();
      state.file = '';
      state.files = 0;
      state.error = 'None of the files is a .3ds scene (' + files.map((f) => f.name).join(', ') + ').';
      show(state.error, true);
      return state;
    }
    Module.ccall('view_open', 'number', ['string'], [scenes.map((s) => '/view/' + s).join('\n')]);
    syncFile();
    return state;
  }

  let restoredAt = -1;  // performance.now() of the last restore, until its frame is drawn
  function frame(now) {
    // The context can be gone before the page hears of it (the event comes later).
    if (state.loaded && state.context === 'live' && !(Module.ctx && Module.ctx.isContextLost())) {
      state.frame = Module._view_frame(now);
      if (restoredAt >= 0) {
        state.restoreMs = Math.round(10 * (performance.now() - restoredAt)) / 10;
        restoredAt = -1;
      }
      const title = el('title');
      title.textContent = Module.UTF8ToString(Module._view_title()).replace(/^3ds-view - /, '');
      const overlay = Module._view_overlay_shown() === 1;
      title.hidden = overlay;  // the overlay's lines take the corner
      el('toolbar').classList.toggle('under-overlay', overlay);  // and may run down to the buttons
    }
    requestAnimationFrame(frame);
  }

  // --- Files ------------------------------------------------------------------------------------
  const input = el('files');
  el('pick').addEventListener('click', () => input.click());
  el('pick2').addEventListener('click', () => input.click());
  input.addEventListener('change', () => open(input.files));
  window.addEventListener('dragover', (e) => e.preventDefault());

  // The files of a dropped folder (its own, not its subfolders'), as 3ds-view opens a folder.
  function folderFiles(entry) {
    return new Promise((resolve) => {
      const reader = entry.createReader();
      const entries = [];
      const more = () => reader.readEntries((batch) => {
        if (batch.length === 0) {
          Promise.all(entries.filter((e) => e.isFile).map((e) => new Promise((ok) => e.file(ok, () => ok(null)))))
            .then((list) => resolve(list.filter(Boolean)));
          return;
        }
        entries.push(...batch);
        more();
      }, () => resolve([]));
      more();
    });
  }

  window.addEventListener('drop', async (e) => {
    e.preventDefault();
    const items = Array.from(e.dataTransfer.items || []);
    const entries = items.map((i) => (i.webkitGetAsEntry ? i.webkitGetAsEntry() : null));
    if (!entries.some((entry) => entry && entry.isDirectory)) {
      open(e.dataTransfer.files);
      return;
    }
    const files = [];
    for (let i = 0; i < entries.length; i++) {
      if (entries[i]?.isDirectory) files.push(...await folderFiles(entries[i]));
      else if (items[i].kind === 'file') files.push(items[i].getAsFile());
    }
    open(files);
  });

  // --- Files by address, and the examples --------------------------------------------------------
  // A file of this site by its address: its bytes, or a thrown Error saying what failed.
  async function fetchBytes(url) {
    if (url.origin !== location.origin) throw new Error(url.href + ': only files of this site can be opened by address');
    let response;
    try {
      response = await fetch(url);
    } catch (e) {
      throw new Error(url.href + ': could not be fetched (' + e.message + ')');
    }
    if (!response.ok) throw new Error(url.href + ': could not be fetched (' + response.status + ' ' + response.statusText + ')');
    return new Uint8Array(await response.arrayBuffer());
  }

  // A map named `name` beside `scene` (a URL): as named, then in lower and upper case (scene
  // files name their maps in upper case, the files are often lower case); null when none is there.
  async function fetchMap(scene, name) {
    for (const tried of new Set([name, name.toLowerCase(), name.toUpperCase()])) {
      try {
        return new File([await fetchBytes(new URL(encodeURIComponent(tried), scene))], name);
      } catch {
        // the next spelling
      }
    }
    return null;
  }

  // Opens the scene files at `urls` (relative to the page) with the maps they name.
  async function openUrls(urls) {
    if (!state.ready) return state;
    show('Fetching ' + urls.join(', ') + '…');
    const files = [];
    const FS = Module.FS;
    try {
      for (const u of urls) {
        const url = new URL(u, location.href);
        const name = decodeURIComponent(url.pathname.slice(url.pathname.lastIndexOf('/') + 1)) || 'scene.3ds';
        const bytes = await fetchBytes(url);
        files.push(new File([bytes], name));
        // The program reads the scene for the names of its maps.
        try { FS.mkdir('/probe'); } catch { /* there already */ }
        FS.writeFile('/probe/scene.3ds', bytes);
        const names = Module.UTF8ToString(Module.ccall('view_scene_maps', 'number', ['string'], ['/probe/scene.3ds']))
          .split('\n').filter(Boolean);
        FS.unlink('/probe/scene.3ds');
        const maps = await Promise.all(names.map((n) => fetchMap(url, n)));
        files.push(...maps.filter(Boolean));
      }
    } catch (e) {
      state.loaded = false;
      state.error = e.message;
      show('The file cannot be opened: ' + e.message, true);
      return state;
    }
    return open(files);
  }

  async function listExamples() {
    let names = [];
    try {
      const response = await fetch('examples/index.json');
      if (response.ok) names = await response.json();
    } catch {
      return;  // a page served without them
    }
    el('examples').replaceChildren(...names.map((name) => {
      const button = document.createElement('button');
      button.textContent = name.replace(/\.3ds$/i, '');
      button.title = 'Opens ' + name + ' with its maps';
      button.addEventListener('click', () => openUrls(['examples/' + name]));
      return button;
    }));
    el('examples-box').hidden = names.length === 0;
  }

  // --- The graphics context lost and back ---------------------------------------------------------
  let lostTimer = 0;
  function notice(text, offerReload) {
    el('notice-text').textContent = text;
    el('notice-reload').hidden = !offerReload;
    el('notice').hidden = !text;
  }
  el('notice-reload').addEventListener('click', () => location.reload());
  canvas.addEventListener('webglcontextlost', (e) => {
    e.preventDefault();  // tells the browser the page wants the context back
    state.context = 'lost';
    state.restoreMs = -1;
    notice('The graphics were reset; restoring…');
    clearTimeout(lostTimer);
    lostTimer = setTimeout(() => {
      if (state.context !== 'lost') return;
      state.context = 'failed';
      notice('The graphics did not come back. Reloading the page opens the viewer again.', true);
    }, kRestoreWaitMs);
  });
  canvas.addEventListener('webglcontextrestored', () => {
    clearTimeout(lostTimer);
    restoredAt = performance.now();
    const textures = state.ready ? Module._view_context_restored() : 0;
    console.log('3ds-view: the graphics came back; ' + textures + ' textures uploaded again');
    state.context = 'live';
    notice('');
  });

  // --- Keys and the mouse -----------------------------------------------------------------------
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  }
  el('fullscreen').addEventListener('click', toggleFullscreen);

  // The shown file as glTF: the program writes the .glb, the page hands it to the browser as a
  // download. Returns {name, bytes}, or {error}.
  function saveGltf() {
    if (!state.loaded) return { error: 'no file is shown' };
    const path = Module.UTF8ToString(Module._view_save_glb());
    if (!path) {
      const error = Module.UTF8ToString(Module._view_message());
      console.warn('3ds-view: cannot save as glTF: ' + error);
      return { error };
    }
    const bytes = Module.FS.readFile(path);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'model/gltf-binary' }));
    link.download = baseName(path);
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
    return { name: baseName(path), bytes: bytes.length };
  }
  el('save').addEventListener('click', saveGltf);
  el('help').addEventListener('click', () => Module._view_toggle_help());

  function key(e, down) {
    if (!state.ready) return;
    // Escape in full screen is the browser's: it leaves full screen.
    if (e.key === 'Escape' && document.fullscreenElement) return;
    const answer = Module.ccall('view_key', 'number', ['string', 'number', 'number', 'number', 'number'],
                                [e.key, down, e.shiftKey, e.ctrlKey, e.altKey]);
    if (answer === 0) return;
    e.preventDefault();
    if (answer === 2) toggleFullscreen();
    else if (answer === 4) saveGltf();
    else if (answer === 3) {
      state.loaded = false;
      state.files = 0;
      state.file = '';
      state.frame = -1;
      el('title').textContent = '';
      show('Open a 3D Studio file (.3ds) with its maps.');
    } else if (Module._view_file_index() !== state.index || Module._view_loaded() !== (state.loaded ? 1 : 0)) {
      syncFile();
    }
  }
  window.addEventListener('keydown', (e) => key(e, 1));
  window.addEventListener('keyup', (e) => key(e, 0));

  // Buttons held: bit 0 the left, bit 2 the middle (MouseEvent.buttons).
  let buttons = 0;
  canvas.addEventListener('mousedown', (e) => {
    buttons = e.buttons;
    if (e.button === 1) e.preventDefault();  // no scrolling by the middle button
  });
  window.addEventListener('mouseup', (e) => { buttons = e.buttons; });
  canvas.addEventListener('mousemove', (e) => {
    if (!state.loaded) return;
    buttons = e.buttons;
    // Movements in the canvas's own pixels, whatever size it is shown at.
    const scale = canvas.width / canvas.clientWidth;
    Module._view_drag(Math.round(e.offsetX * scale), Math.round(e.offsetY * scale),
                      Math.round(e.movementX * scale), Math.round(e.movementY * scale),
                      buttons & 1 ? 1 : 0, buttons & 4 ? 1 : 0, e.shiftKey ? 1 : 0);
  });
  canvas.addEventListener('wheel', (e) => {
    if (!state.loaded) return;
    e.preventDefault();
    Module._view_wheel(e.deltaY < 0 ? 1 : e.deltaY > 0 ? -1 : 0);
  }, { passive: false });

  // --- Touch ------------------------------------------------------------------------------------
  // One finger turns (the left button's drag), two pan by their midpoint (the middle button's)
  // and zoom by their spread (the wheel's steps: a pinch to twice the spread zooms in twice).
  const touches = new Map();  // pointerId -> {x, y} in canvas pixels
  const canvasPoint = (e) => {
    const box = canvas.getBoundingClientRect();
    const scale = canvas.width / box.width;
    return { x: (e.clientX - box.left) * scale, y: (e.clientY - box.top) * scale };
  };
  const spread = () => {
    const [a, b] = [...touches.values()];
    return { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2, d: Math.hypot(a.x - b.x, a.y - b.y) };
  };
  canvas.addEventListener('pointerdown', (e) => {
    if (e.pointerType !== 'touch') return;
    canvas.setPointerCapture(e.pointerId);
    touches.set(e.pointerId, canvasPoint(e));
  });
  canvas.addEventListener('pointermove', (e) => {
    if (e.pointerType !== 'touch' || !touches.has(e.pointerId) || !state.loaded) return;
    const before = touches.size === 2 ? spread() : null;
    const was = touches.get(e.pointerId);
    const now = canvasPoint(e);
    touches.set(e.pointerId, now);
    if (touches.size === 1) {
      Module._view_drag(Math.round(now.x), Math.round(now.y), Math.round(now.x - was.x), Math.round(now.y - was.y), 1, 0, 0);
    } else if (before) {
      const after = spread();
      Module._view_drag(Math.round(after.x), Math.round(after.y), Math.round(after.x - before.x),
                        Math.round(after.y - before.y), 0, 1, 0);
      if (before.d > 0 && after.d > 0) Module._view_wheel(Math.log(after.d / before.d) / Math.log(1.1));
    }
  });
  const lift = (e) => { touches.delete(e.pointerId); };
  canvas.addEventListener('pointerup', lift);
  canvas.addEventListener('pointercancel', lift);

  window.sceneViewer = {
    state: () => ({
      loaded: state.loaded, file: state.file, frame: state.frame, error: state.error, ready: state.ready,
      files: state.files, index: state.index,
      switches: state.ready ? JSON.parse(Module.UTF8ToString(Module._view_switches())) : {},
      context: state.context, restoreMs: state.restoreMs,
    }),
    openUrls,
    keys: () => keyTable.map((k) => ({ ...k })),
    open,
    saveGltf,
  };
})();
