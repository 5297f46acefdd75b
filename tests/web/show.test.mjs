// The show page in headless chromium: it starts on a click and plays with its music; in the
// deterministic mode its frames at two orders of every part match the desktop player's
// --capture of the same orders, and its music is the capture's, sample for sample.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve, launch, openPage, buildDesktop } from './support.mjs';
import { readPng, readCanvas, compare, brightness } from './images.mjs';

const player = join(buildDesktop, 'bin', '3ds-player');
const showDir = join(buildDesktop, 'show');
const haveDesktop = existsSync(player) && existsSync(join(showDir, 'm3_2.xm'));
const kFps = 10;
// Frames of each order compared: early and later in the order (at 10 fps, 0.5 s and 2.5 s in).
const kFrames = [5, 25];
// SwiftShader and llvmpipe round differently: measured over every part, the mean difference of
// a channel stays under 1 of 255 and under 1.1 % of the pixels differ by more than 64 (edges
// rasterised a pixel apart). The bounds leave room for that and catch a missing or misplaced
// picture, scene or particle field, which moves the mean by several units.
const kMeanLimit = 2.0;
const kFarLimit = 0.02;

let server, browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

async function showPage(query) {
  const opened = await openPage(browser, server.url + query);
  await opened.page.waitForFunction(() => window.showPlayer?.state().ready || window.showPlayer?.state().error,
                                    null, { timeout: 60000 });
  assert.equal(await opened.page.evaluate(() => showPlayer.state().error), '');
  return opened;
}

// The desktop capture of order `order` (to the next order) at kFps into a fresh directory.
function desktopCapture(order) {
  const dir = mkdtempSync(join(tmpdir(), 'web-capture-'));
  execFileSync(player, ['--capture', dir + '/', '--fps', String(kFps), '--start-order', String(order),
                        '--to-order', String(order + 1), '--data', showDir], { stdio: ['ignore', 'ignore', 'pipe'] });
  return dir;
}

// The samples of a capture's audio.wav (16-bit stereo).
function wavSamples(path) {
  const file = readFileSync(path);
  let at = 12;
  while (at + 8 <= file.length) {
    const id = file.toString('latin1', at, at + 4);
    const size = file.readUInt32LE(at + 4);
    if (id === 'data') return new Int16Array(file.buffer.slice(file.byteOffset + at + 8, file.byteOffset + at + 8 + size));
    at += 8 + size + (size & 1);
  }
  throw new Error(path + ' has no data chunk');
}

test('the show page starts on a click: the music plays and the order and row advance', async () => {
  const { page, glErrors, consoleLines } = await showPage('?start=18');
  assert.equal((await page.evaluate(() => showPlayer.state())).started, false);
  assert.ok(await page.locator('#start').isVisible(), 'the start screen waits for a click');
  await page.click('#play');
  await page.waitForFunction(() => showPlayer.state().row >= 8, null, { timeout: 20000 });
  const first = await page.evaluate(() => showPlayer.state());
  assert.equal(first.started, true);
  assert.equal(first.audio, 'running');
  assert.equal(first.order, 18);
  await page.waitForFunction((row) => showPlayer.state().row > row + 4, first.row, { timeout: 20000 });
  const later = await page.evaluate(() => showPlayer.state());
  assert.equal(later.order, 18);
  assert.ok(later.fps > 0, 'frames per second are counted');
  assert.ok(brightness(await readCanvas(page, '#show')) > 1, 'the chain part is drawn');
  assert.deepEqual(glErrors(), [], consoleLines.join('\n'));
});

// The show's last order: the closing titles end the show on its first row after kLastRow
// (src/show/timeline.h), as the desktop player ends there.
const kLastOrder = 42;
const kLastRow = 48;

const endings = [
  ['with animation frames', false],
  // A hidden tab gets none while its music plays on: the page goes on by a slow timer.
  ['without animation frames (a hidden tab)', true],
];

for (const [how, stalled] of endings) {
  test(`real-time play ends by itself at the closing titles' last row, ${how}: the music stops`, async () => {
    const { page, glErrors, consoleLines } = await showPage(`?start=${kLastOrder}`);
    if (stalled) await page.evaluate(() => { window.requestAnimationFrame = () => 0; });
    // Polled by a timer: the test's own waits must not need animation frames either.
    await page.click('#play');
    await page.waitForFunction(() => showPlayer.state().audio === 'running', null, { polling: 100, timeout: 20000 });
    assert.equal((await page.evaluate(() => showPlayer.state())).ended, false);
    // About five seconds of music from the order's start to its row 49.
    await page.waitForFunction(() => showPlayer.state().ended, null, { polling: 100, timeout: 30000 });
    const end = await page.evaluate(() => showPlayer.state());
    assert.equal(end.order, kLastOrder);
    assert.ok(end.row > kLastRow, `ended on row ${end.row}`);
    assert.ok(await page.locator('#ended').isVisible(), 'the end screen shows');
    assert.ok(brightness(await readCanvas(page, '#show')) < 1, 'the last frame is black');
    await page.waitForFunction(() => showPlayer.state().audio === 'closed', null, { polling: 100, timeout: 5000 });
    await page.waitForTimeout(500);
    assert.equal((await page.evaluate(() => showPlayer.state())).audioFrames, end.audioFrames, 'no music after the end');
    assert.deepEqual(glErrors(), [], consoleLines.join('\n'));
  });
}

