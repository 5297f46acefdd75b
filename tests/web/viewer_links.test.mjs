// The viewer page beyond files picked by hand: the default show's scenes offered as examples,
// view.html?file=URL (several allowed, maps fetched from beside the scene), the answer in words
// when a fetch fails, a lost graphics context given back with the same picture, and touch: one
// finger turns, a pinch zooms, two fingers pan.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launch, openPage } from './support.mjs';
import { readCanvas, compare } from './images.mjs';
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

const kState = 'sceneViewer.state()';

async function viewerPage(query = '', options = {}) {
  const opened = await openPage(browser, server.url + 'view.html' + query, options);
  pages.push(opened.page);
  await opened.page.waitForFunction(() => window.sceneViewer?.state().ready, null, { timeout: 30000 });
  return opened;
}

const shown = (page) => page.waitForFunction(() => sceneViewer.state().loaded && sceneViewer.state().frame >= 0, null, { timeout: 30000 });
// What the viewer noted of the maps it looked for and did not find.
const missingMaps = (lines) => lines.filter((l) => /not found beside the file/.test(l));

// The share of the canvas's pixels that are not the background (the top-left corner's colour).
function covered(picture) {
  const [r, g, b] = picture.rgb;
  let count = 0;
  for (let i = 0; i < picture.rgb.length; i += 3) {
    if (Math.abs(picture.rgb[i] - r) + Math.abs(picture.rgb[i + 1] - g) + Math.abs(picture.rgb[i + 2] - b) > 12) count++;
  }
  return count / (picture.width * picture.height);
}

// The mean column of the pixels that are not the background.
function centreX(picture) {
  const [r, g, b] = picture.rgb;
  let sum = 0, count = 0;
  for (let i = 0; i < picture.rgb.length; i += 3) {
    if (Math.abs(picture.rgb[i] - r) + Math.abs(picture.rgb[i + 1] - g) + Math.abs(picture.rgb[i + 2] - b) > 12) {
      sum += (i / 3) % picture.width;
      count++;
    }
  }
  return count ? sum / count : -1;
}

test('the open panel offers the show\'s scenes; one click opens one with its maps', async () => {
  const { page, consoleLines, glErrors } = await viewerPage();
  await page.locator('#examples-box').waitFor({ state: 'visible' });
  const names = await page.locator('#examples button').allTextContents();
  for (const name of ['astro0', 'csajmasik', 'sceneir', 'test']) assert.ok(names.includes(name), `${name} is offered: ${names}`);
  // astro0.3ds names MARBLE.JPG: the file beside it is marble.jpg.
  await page.locator('#examples button', { hasText: 'astro0' }).click();
  await shown(page);
  assert.equal((await page.evaluate(() => sceneViewer.state())).file, 'astro0.3ds');
  assert.deepEqual(missingMaps(consoleLines), [], 'every map was fetched');
  assert.ok(await page.locator('#open').isHidden());
  assert.deepEqual(glErrors(), [], consoleLines.join('\n'));
});

const links = [
  // [query, files opened, the first shown]
  ['?file=examples/csajmasik.3ds', 1, 'csajmasik.3ds'],
  ['?file=examples/sceneir.3ds&file=examples/csajmasik.3ds', 2, 'csajmasik.3ds'],
];
for (const [query, files, first] of links) {
  test(`view.html${query} opens ${files} file(s) with their maps`, async () => {
    const { page, consoleLines, glErrors } = await viewerPage(query);
    await shown(page);
    const state = await page.evaluate(() => sceneViewer.state());
    assert.deepEqual([state.files, state.file, state.error], [files, first, '']);
    assert.deepEqual(missingMaps(consoleLines), [], 'every map was fetched');
    // Without its maps the scene looks otherwise: t turns the textures off.
    const textured = await readCanvas(page, '#view');
    await page.keyboard.press('Space');
    await page.keyboard.press('t');
    await animationFrames(page, 3);
    assert.ok(compare(textured, await readCanvas(page, '#view')).mean > 0.5, 'the maps are on the model');
    assert.deepEqual(glErrors(), [], consoleLines.join('\n'));
  });
}

