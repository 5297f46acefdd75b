// The show page: loads the program and the show's data (with a progress bar), opens the show,
// and on a click or key starts the music through Web Audio and one frame per animation frame.
//
// Query: ?start=N starts at music order N (as --start-order N). ?deterministic=FPS draws nothing
// by itself: window.showPlayer.step(n) draws the next n frames on the capture's virtual clock
// (frame k at k x 1000 / FPS ms) with the music rendered offline, and showPlayer.audio() gives
// that music; this is how the tests compare the page with the desktop's --capture.
//
// The player's controls (shown on pointer movement, a touch or a key, hidden after two quiet
// seconds): play/pause (Space), the previous and next order (Left, Right), a timeline of the
// show's parts to click or drag, volume and mute (m), full screen (f) and the keys (? or h).
// A pause holds the picture and suspends the audio context; a seek is the desktop's: a fresh
// start at the order's row 0 (see show_page.cpp). The address follows the order (?start=N), so
// that it can be shared.
//
// When the browser takes the WebGL context away the page stops drawing and says so; when the
// context comes back the program uploads what the GL held again and the next frame draws where
// the music is (the music goes on meanwhile); when it does not come back within a few seconds,
// a message and a reload button.
//
// window.showPlayer.state() -> {started, order, row, sync, fps, audio} (audio: the audio
// context's state, "none" before there is one), with ended (the show has ended: the closing
// titles' last frame was drawn), frames (drawn so far), audioFrames (the music's frames handed
// to Web Audio), paused, context ("live", "lost" while the WebGL context is away, "failed" when
// it did not come back), restoreMs (the last restore's time to its first frame drawn), muted
// and volume. showPlayer.pause(on), seek(order), setVolume(v), mute(on) do what the controls do.
//
// The show ends as on the desktop: the closing titles end it at their music position; the
// page then stops the music, closes the audio context, leaves full screen (as the desktop
// player gives the display back) and shows a black screen with "Play again".
'use strict';

