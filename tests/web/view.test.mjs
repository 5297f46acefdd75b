// The viewer page in headless chromium: corpus scenes with their maps are opened through the
// file picker and shown, playing, pausing and stepping, their maps drawn; a broken file is
// answered on the page with the reader's message.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve, launch, openPage, repoRoot } from './support.mjs';
import { readCanvas } from './images.mjs';

const corpus = process.env.PLAYER_CORPUS || join(repoRoot, '../shared/corpus/3ds');
let server, browser;

before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

async function viewerPage() {
  const opened = await openPage(browser, server.url + 'view.html');
  await opened.page.waitForFunction(() => window.sceneViewer?.state().ready, null, { timeout: 30000 });
  return opened;
}

// How many distinct colours the canvas shows: a scene drawn is more than its background.
function colours(picture) {
  const seen = new Set();
  for (let i = 0; i < picture.rgb.length; i += 3 * 7) seen.add((picture.rgb[i] << 16) | (picture.rgb[i + 1] << 8) | picture.rgb[i + 2]);
  return seen.size;
}

const scenes = [
  // [scene, its maps]
  ['as_test1.3ds', ['IMAGE1.jpg', 'CWALL02.jpg', 'IMAGE2.jpg']],
  ['bb_mak_running.3DS', ['Panels.jpg']],
  ['bb_SKELETON.3DS', []],
];

for (const [scene, maps] of scenes) {
  test(`the viewer shows ${scene} with its maps`, { skip: !existsSync(join(corpus, scene)) && 'no corpus here' }, async () => {
    const { page, glErrors, consoleLines } = await viewerPage();
    const files = [scene, ...maps].map((f) => join(corpus, f)).filter((f) => existsSync(f));
    await page.setInputFiles('#files', files);
    await page.waitForFunction(() => sceneViewer.state().loaded && sceneViewer.state().frame >= 0, null, { timeout: 30000 });
    const state = await page.evaluate(() => sceneViewer.state());
    assert.equal(state.file, scene);
    assert.equal(state.error, '');
    assert.ok(await page.locator('#open').isHidden(), 'the open panel gives way to the scene');
    // It plays: the key frame moves on by itself.
    await page.waitForFunction((f) => sceneViewer.state().frame !== f, state.frame, { polling: 'raf', timeout: 10000 });
    // Space pauses: through the next animation frames, each of which draws, the frame stays.
    await page.keyboard.press('Space');
    const paused = await page.evaluate(() => sceneViewer.state().frame);
    await animationFrames(page, 5);
    assert.equal(await page.evaluate(() => sceneViewer.state().frame), paused, 'paused stays on its frame');
    // The right arrow steps one key frame on (from the nearest whole one), or back to the first
    // past the last, and stays there.
    await page.keyboard.press('ArrowRight');
    await animationFrames(page, 2);
    const stepped = await page.evaluate(() => sceneViewer.state().frame);
    assert.ok(Number.isInteger(stepped) && (stepped === Math.floor(paused + 0.5) + 1 || stepped < paused),
              `the right arrow from ${paused} went to ${stepped}`);
    await animationFrames(page, 5);
    assert.equal(await page.evaluate(() => sceneViewer.state().frame), stepped, 'a step stays paused');
    const picture = await readCanvas(page, '#view');
    assert.ok(colours(picture) > 20, `a scene is drawn (${colours(picture)} colours)`);
    // With its maps: none of those given is missing (a file may name others the corpus lacks),
    // and the picture changes when they are turned off (T).
    if (maps.length > 0) {
      const missing = consoleLines.filter((line) => /not found/.test(line));
      for (const map of maps) {
        assert.ok(!missing.some((line) => line.toLowerCase().includes(`map ${map.toLowerCase()}:`)),
                  `${map} was given: ${missing.join('\n')}`);
      }
      await page.keyboard.press('t');
      await animationFrames(page, 2);
      const unmapped = await readCanvas(page, '#view');
      const differ = changed(picture, unmapped);
      assert.ok(differ > picture.width * picture.height / 100, `the maps are drawn: ${differ} pixels change without them`);
    }
    assert.deepEqual(glErrors(), [], consoleLines.join('\n'));
  });
}

