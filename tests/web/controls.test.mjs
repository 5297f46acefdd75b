// The show page as a player: started by a click anywhere or a key, its keys listed; a pause holds
// the picture and the music; a seek by key or on the timeline lands on the order's first row with
// the music there; the address follows; a lost graphics context is said over the canvas and,
// given back, the show goes on with the same picture, or a reload is offered when it stays away.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launch, openPage } from './support.mjs';
import { readCanvas, compare, brightness } from './images.mjs';
import { loseContext, restoreContext, animationFrames } from './context_loss.mjs';

let server, browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});
// Each test's pages go with it: pages left playing would take the machine (and WebGL contexts,
// of which the browser keeps a few) from the next test.
const pages = [];
afterEach(async () => {
  for (const page of pages.splice(0)) await page.close();
});

const kState = 'showPlayer.state()';
// The part ids of the timeline (src/show/timeline.h).
const kTrails = 4;

async function showPage(query, options = {}) {
  const opened = await openPage(browser, server.url + query, options);
  pages.push(opened.page);
  await opened.page.waitForFunction(() => window.showPlayer?.state().ready || window.showPlayer?.state().error,
                                    null, { timeout: 60000 });
  assert.equal(await opened.page.evaluate(() => showPlayer.state().error), '');
  return opened;
}

// The controls fade out (hidden) but stay in the layout, so Playwright would call them visible.
const controlsHidden = (page) => page.evaluate(() => document.getElementById('controls').hidden);

// A playing show from order `order`, once its music is heard past row `row`.
async function playing(order, row = 4) {
  const opened = await showPage(`?start=${order}`);
  await opened.page.click('#play');
  await opened.page.waitForFunction((r) => showPlayer.state().row >= r, row, { timeout: 20000 });
  return opened;
}

const starts = [
  ['a click on the start screen\'s title', (page) => page.click('#start h1')],
  ['Enter', (page) => page.keyboard.press('Enter')],
  ['Space', (page) => page.keyboard.press('Space')],
];
for (const [how, act] of starts) {
  test(`the show starts on ${how}`, async () => {
    const { page } = await showPage('?start=18');
    await act(page);
    await page.waitForFunction(() => showPlayer.state().audio === 'running' && showPlayer.state().frames > 2, null, { timeout: 20000 });
    assert.ok(await page.locator('#start').isHidden());
    assert.equal((await page.evaluate(() => showPlayer.state())).paused, false, 'the key that started it does not pause it');
  });
}

test('the keys are listed on the start screen and by ? and h over the show', async () => {
  const { page } = await showPage('');
  const listed = await page.locator('#start .key-list dt').allTextContents();
  for (const key of ['Space', '← →', 'm', 'f', '? h']) assert.ok(listed.includes(key), `the start screen lists ${key}: ${listed}`);
  await page.click('#play');
  for (const key of ['?', 'h']) {
    await page.keyboard.press(key);
    assert.ok(await page.locator('#help').isVisible(), `${key} shows the keys`);
    assert.deepEqual(await page.locator('#help .key-list dt').allTextContents(), listed);
    await page.keyboard.press('Escape');
    assert.ok(await page.locator('#help').isHidden(), 'Escape hides them');
  }
});

test('Space pauses: the picture and the music\'s position hold, and go on from there', async () => {
  const { page, glErrors, consoleLines } = await playing(18, 8);
  await page.keyboard.press('Space');
  await page.waitForFunction(() => showPlayer.state().paused && showPlayer.state().audio === 'suspended', null, { timeout: 5000 });
  const held = await page.evaluate(() => showPlayer.state());
  const picture = await readCanvas(page, '#show');
  assert.equal(await controlsHidden(page), false, 'the controls show while paused');
  await animationFrames(page, 40);
  const still = await page.evaluate(() => showPlayer.state());
  assert.deepEqual([still.order, still.row, still.sync, still.frames], [held.order, held.row, held.sync, held.frames],
                   'nothing moves while paused');
  // The audio callbacks asked for before the suspension took hold may still come; then none.
  await animationFrames(page, 40);
  assert.equal((await page.evaluate(() => showPlayer.state())).audioFrames, still.audioFrames, 'no music is made while paused');
  assert.equal(compare(picture, await readCanvas(page, '#show'), 0).mean, 0, 'the picture holds');
  await page.keyboard.press('Space');
  await page.waitForFunction((s) => showPlayer.state().audio === 'running' && showPlayer.state().frames > s.frames + 2, held,
                             { timeout: 5000 });
  const resumed = await page.evaluate(() => showPlayer.state());
  assert.equal(resumed.order, held.order);
  // Resuming continues where the music was: the rows go on from the held one, not from afar.
  assert.ok(resumed.row >= held.row && resumed.row <= held.row + 8, `row ${held.row} then ${resumed.row}`);
  assert.deepEqual(glErrors(), [], consoleLines.join('\n'));
});