const failures = [
  ['?file=examples/none.3ds', /examples\/none\.3ds: could not be fetched \(404/],
  ['?file=http://elsewhere.invalid/a.3ds', /only files of this site can be opened by address/],
];
for (const [query, words] of failures) {
  test(`view.html${query} says what failed`, async () => {
    const { page } = await viewerPage(query);
    await page.waitForFunction(() => sceneViewer.state().error !== '', null, { timeout: 10000 });
    assert.match(await page.locator('#message').textContent(), words);
    assert.ok(await page.locator('#open').isVisible());
    assert.equal((await page.evaluate(() => sceneViewer.state())).loaded, false);
  });
}

test('a lost graphics context in the viewer: said, then the same file, camera and pose drawn again', async (t) => {
  const { page, consoleLines, glErrors } = await viewerPage('?file=examples/csajmasik.3ds');
  await shown(page);
  await page.keyboard.press('Space');  // the key frame holds
  await page.keyboard.press('g');      // the grid on
  await page.mouse.move(300, 240);
  await page.mouse.down();
  await page.mouse.move(360, 250, { steps: 4 });
  await page.mouse.up();
  await animationFrames(page, 3);
  const before = await readCanvas(page, '#view');
  const state = await page.evaluate(() => sceneViewer.state());
  await loseContext(page, '#view', kState);
  assert.equal(await page.locator('#notice-text').textContent(), 'The graphics were reset; restoring…');
  const { ms } = await restoreContext(page, kState);
  t.diagnostic(`restore to the first frame drawn: ${ms.toFixed(1)} ms`);
  assert.ok(await page.locator('#notice').isHidden());
  const after = await page.evaluate(() => sceneViewer.state());
  assert.deepEqual([after.file, after.switches], [state.file, state.switches]);
  const difference = compare(before, await readCanvas(page, '#view'));
  assert.ok(difference.mean < 0.5 && difference.farShare < 0.005, JSON.stringify(difference));
  assert.deepEqual(glErrors(), [], consoleLines.join('\n'));
});

// Touches through the DevTools protocol, as a touch screen sends them: `steps` moves of every
// finger from its start to its end (canvas-page coordinates).
async function gesture(page, fingers, steps = 8) {
  const cdp = await page.context().newCDPSession(page);
  const at = (k) => fingers.map(([x0, y0, x1, y1], id) => ({ x: x0 + (x1 - x0) * k / steps, y: y0 + (y1 - y0) * k / steps, id }));
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
  for (let k = 1; k <= steps; k++) await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(k) });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await animationFrames(page, 3);
}

test('touch: one finger turns the model, a pinch zooms, two fingers pan', async () => {
  const { page, glErrors, consoleLines } = await viewerPage('?file=examples/csajmasik.3ds', { hasTouch: true });
  await shown(page);
  await page.keyboard.press('Space');
  await animationFrames(page, 3);
  const start = await readCanvas(page, '#view');

  await gesture(page, [[320, 240, 420, 240]]);
  const turned = await readCanvas(page, '#view');
  assert.ok(compare(start, turned).mean > 1, 'one finger turns the view');
  assert.ok(Math.abs(covered(turned) - covered(start)) < 0.5 * covered(start), 'turned, not zoomed away');

  await gesture(page, [[300, 240, 270, 240], [340, 240, 370, 240]]);
  const zoomed = await readCanvas(page, '#view');
  assert.ok(covered(zoomed) > 1.3 * covered(turned), `a pinch outwards zooms in: ${covered(turned)} then ${covered(zoomed)}`);

  await gesture(page, [[280, 240, 380, 240], [360, 240, 460, 240]]);
  const panned = await readCanvas(page, '#view');
  // The floor and the background dilute the shift of the mean column: it moves by a sixth of the
  // fingers' 100 pixels with this scene.
  assert.ok(centreX(panned) > centreX(zoomed) + 8, `two fingers to the right pan right: ${centreX(zoomed)} then ${centreX(panned)}`);
  assert.deepEqual(glErrors(), [], consoleLines.join('\n'));
});
