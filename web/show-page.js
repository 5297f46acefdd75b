// The show page: loads the program and the show's data (with a progress bar), opens the show,
// and on a click or key starts the music through Web Audio and one frame per animation frame.
//
// Query: ?start=N starts at music order N (as --start-order N). ?deterministic=FPS draws nothing
// by itself: window.showPlayer.step(n) draws the next n frames on the capture's virtual clock
// (frame k at k x 1000 / FPS ms) with the music rendered offline, and showPlayer.audio() gives
// that music; this is how the tests compare the page with the desktop's --capture.
//
// window.showPlayer.state() -> {started, order, row, sync, fps, audio} (audio: the audio
// context's state, "none" before there is one), with ended (the show has ended: the closing
// titles' last frame was drawn), frames (drawn so far) and audioFrames (the music's frames
// handed to Web Audio).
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

  const el = (id) => document.getElementById(id);
  const startPanel = el('start'), statusText = el('status'), progress = el('progress'), playButton = el('play');

  const state = {
    ready: false, opened: false, started: false, ended: false, error: '',
    order: -1, row: -1, sync: 0, fps: 0,
    clickedAt: 0, firstFrameMs: -1, frames: 0,
  };
  let audio = null;          // the AudioContext
  let processor = null;      // its ScriptProcessorNode
  let renderedFrames = 0;    // audio frames handed to Web Audio so far
  const anchors = [];        // {time, frame}: when (context time) a callback's first frame plays
  let fpsFrames = 0, fpsSince = 0;
  let framePending = false;  // an animation frame is asked for
  let lastFrameAt = 0;       // performance.now() of the last frame drawn
  let watchdog = 0;          // the timer that draws while animation frames stop

  function fail(message) {
    state.error = message;
    statusText.textContent = message;
    statusText.classList.add('error');
    startPanel.hidden = false;
    progress.hidden = true;
    playButton.disabled = true;
    console.error('3ds-player: ' + message);
  }

  // --- Loading ----------------------------------------------------------------------------------
  window.Module = {
    canvas: el('show'),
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
    processor.connect(audio.destination);
    return audio.resume();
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

  function drawFrame(now) {
    if (state.ended) return;
    lastFrameAt = performance.now();
    const ended = Module._show_frame(now, heardFrame());
    noteFrame(lastFrameAt);
    if (ended) showEnd();
  }

  function onAnimationFrame(now) {
    framePending = false;
    drawFrame(now);
    if (!state.ended && !framePending) {
      framePending = true;
      requestAnimationFrame(onAnimationFrame);
    }
  }

  // A hidden tab gets no animation frames while its music plays on: a slow timer goes on
  // drawing then, so that the show still ends with its music instead of playing silence.
  function watchFrames() {
    watchdog = setInterval(() => {
      if (!state.ended && performance.now() - lastFrameAt > 400) drawFrame(performance.now());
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
  }

  playButton.addEventListener('click', start);
  el('again').addEventListener('click', () => location.reload());

  // --- Full screen ------------------------------------------------------------------------------
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  }
  el('fullscreen').addEventListener('click', toggleFullscreen);
  window.addEventListener('keydown', (e) => {
    if (e.key === 'f' || e.key === 'F') toggleFullscreen();
    else if (e.key === 'Escape' && document.fullscreenElement) document.exitFullscreen();
    else if (!state.started && (e.key === 'Enter' || e.key === ' ')) start();
    else if (state.ended && (e.key === 'Enter' || e.key === ' ')) location.reload();
    else return;
    e.preventDefault();
  });

  // --- For tests and pages that embed the show ----------------------------------------------------
  window.showPlayer = {
    state: () => ({
      started: state.started, order: state.order, row: state.row, sync: state.sync, fps: state.fps,
      audio: audio ? audio.state : 'none',
      ready: state.ready, ended: state.ended, error: state.error, firstFrameMs: state.firstFrameMs,
      audioFrames: renderedFrames, frames: state.frames,
    }),
    start,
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