(() => {
  const params = new URLSearchParams(location.search);
  const startOrder = Math.max(0, parseInt(params.get('start') || '0', 10) || 0);
  const deterministicFps = Math.max(0, parseInt(params.get('deterministic') || '0', 10) || 0);
  const kRate = 48000;
  const kBufferFrames = 2048;  // one audio callback: 43 ms at 48 kHz
  const kControlsQuietMs = 2000;
  const kRestoreWaitMs = 5000;  // how long a lost context may take to come back
  const kRowsPerOrder = 64;     // for the timeline's marker between orders

  // The keys, as the start screen and the help list them.
  const kKeys = [
    ['Space', 'pause, play'], ['← →', 'previous, next order'], ['Home', 'the start'], ['m', 'sound off, on'],
    ['↑ ↓', 'volume'], ['f', 'full screen'], ['Esc', 'leaves full screen'], ['? h', 'these keys'],
  ];

  // The controls' pictures, drawn here rather than taken from a font that may lack them.
  const kIcons = {
    play: '<path d="M4 2v12l10-6z"/>',
    pause: '<path d="M3 2h4v12H3zM9 2h4v12H9z"/>',
    previous: '<path d="M2 2h2v12H2zM14 2v12L5 8z"/>',
    next: '<path d="M12 2h2v12h-2zM2 2v12l9-6z"/>',
    sound: '<path d="M1 5h3l4-3v12l-4-3H1z"/><path d="M10 5q2 3 0 6M12 3q4 5 0 10" fill="none" stroke="currentColor" stroke-width="1.5"/>',
    muted: '<path d="M1 5h3l4-3v12l-4-3H1z"/><path d="M10 5l5 6M15 5l-5 6" fill="none" stroke="currentColor" stroke-width="1.5"/>',
    fullscreen: '<path d="M1 6V1h5M10 1h5v5M15 10v5h-5M6 15H1v-5" fill="none" stroke="currentColor" stroke-width="2"/>',
  };
  const icon = (button, name) => {
    button.innerHTML = '<svg viewBox="0 0 16 16" width="16" height="16" fill="currentColor" aria-hidden="true">' + kIcons[name] + '</svg>';
  };

  const el = (id) => document.getElementById(id);
  const canvas = el('show');
  const startPanel = el('start'), statusText = el('status'), progress = el('progress'), playButton = el('play');
  const controls = el('controls'), timeline = el('timeline'), helpPanel = el('help');

  const state = {
    ready: false, opened: false, started: false, ended: false, error: '',
    order: -1, row: -1, sync: 0, fps: 0,
    clickedAt: 0, firstFrameMs: -1, frames: 0,
    paused: false, context: 'live', restoreMs: -1, muted: false, volume: 1, orderCount: 0,
  };
  let audio = null;          // the AudioContext
  let processor = null;      // its ScriptProcessorNode
  let gain = null;           // volume and mute
  let renderedFrames = 0;    // audio frames handed to Web Audio so far
  const anchors = [];        // {time, frame}: when (context time) a callback's first frame plays
  let fpsFrames = 0, fpsSince = 0;
  let framePending = false;  // an animation frame is asked for
  let lastFrameAt = 0;       // performance.now() of the last frame drawn
  let watchdog = 0;          // the timer that draws while animation frames stop
  let lostTimer = 0;         // gives up on a lost context
  let restoredAt = -1;       // performance.now() of the last restore, until its frame is drawn

  function fail(message) {
    state.error = message;
    statusText.textContent = message;
    statusText.classList.add('error');
    startPanel.hidden = false;
    progress.hidden = true;
    playButton.disabled = true;
    console.error('3ds-player: ' + message);
  }

  function listKeys() {
    for (const list of document.querySelectorAll('.key-list')) {
      list.replaceChildren(...kKeys.map(([keys, does]) => {
        const row = document.createElement('div');
        const dt = document.createElement('dt');
        const dd = document.createElement('dd');
        dt.textContent = keys;
        dd.textContent = does;
        row.append(dt, dd);
        return row;
      }));
    }
  }
  listKeys();
  icon(el('c-play'), 'pause');
  icon(el('c-prev'), 'previous');
  icon(el('c-next'), 'next');
  icon(el('c-mute'), 'sound');
  icon(el('c-full'), 'fullscreen');

  // --- Loading ----------------------------------------------------------------------------------
  window.Module = {
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => {
      // "Downloading data... (loaded/total)" while the package and the program arrive.
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) {
        progress.max = Number(m[2]);
        progress.value = Number(m[1]);
        statusText.textContent = 'Loading the show… ' + Math.round(100 * m[1] / m[2]) + ' %';
      } else if (text) {
        statusText.textContent = text;
      }
    },
    onRuntimeInitialized: () => {
      progress.value = progress.max;
      const code = Module._show_open(startOrder, deterministicFps);
      if (code !== 0) {
        fail(code === 2 ? 'The show cannot start at order ' + startOrder + ' (see the console).'
                        : 'The show cannot run in this browser (see the console).');
        return;
      }
      state.opened = true;
      state.ready = true;
      state.orderCount = Module._show_order_count();
      buildTimeline();
      statusText.textContent = 'Ready.';
      playButton.disabled = false;
      if (deterministicFps) startPanel.hidden = true;
    },
  };
  window.addEventListener('error', (e) => { if (!state.started) fail('The page failed: ' + e.message); });

  // --- Music ------------------------------------------------------------------------------------
  // The audio frame being heard now: the context's time less its reported output latency, placed
  // within the callback whose frames play then.
  function heardFrame() {
    if (!audio || anchors.length === 0) return -1;
    const latency = (audio.outputLatency || 0) || (audio.baseLatency || 0);
    const t = audio.currentTime - latency;
    while (anchors.length > 1 && anchors[1].time <= t) anchors.shift();
    const a = anchors[0];
    if (t < a.time) return -1;
    return a.frame + Math.floor((t - a.time) * kRate);
  }

  function startAudio() {
    audio = new AudioContext({ sampleRate: kRate, latencyHint: 'interactive' });
    processor = audio.createScriptProcessor(kBufferFrames, 0, 2);
    processor.onaudioprocess = (e) => {
      const out = e.outputBuffer;
      const n = out.length;
      const left = out.getChannelData(0), right = out.getChannelData(1);
      const at = Module._show_render_audio(n) >> 1;
      const samples = Module.HEAP16;
      for (let i = 0; i < n; i++) {
        left[i] = samples[at + 2 * i] / 32768;
        right[i] = samples[at + 2 * i + 1] / 32768;
      }
      anchors.push({ time: e.playbackTime, frame: renderedFrames });
      if (anchors.length > 64) anchors.shift();
      renderedFrames += n;
    };
    gain = audio.createGain();
    applyVolume();
    processor.connect(gain).connect(audio.destination);
    return audio.resume();
  }

  function applyVolume() {
    if (gain) gain.gain.value = state.muted ? 0 : state.volume;
    icon(el('c-mute'), state.muted || state.volume === 0 ? 'muted' : 'sound');
    el('c-mute').setAttribute('aria-label', state.muted ? 'Sound on' : 'Mute');
    el('c-volume').value = String(state.volume);
  }

  function setVolume(volume) {
    state.volume = Math.min(1, Math.max(0, Math.round(volume * 20) / 20));
    if (state.volume > 0) state.muted = false;
    applyVolume();
  }

  function setMuted(muted) {
    state.muted = !!muted;
    applyVolume();
  }

  // --- Frames -----------------------------------------------------------------------------------
  function noteFrame(now) {
    if (state.firstFrameMs < 0) state.firstFrameMs = now - state.clickedAt;
    if (fpsSince === 0) fpsSince = now;
    fpsFrames++;
    state.frames++;
    if (now - fpsSince >= 1000) {
      state.fps = Math.round(10 * fpsFrames * 1000 / (now - fpsSince)) / 10;
      fpsFrames = 0;
      fpsSince = now;
    }
    state.order = Module._show_order();
    state.row = Module._show_row();
    state.sync = Module._show_sync();
    showPosition();
  }

  // The show has ended: no more music (the context is closed, its callback stops), the display
  // given back, and the end screen.
  function showEnd() {
    state.ended = true;
    clearInterval(watchdog);
    if (processor) {
      processor.onaudioprocess = null;
      processor.disconnect();
    }
    if (audio && audio.state !== 'closed') audio.close().catch(() => {});
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    el('ended').hidden = false;
    el('again').focus();
  }

  // The context can be gone before the page hears of it (the event comes later).
  const contextLost = () => !!(Module.ctx && Module.ctx.isContextLost());

  function drawFrame(now) {
    if (state.ended || state.context !== 'live' || contextLost()) return;
    lastFrameAt = performance.now();
    const ended = Module._show_frame(now, heardFrame());
    noteFrame(lastFrameAt);
    if (restoredAt >= 0) {
      state.restoreMs = Math.round(10 * (performance.now() - restoredAt)) / 10;
      restoredAt = -1;
    }
    if (ended) showEnd();
  }

  function onAnimationFrame(now) {
    framePending = false;
    if (!state.paused) drawFrame(now);
    if (!state.ended && !framePending) {
      framePending = true;
      requestAnimationFrame(onAnimationFrame);
    }
  }

  // A hidden tab gets no animation frames while its music plays on: a slow timer goes on
  // drawing then, so that the show still ends with its music instead of playing silence.
  function watchFrames() {
    watchdog = setInterval(() => {
      if (!state.ended && !state.paused && performance.now() - lastFrameAt > 400) drawFrame(performance.now());
    }, 250);
  }

  function start() {
    if (!state.ready || state.started) return;
    state.clickedAt = performance.now();
    state.started = true;
    startPanel.hidden = true;
    if (deterministicFps) return;
    startAudio().catch((e) => console.error('3ds-player: no sound: ' + e));
    lastFrameAt = performance.now();
    framePending = true;
    requestAnimationFrame(onAnimationFrame);
    watchFrames();
    showControls();
  }

  startPanel.addEventListener('click', start);  // anywhere on the start screen, its button too
  el('again').addEventListener('click', () => location.reload());

  // --- Pause and seek ---------------------------------------------------------------------------
  const playing = () => state.started && !state.ended && !deterministicFps;

  function setPaused(paused) {
    if (!playing() || paused === state.paused) return;
    state.paused = paused;
    const now = performance.now();
    Module._show_pause(paused ? 1 : 0, now);
    // A suspended context plays nothing and its clock stands, so the frame heard stands too.
    if (audio) (paused ? audio.suspend() : audio.resume()).catch(() => {});
    lastFrameAt = now;
    icon(el('c-play'), paused ? 'play' : 'pause');
    el('c-play').setAttribute('aria-label', paused ? 'Play' : 'Pause');
    el('c-play').title = paused ? 'Play (Space)' : 'Pause (Space)';
    showControls();
  }

  // Goes to `order`, row 0, keeping a pause (a paused show draws the one frame of the order).
  function seek(order) {
    if (!playing()) return;
    const went = Module._show_seek(Math.round(order));
    if (went < 0) return;
    state.order = went;
    state.row = 0;
    state.sync = 0;
    if (state.paused) {
      drawFrame(performance.now());
      Module._show_keep_still();
    }
    showPosition();
    showControls();
  }

  // --- Controls ---------------------------------------------------------------------------------
  let quietTimer = 0;
  let overControls = false;
  let dragging = false;

  function showControls() {
    if (!playing()) return;
    controls.hidden = false;
    clearTimeout(quietTimer);
    quietTimer = setTimeout(hideControls, kControlsQuietMs);
  }

  function hideControls() {
    // Not while paused, pointed at, dragged or used by keyboard (the timeline focused).
    if (state.paused || overControls || dragging || timelineFocused()) {
      quietTimer = setTimeout(hideControls, kControlsQuietMs);
      return;
    }
    controls.hidden = true;
  }
  const timelineFocused = () => document.activeElement === timeline;

  controls.addEventListener('pointerenter', () => { overControls = true; });
  controls.addEventListener('pointerleave', () => { overControls = false; });
  window.addEventListener('pointermove', showControls);
  window.addEventListener('pointerdown', showControls);

  // The timeline: one block per part, as wide as its orders, named; the marker at the position.
  const partRuns = [];
  function buildTimeline() {
    const n = state.orderCount;
    partRuns.length = 0;
    for (let order = 0; order < n; order++) {
      const part = Module._show_part_of_order(order);
      const last = partRuns[partRuns.length - 1];
      if (last && last.part === part) last.count++;
      else partRuns.push({ part, first: order, count: 1, name: Module.UTF8ToString(Module._show_part_name(part)) });
    }
    el('t-parts').replaceChildren(...partRuns.map((run) => {
      const block = document.createElement('div');
      block.style.flexGrow = String(run.count);
      block.textContent = run.name;
      block.title = run.name + ' (orders ' + run.first + '–' + (run.first + run.count - 1) + ')';
      return block;
    }));
    timeline.setAttribute('aria-valuemax', String(Math.max(0, n - 1)));
  }

  let shownOrder = -2;
  function showPosition(previewOrder) {
    const n = state.orderCount;
    if (n <= 0) return;
    const order = previewOrder ?? Math.max(0, state.order);
    const row = previewOrder === undefined ? Math.max(0, state.row) : 0;
    el('t-at').style.left = (100 * Math.min(1, (order + Math.min(row, kRowsPerOrder) / kRowsPerOrder) / n)) + '%';
    if (order === shownOrder && previewOrder === undefined) return;
    shownOrder = previewOrder === undefined ? order : -2;
    const run = partRuns.find((r) => order >= r.first && order < r.first + r.count);
    partRuns.forEach((r, i) => el('t-parts').children[i].classList.toggle('now', r === run));
    el('c-where').textContent = (run ? run.name : '') + ' · order ' + order + ' of ' + n;
    timeline.setAttribute('aria-valuenow', String(order));
    timeline.setAttribute('aria-valuetext', (run ? run.name + ', ' : '') + 'order ' + order);
    if (previewOrder === undefined && playing()) followAddress(order);
  }

  // The address bar holds the order shown, to share or to reload there.
  function followAddress(order) {
    const url = new URL(location.href);
    if (url.searchParams.get('start') === String(order)) return;
    url.searchParams.set('start', String(order));
    history.replaceState(null, '', url);
  }

  function orderAt(clientX) {
    const box = timeline.getBoundingClientRect();
    const at = Math.min(0.999999, Math.max(0, (clientX - box.left) / box.width));
    return Math.floor(at * state.orderCount);
  }
  timeline.addEventListener('pointerdown', (e) => {
    if (!playing()) return;
    dragging = true;
    timeline.setPointerCapture(e.pointerId);
    showPosition(orderAt(e.clientX));
    e.preventDefault();
  });
  timeline.addEventListener('pointermove', (e) => { if (dragging) showPosition(orderAt(e.clientX)); });
  timeline.addEventListener('pointerup', (e) => {
    if (!dragging) return;
    dragging = false;
    seek(orderAt(e.clientX));
  });
  timeline.addEventListener('pointercancel', () => { dragging = false; shownOrder = -2; showPosition(); });

  el('c-play').addEventListener('click', () => setPaused(!state.paused));
  el('c-prev').addEventListener('click', () => seek(state.order - 1));
  el('c-next').addEventListener('click', () => seek(state.order + 1));
  el('c-mute').addEventListener('click', () => setMuted(!state.muted));
  el('c-volume').addEventListener('input', (e) => setVolume(Number(e.target.value)));
  el('c-keys').addEventListener('click', () => toggleHelp());
  el('help-close').addEventListener('click', () => toggleHelp(false));

  function toggleHelp(shown = helpPanel.hidden) {
    helpPanel.hidden = !shown;
    if (shown) el('help-close').focus();
  }

  // --- The graphics context lost and back ---------------------------------------------------------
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
      notice('The graphics did not come back. Reloading the page goes on from order ' + Math.max(0, state.order) + '.', true);
    }, kRestoreWaitMs);
  });

  canvas.addEventListener('webglcontextrestored', () => {
    clearTimeout(lostTimer);
    restoredAt = performance.now();
    const textures = state.opened ? Module._show_context_restored() : 0;
    console.log('3ds-player: the graphics came back; ' + textures + ' textures uploaded again');
    state.context = 'live';
    notice('');
    // The picture where the music is now, at once; a paused show's still as it stood. The
    // deterministic mode draws its next frame when stepped.
    if (deterministicFps) {
      state.restoreMs = Math.round(10 * (performance.now() - restoredAt)) / 10;
      restoredAt = -1;
    } else if (state.started && !state.ended) {
      if (!state.paused || !Module._show_draw_still()) drawFrame(performance.now());
      else if (restoredAt >= 0) {
        state.restoreMs = Math.round(10 * (performance.now() - restoredAt)) / 10;
        restoredAt = -1;
      }
    }
  });

  // --- Full screen and keys ---------------------------------------------------------------------
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  }
  el('c-full').addEventListener('click', toggleFullscreen);
  window.addEventListener('keydown', (e) => {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    const k = e.key;
    if (k === 'f' || k === 'F') toggleFullscreen();
    else if (k === 'Escape' && document.fullscreenElement) document.exitFullscreen();
    else if (k === '?' || k === 'h' || k === 'H') toggleHelp();
    else if (!helpPanel.hidden && (k === 'Escape' || k === 'Enter')) toggleHelp(false);
    else if (!state.started && (k === 'Enter' || k === ' ')) start();
    else if (state.ended && (k === 'Enter' || k === ' ')) location.reload();
    else if (!playing()) return;
    else if (k === ' ') setPaused(!state.paused);
    else if (k === 'ArrowLeft') seek(state.order - 1);
    else if (k === 'ArrowRight') seek(state.order + 1);
    else if (k === 'Home') seek(0);
    else if (k === 'm' || k === 'M') setMuted(!state.muted);
    else if (k === 'ArrowUp') setVolume(state.volume + 0.1);
    else if (k === 'ArrowDown') setVolume(state.volume - 0.1);
    else return;
    e.preventDefault();
    showControls();
  });

  // --- For tests and pages that embed the show ----------------------------------------------------
  window.showPlayer = {
    state: () => ({
      started: state.started, order: state.order, row: state.row, sync: state.sync, fps: state.fps,
      audio: audio ? audio.state : 'none',
      ready: state.ready, ended: state.ended, error: state.error, firstFrameMs: state.firstFrameMs,
      audioFrames: renderedFrames, frames: state.frames,
      paused: state.paused, context: state.context, restoreMs: state.restoreMs,
      muted: state.muted, volume: state.volume, orderCount: state.orderCount,
    }),
    start,
    pause: (on = true) => setPaused(!!on),
    seek,
    setVolume,
    mute: (on = true) => setMuted(on),
    // Deterministic mode: draws the next `count` frames; the state after the last one.
    step: (count = 1) => {
      if (!deterministicFps || !state.ready) return null;
      state.started = true;
      startPanel.hidden = true;
      for (let i = 0; i < count && !state.ended; i++) {
        if (Module._show_step()) state.ended = true;
        else noteFrame(performance.now());
      }
      return window.showPlayer.state();
    },
    // Deterministic mode: the music of the frames stepped since the last call, interleaved
    // 16-bit stereo at 48 kHz (then forgotten by the page).
    takeAudio: () => {
      const n = Module._show_recorded_frames();
      const at = Module._show_recorded_audio() >> 1;
      const copy = Module.HEAP16.slice(at, at + 2 * n);
      Module._show_forget_audio();
      return copy;
    },
    part: () => Module._show_part(),
  };
})();