// Waits for `count` animation frames of the page: each one draws a frame of the viewer.
async function animationFrames(page, count) {
  await page.evaluate((n) => new Promise((resolve) => {
    const next = (left) => (left === 0 ? resolve() : requestAnimationFrame(() => next(left - 1)));
    next(n);
  }), count);
}

test('the viewer answers a broken file with the reader\'s message', async () => {
  const { page, glErrors } = await viewerPage();
  const dir = mkdtempSync(join(tmpdir(), 'view-'));
  const broken = join(dir, 'broken.3ds');
  // A main chunk that claims more bytes than the file has, holding nothing.
  writeFileSync(broken, Buffer.from([0x4d, 0x4d, 0x00, 0x10, 0x00, 0x00, 0x02, 0x00, 0x0a, 0x00]));
  await page.setInputFiles('#files', [broken]);
  await page.waitForFunction(() => sceneViewer.state().error !== '', null, { timeout: 30000 });
  const state = await page.evaluate(() => sceneViewer.state());
  assert.equal(state.loaded, false);
  assert.equal(state.file, 'broken.3ds');
  assert.match(state.error, /^broken\.3ds: .*code 0x/);
  const shown = await page.locator('#message').textContent();
  assert.ok(shown.includes(state.error), `the page says it: ${shown}`);
  assert.ok(await page.locator('#open').isVisible());
  assert.deepEqual(glErrors(), []);
});

test('the viewer says when none of the files is a scene', async () => {
  const { page } = await viewerPage();
  const dir = mkdtempSync(join(tmpdir(), 'view-'));
  writeFileSync(join(dir, 'notes.txt'), 'not a scene');
  await page.setInputFiles('#files', [join(dir, 'notes.txt')]);
  await page.waitForFunction(() => sceneViewer.state().error !== '', null, { timeout: 30000 });
  assert.match(await page.locator('#message').textContent(), /None of the files is a \.3ds scene \(notes\.txt\)/);
});

// The KeyboardEvent.key of the first key a line of the key table names ("G" -> "g").
function pageKey(keys) {
  const first = keys.split(' ')[0];
  if (first === 'Space') return ' ';
  return first.length === 1 ? first.toLowerCase() : first;
}

// Pixels that differ between two pictures of the same size.
function changed(a, b, region = null) {
  let n = 0;
  for (let y = 0; y < a.height; y++) {
    for (let x = 0; x < a.width; x++) {
      if (region && (x >= region.width || y >= region.height)) continue;
      const i = 3 * (y * a.width + x);
      if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2]) n++;
    }
  }
  return n;
}