test('the arrows seek by order, to its first row, with the music there; the address follows', async () => {
  const { page, glErrors, consoleLines } = await playing(18, 12);
  const moves = [['ArrowRight', 19], ['ArrowRight', 20], ['ArrowLeft', 19], ['Home', 0]];
  for (const [key, order] of moves) {
    // The key and the state read in one task: no frame comes between them.
    const landed = await page.evaluate((k) => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true }));
      return showPlayer.state();
    }, key);
    assert.deepEqual([landed.order, landed.row, landed.sync], [order, 0, 0], `${key} lands on order ${order}, row 0`);
    // The picture waits at row 0 until the new music is heard, then both go on together.
    await page.waitForFunction((o) => showPlayer.state().order === o && showPlayer.state().row >= 2, order, { timeout: 10000 });
    const heard = await page.evaluate(() => showPlayer.state());
    assert.equal(heard.order, order);
    assert.ok(heard.row < 24, `${key}: the music plays from the order's start (row ${heard.row})`);
    assert.equal(new URL(page.url()).searchParams.get('start'), String(order), 'the address holds the order');
  }
  assert.deepEqual(glErrors(), [], consoleLines.join('\n'));
});

test('a click on the timeline seeks to the order under it; a paused show draws that order and stays paused', async () => {
  const { page, glErrors, consoleLines } = await playing(0, 4);
  await page.mouse.move(100, 100);
  await page.waitForFunction(() => !document.getElementById('controls').hidden);
  const parts = await page.locator('#t-parts div').allTextContents();
  assert.deepEqual(parts, ['opening', 'fog', 'slide', 'chain', 'trails', 'sprites', 'credits', 'closing titles']);
  const box = await page.locator('#timeline').boundingBox();
  const count = (await page.evaluate(() => showPlayer.state())).orderCount;
  const at = (order) => box.x + (order + 0.5) / count * box.width;
  await page.mouse.click(at(22), box.y + box.height / 2);
  // A frame or two may come between the click and this (the row-0 landing is checked above).
  const landed = await page.evaluate(() => showPlayer.state());
  assert.ok(landed.order === 22 && landed.row < 8, `landed on ${landed.order}, row ${landed.row}`);
  await page.waitForFunction(() => showPlayer.state().order === 22 && showPlayer.state().row >= 2, null, { timeout: 10000 });
  assert.equal(await page.evaluate(() => showPlayer.part()), kTrails);
  assert.match(await page.locator('#c-where').textContent(), /trails · order 22/);
  // A drag seeks where it is let go.
  await page.keyboard.press('Space');
  await page.waitForFunction(() => showPlayer.state().audio === 'suspended');
  const before = await readCanvas(page, '#show');
  await page.mouse.move(at(10), box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(at(20), box.y + box.height / 2, { steps: 5 });
  await page.mouse.move(at(34), box.y + box.height / 2, { steps: 5 });
  await page.mouse.up();
  const state = await page.evaluate(() => showPlayer.state());
  assert.deepEqual([state.order, state.row, state.paused], [34, 0, true]);
  assert.ok(compare(before, await readCanvas(page, '#show')).mean > 2, 'the credits part is drawn in place of the trails');
  assert.equal(new URL(page.url()).searchParams.get('start'), '34');
  assert.deepEqual(glErrors(), [], consoleLines.join('\n'));
});

test('m mutes and the arrows up and down set the volume', async () => {
  const { page } = await playing(18, 2);
  await page.keyboard.press('m');
  assert.equal((await page.evaluate(() => showPlayer.state())).muted, true);
  await page.keyboard.press('m');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  const state = await page.evaluate(() => showPlayer.state());
  assert.deepEqual([state.muted, state.volume], [false, 0.8]);
});

test('the controls show on pointer movement and hide after two quiet seconds', async () => {
  const { page } = await playing(18, 2);
  await page.mouse.move(200, 200);
  await page.waitForFunction(() => !document.getElementById('controls').hidden);
  await page.mouse.move(220, 150);  // away from the bar, which keeps it while pointed at
  await page.waitForFunction(() => document.getElementById('controls').hidden, null, { timeout: 6000 });
  await page.keyboard.press('ArrowUp');
  assert.equal(await controlsHidden(page), false, 'a key shows them');
});

test('on a touch screen a tap shows the controls, a tap on the timeline seeks and one on the button pauses', async () => {
  const { page } = await showPage('?start=0', { hasTouch: true });
  await page.touchscreen.tap(320, 200);  // starts the show
  await page.waitForFunction(() => showPlayer.state().audio === 'running' && showPlayer.state().frames > 2, null, { timeout: 20000 });
  await page.waitForFunction(() => document.getElementById('controls').hidden, null, { timeout: 6000 });
  await page.touchscreen.tap(320, 200);
  assert.equal(await controlsHidden(page), false, 'a tap shows them');
  const box = await page.locator('#timeline').boundingBox();
  const count = (await page.evaluate(() => showPlayer.state())).orderCount;
  await page.touchscreen.tap(box.x + 26.5 / count * box.width, box.y + box.height / 2);
  const landed = await page.evaluate(() => showPlayer.state());
  assert.ok(landed.order === 26 && landed.row < 8, `landed on ${landed.order}, row ${landed.row}`);
  const play = await page.locator('#c-play').boundingBox();
  await page.touchscreen.tap(play.x + play.width / 2, play.y + play.height / 2);
  assert.equal((await page.evaluate(() => showPlayer.state())).paused, true, 'a tap on the button pauses');
});

// Lost in the middle of the trails part, as the reported fault: the page says so, the music goes
// on, and once the context is back the frames go on in the same part, drawn, not black.
test('a lost graphics context is said over the show; given back, the show goes on drawn where the music is', async (t) => {
  const { page, glErrors, consoleLines } = await playing(22, 16);
  await loseContext(page, '#show', kState);
  assert.equal(await page.locator('#notice-text').textContent(), 'The graphics were reset; restoring…');
  assert.ok(await page.locator('#notice').isVisible());
  const lost = await page.evaluate(() => showPlayer.state());
  await page.waitForFunction((s) => showPlayer.state().audioFrames > s.audioFrames + 4096, lost, { timeout: 5000 });
  assert.equal((await page.evaluate(() => showPlayer.state())).frames, lost.frames, 'nothing is drawn while the context is away');
  const { ms, state } = await restoreContext(page, kState);
  t.diagnostic(`restore to the first frame drawn: ${ms.toFixed(1)} ms (the page's own count ${state.restoreMs} ms)`);
  assert.ok(await page.locator('#notice').isHidden(), 'the message goes');
  await page.waitForFunction((s) => showPlayer.state().frames > s.frames + 5, state, { timeout: 5000 });
  assert.equal(await page.evaluate(() => showPlayer.part()), kTrails);
  assert.ok(brightness(await readCanvas(page, '#show')) > 1, 'the trails part is drawn again');
  assert.deepEqual(glErrors(), [], consoleLines.join('\n'));
});

// Paused, the frame before and after are the same moment: the restored textures and state must
// give the same picture.
for (const order of [14, 22, 26]) {
  test(`order ${order}, paused: the picture after a lost context comes back is the picture before`, async (t) => {
    const { page, glErrors, consoleLines } = await playing(order, 12);
    await page.evaluate(() => showPlayer.pause(true));
    await page.waitForFunction(() => showPlayer.state().audio === 'suspended');
    const before = await readCanvas(page, '#show');
    await loseContext(page, '#show', kState);
    const { ms } = await restoreContext(page, kState);
    t.diagnostic(`restore to the first frame drawn: ${ms.toFixed(1)} ms`);
    const after = await readCanvas(page, '#show');
    const difference = compare(before, after);
    assert.ok(brightness(after) > 1, 'drawn, not black');
    // The frame is drawn again at the same show time and music position; what differs is what
    // the part carried over from frame to frame on the canvas itself.
    assert.ok(difference.mean < 2 && difference.farShare < 0.02, JSON.stringify(difference));
    assert.equal((await page.evaluate(() => showPlayer.state())).paused, true, 'still paused');
    assert.deepEqual(glErrors(), [], consoleLines.join('\n'));
  });
}

// On the capture's virtual clock a frame is the same whenever it is drawn: frame k drawn after
// the context was lost and given back must be frame k drawn without the loss, so every texture
// and every state the parts rely on was made again.
const kFps = 10;
for (const [order, frame] of [[14, 12], [22, 12], [26, 25], [34, 12]]) {
  test(`order ${order}: a frame drawn after a lost context comes back is the frame drawn without the loss`, async () => {
    const pictures = [];
    for (const lose of [false, true]) {
      const { page, glErrors, consoleLines } = await showPage(`?deterministic=${kFps}&start=${order}`);
      await page.evaluate((n) => showPlayer.step(n), frame);
      if (lose) {
        await loseContext(page, '#show', kState);
        await restoreContext(page, kState);
      }
      await page.evaluate(() => showPlayer.step(1));
      pictures.push(await readCanvas(page, '#show'));
      assert.deepEqual(glErrors(), [], consoleLines.join('\n'));
    }
    const difference = compare(pictures[0], pictures[1]);
    assert.ok(brightness(pictures[1]) > 1, 'drawn, not black');
    assert.ok(difference.mean < 0.5 && difference.farShare < 0.005, JSON.stringify(difference));
  });
}

test('a context that does not come back: a message and a reload button', async () => {
  const { page } = await playing(18, 2);
  await loseContext(page, '#show', kState);
  await page.waitForFunction(() => showPlayer.state().context === 'failed', null, { timeout: 10000 });
  assert.match(await page.locator('#notice-text').textContent(), /did not come back/);
  assert.ok(await page.locator('#notice-reload').isVisible());
});
