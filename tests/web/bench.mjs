// The browser build's speed, for the closing notes (not a test): frames per second of the show
// page in headless chromium at 640 x 480 in the heaviest parts, the CPU time chromium spends on
// each frame (its GPU process, which rasterises in SwiftShader, and the page), the time from
// the click to the first frame, and the page's download size. With the desktop build and
// xvfb-run at hand, the desktop player in a 640 x 480 window is measured in the same minutes
// (--no-vsync --print-fps), with its CPU time per frame.
//   node tests/web/bench.mjs [--uncapped] [seconds per part, default 8] [part names, default all]
// --uncapped: chromium draws frames as fast as it can instead of 60 a second (no frame rate
// limit, no vsync), which shows how far each part is from the display's rate.
// The machine's load moves the frame rates a lot; the CPU time per frame much less.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { serve, launch, openPage, buildWeb, buildDesktop } from './support.mjs';

const args = process.argv.slice(2);
const uncapped = args[0] === '--uncapped';
if (uncapped) args.shift();
const seconds = Number(args[0] || 8);
const allParts = [['opening', 0], ['fog', 10], ['slide', 14], ['chain', 18], ['trails', 22], ['sprites', 26],
                  ['credits', 34], ['closing', 38]];
const chosen = args.slice(1);
const parts = chosen.length ? allParts.filter(([name]) => chosen.includes(name)) : allParts;
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// Processes below `root` (Linux /proc): [{pid, comm, type}] with type chromium's --type=.
function processesBelow(root) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch { /* gone meanwhile */ }
  }
  const found = [];
  const walk = (pid) => {
    for (const child of children.get(pid) || []) {
      try {
        const comm = readFileSync(`/proc/${child}/comm`, 'utf8').trim();
        const type = (/--type=([a-z-]+)/.exec(readFileSync(`/proc/${child}/cmdline`, 'utf8')) || [, 'browser'])[1];
        found.push({ pid: child, comm, type });
      } catch { /* gone meanwhile */ }
      walk(child);
    }
  };
  walk(root);
  return found;
}

// CPU milliseconds (user + system) of each process, by pid.
function cpuMs(processes) {
  const ticks = 100;  // USER_HZ
  const out = new Map();
  for (const p of processes) {
    try {
      const stat = readFileSync(`/proc/${p.pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      out.set(p.pid, (Number(fields[11]) + Number(fields[12])) * 1000 / ticks);
    } catch { /* gone */ }
  }
  return out;
}

function spent(processes, before, after, which) {
  let sum = 0;
  for (const p of processes) if (which(p)) sum += (after.get(p.pid) || 0) - (before.get(p.pid) || 0);
  return sum;
}

const haveProc = existsSync('/proc/self/stat');
const server = await serve();
const browser = await launch(uncapped ? ['--disable-frame-rate-limit', '--disable-gpu-vsync'] : []);
const results = [];
for (const [part, order] of parts) {
  const { page } = await openPage(browser, `${server.url}?start=${order}`, { width: 640, height: 480 });
  await page.waitForFunction(() => window.showPlayer?.state().ready, null, { timeout: 60000 });
  await page.click('#play');
  await sleep(1000);
  const chromium = haveProc ? processesBelow(process.pid) : [];
  const cpu0 = cpuMs(chromium);
  const frames0 = (await page.evaluate(() => showPlayer.state())).frames;
  await sleep(seconds * 1000);
  const cpu1 = cpuMs(chromium);
  const state = await page.evaluate(() => showPlayer.state());
  const frames = state.frames - frames0;
  results.push({
    part, order: state.order, fps: frames / seconds, clickToFirstFrameMs: Math.round(state.firstFrameMs),
    gpu: spent(chromium, cpu0, cpu1, (p) => p.type === 'gpu-process') / frames,
    page: spent(chromium, cpu0, cpu1, (p) => p.type === 'renderer') / frames,
  });
  await page.close();
}
await browser.close();
await server.close();

// The desktop player at the same orders, in a 640 x 480 window of a virtual X server.
const player = join(buildDesktop, 'bin', '3ds-player');
const haveDesktop = haveProc && existsSync(player) && spawnSync('sh', ['-c', 'command -v xvfb-run']).status === 0;
const desktop = new Map();
if (haveDesktop) {
  for (const [part, order] of parts) {
    const run = spawn('xvfb-run', ['-a', '-s', '-screen 0 1024x768x24', player, '--window-size', '640x480', '--no-vsync',
                                   '--print-fps', '--start-order', String(order), '--data', join(buildDesktop, 'show')],
                      { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
    const lines = [];
    run.stderr.on('data', (d) => lines.push(...String(d).split('\n').filter((l) => / fps /.test(l))));
    await sleep(2000);
    const own = processesBelow(run.pid).filter((p) => p.comm === '3ds-player');
    const cpu0 = cpuMs(own), seen0 = lines.length;
    await sleep(seconds * 1000);
    const cpu1 = cpuMs(own);
    const counted = lines.slice(seen0, seen0 + seconds);
    const frames = counted.reduce((sum, l) => sum + Number(/([\d.]+) fps/.exec(l)[1]), 0);
    try { process.kill(-run.pid); } catch { /* ended */ }
    await new Promise((ok) => run.on('close', ok));
    if (counted.length > 0 && frames > 0)
      desktop.set(part, { fps: frames / counted.length, cpu: spent(own, cpu0, cpu1, () => true) / (frames * seconds / counted.length) });
  }
}

const files = ['index.html', 'page.css', 'show-page.js', 'show.js', 'show.wasm', 'show.data'];
const bytes = files.reduce((sum, f) => sum + statSync(join(buildWeb, f)).size, 0);
const ms = (v) => (Number.isFinite(v) ? v.toFixed(1) : '?');
for (const r of results) {
  const d = desktop.get(r.part);
  console.log(`${r.part.padEnd(8)} order ${String(r.order).padStart(2)}: ${r.fps.toFixed(1)} fps, CPU per frame ` +
              `${ms(r.gpu)} ms GPU process + ${ms(r.page)} ms page, click to first frame ${r.clickToFirstFrameMs} ms` +
              (d ? ` | desktop ${d.fps.toFixed(1)} fps, ${ms(d.cpu)} ms CPU per frame` : ''));
}
console.log(`download: ${(bytes / 1e6).toFixed(2)} MB (${files.join(', ')})`);