test('the viewer page\'s keys are 3ds-view\'s table: listed on the page, and they do what it says',
     { skip: !existsSync(join(corpus, 'as_test1.3ds')) && 'no corpus here' }, async () => {
  const { page, glErrors, consoleLines } = await viewerPage();
  // The list on the page is the program's table, line by line.
  const table = await page.evaluate(() => sceneViewer.keys());
  assert.ok(table.length >= 20, `the whole table (${table.length} lines)`);
  const listed = await page.locator('#keys > div').evaluateAll((rows) => rows.map((r) => ({
    keys: r.querySelector('dt').textContent, does: r.querySelector('dd').textContent })));
  assert.deepEqual(listed, table);
  assert.ok(await page.locator('#keys').isVisible(), 'the list shows on the open panel');
  const keyFor = (does) => {
    const line = table.find((l) => l.does.startsWith(does));
    assert.ok(line, `the table has "${does}"`);
    return pageKey(line.keys);
  };

  // Two scenes at once (the second by name: bb_SKELETON.3DS after as_test1.3ds).
  const files = ['as_test1.3ds', 'IMAGE1.jpg', 'CWALL02.jpg', 'IMAGE2.jpg', 'bb_SKELETON.3DS'].map((f) => join(corpus, f));
  await page.setInputFiles('#files', files.filter((f) => existsSync(f)));
  await page.waitForFunction(() => sceneViewer.state().loaded && sceneViewer.state().frame >= 0, null, { timeout: 30000 });
  assert.deepEqual(await page.evaluate(() => [sceneViewer.state().file, sceneViewer.state().files]), ['as_test1.3ds', 2]);
  const switches = () => page.evaluate(() => sceneViewer.state().switches);
  // Two animation frames: the last key's effect is drawn.
  const drawn = async () => {
    await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));
    return readCanvas(page, '#view');
  };

  await page.keyboard.press(keyFor('pause and play'));
  assert.equal((await switches()).paused, true);
  const still = await drawn();
  assert.equal(changed(still, await drawn()), 0, 'paused, the picture stands');

  // Grid on and off.
  await page.keyboard.press(keyFor('grid'));
  assert.equal((await switches()).grid, true);
  assert.ok(changed(still, await drawn()) > 500, 'the grid is drawn');
  await page.keyboard.press(keyFor('grid'));
  assert.equal(changed(still, await drawn()), 0, 'and gone again');

  // The help over the picture, in its top-left corner, then the file's summary in its place.
  await page.keyboard.press(keyFor('this help'));
  assert.equal((await switches()).help, true);
  const helped = await drawn();
  assert.ok(changed(still, helped, { width: 320, height: 240 }) > 2000, 'the help is drawn over the scene');
  const toolbarOpacity = () => page.evaluate(() => getComputedStyle(document.getElementById('toolbar')).opacity);
  assert.equal(await toolbarOpacity(), '0', 'the page\'s buttons give way to the help, which runs down to them');
  await page.keyboard.press(keyFor('file information'));
  assert.deepEqual([(await switches()).help, (await switches()).info], [false, true]);
  assert.ok(changed(helped, await drawn()) > 500, 'the summary replaces the help');
  await page.keyboard.press(keyFor('file information'));
  await drawn();
  assert.notEqual(await toolbarOpacity(), '0', 'the buttons are back without an overlay');
  assert.equal(changed(still, await drawn()), 0);

  // A drag turns the orbit camera; reset brings the first view back exactly.
  const box = await page.locator('#view').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2 + 80, box.y + box.height / 2 + 20, { steps: 4 });
  await page.mouse.up();
  assert.ok(changed(still, await drawn()) > 1000, 'the drag turned the model');
  await page.keyboard.press(keyFor('reset the view'));
  assert.equal(changed(still, await drawn()), 0, 'reset: the first view again');

  // The next file and back; the pause and the pose stay from file to file.
  await page.keyboard.press(keyFor('next file'));
  await page.waitForFunction(() => sceneViewer.state().file === 'bb_SKELETON.3DS' && sceneViewer.state().frame >= 0);
  assert.equal((await switches()).paused, true);
  await page.keyboard.press(keyFor('previous file'));
  await page.waitForFunction(() => sceneViewer.state().file === 'as_test1.3ds' && sceneViewer.state().frame >= 0);
  assert.equal(changed(still, await drawn()), 0, 'the first file as it was shown');

  // The table's Escape closes the files here (3ds-view quits): the open panel asks for others.
  await page.keyboard.press(keyFor('close the files'));
  assert.deepEqual(await page.evaluate(() => [sceneViewer.state().loaded, sceneViewer.state().files]), [false, 0]);
  assert.ok(await page.locator('#open').isVisible());
  assert.ok(!(await page.locator('#toolbar').isVisible()), 'the page\'s buttons are not under the open panel');
  assert.deepEqual(glErrors(), [], consoleLines.join('\n'));
});