test('?start= beyond the module is refused in words', async () => {
  const opened = await openPage(browser, server.url + '?start=999');
  await opened.page.waitForFunction(() => window.showPlayer?.state().error, null, { timeout: 60000 });
  assert.match(await opened.page.locator('#status').textContent(), /cannot start at order 999/);
});

const parts = [
  ['opening', 0, 6], ['fog', 10, 12], ['slide', 14, 16], ['chain', 18, 20],
  ['trails', 22, 24], ['sprites', 26, 30], ['credits', 34, 36], ['closing titles', 38, 41],
];

for (const [part, ...orders] of parts) {
  test(`deterministic frames of the ${part} part match the desktop capture (orders ${orders.join(', ')})`,
       { skip: !haveDesktop && 'no desktop build to compare with' }, async () => {
    for (const order of orders) {
      const dir = desktopCapture(order);
      try {
        // The capture's table lists its frames: a frame of kFrames beyond them is an order shorter
        // than that, any other must be there, and at least one is compared.
        const table = readFileSync(join(dir, 'frames.tsv'), 'utf8').trim().split('\n');
        const captured = table.length - 1;
        assert.ok(captured > kFrames[0], `order ${order}: the capture wrote ${captured} frames`);
        const { page, glErrors } = await showPage(`?deterministic=${kFps}&start=${order}`);
        let stepped = 0;
        for (const frame of kFrames) {
          const png = join(dir, String(frame).padStart(6, '0') + '.png');
          assert.equal(existsSync(png), frame < captured, `order ${order} frame ${frame}: ${png} against frames.tsv`);
          if (frame >= captured) continue;  // a short order
          const state = await page.evaluate((n) => showPlayer.step(n), frame + 1 - stepped);
          stepped = frame + 1;
          const row = table[frame + 1].split('\t');
          assert.deepEqual([state.order, state.row, state.sync], row.slice(2, 5).map(Number),
                           `order ${order} frame ${frame}: the music position of the capture`);
          const difference = compare(await readCanvas(page, '#show'), readPng(join(dir, String(frame).padStart(6, '0') + '.png')));
          assert.ok(difference.mean < kMeanLimit && difference.farShare < kFarLimit,
                    `order ${order} frame ${frame}: ${JSON.stringify(difference)}`);
        }
        assert.deepEqual(glErrors(), []);
      } finally {
        rmSync(dir, { recursive: true, force: true });
      }
    }
  });
}

// The browser's GL layer leaves out the stars and trail segments that reach no pixel (outside
// the view, or a star behind a nearer one on the same pixel) before the rasteriser sees them,
// and draws the stars sure of their pixel as one picture with a depth per pixel: the frames
// must be the very same as with every star drawn as a point, byte for byte.
test('the trails part draws the same frames with the unseen stars and trails left out and the stars as a picture', async () => {
  for (const order of [22, 24]) {
    const pictures = [];
    let leftOut = [];
    for (const leaveOut of [1, 0]) {
      const { page, glErrors } = await showPage(`?deterministic=${kFps}&start=${order}`);
      await page.evaluate((on) => Module._show_leave_out_unseen(on), leaveOut);
      const drawn = [];
      let stepped = 0;
      for (const frame of kFrames) {
        await page.evaluate((n) => showPlayer.step(n), frame + 1 - stepped);
        stepped = frame + 1;
        drawn.push(await readCanvas(page, '#show'));
      }
      if (leaveOut) leftOut = await page.evaluate(() => [0, 1, 2, 3].map((which) => Module._show_left_out(which)));
      assert.deepEqual(glErrors(), []);
      await page.close();
      pictures.push(drawn);
    }
    assert.ok(leftOut.every((n) => n > 0),
              `order ${order}: left out (stars outside, stars hidden, segments outside), stars pictured: ${leftOut}`);
    kFrames.forEach((frame, i) => {
      const [culled, all] = [pictures[0][i], pictures[1][i]];
      assert.ok(brightness(all) > 0, `order ${order} frame ${frame}: something is drawn`);
      assert.ok(Buffer.from(culled.rgb).equals(Buffer.from(all.rgb)), `order ${order} frame ${frame}: ` +
                JSON.stringify(compare(culled, all, 0)));
    });
  }
});

test('the deterministic music is the desktop capture\'s, sample for sample',
     { skip: !haveDesktop && 'no desktop build to compare with' }, async () => {
  for (const order of [0, 26, 38]) {
    const dir = desktopCapture(order);
    try {
      const expected = wavSamples(join(dir, 'audio.wav'));
      const frames = readFileSync(join(dir, 'frames.tsv'), 'utf8').trim().split('\n').length - 1;
      const { page } = await showPage(`?deterministic=${kFps}&start=${order}`);
      await page.evaluate((n) => showPlayer.step(n), frames);
      const heard = new Int16Array(await page.evaluate(() => Array.from(showPlayer.takeAudio())));
      assert.equal(heard.length, expected.length, `order ${order}: as many samples`);
      let first = -1;
      for (let i = 0; i < heard.length && first < 0; i++) if (heard[i] !== expected[i]) first = i;
      assert.equal(first, -1, `order ${order}: the first different sample`);
      assert.ok(expected.some((v) => v !== 0), 'the capture has sound');
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }
});
