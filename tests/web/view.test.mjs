// The viewer page in headless chromium: corpus scenes with their maps are opened through the
// file picker and shown; a broken file is answered on the page with the reader's message.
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
    const picture = await readCanvas(page, '#view');
    assert.ok(colours(picture) > 20, `a scene is drawn (${colours(picture)} colours)`);
    // Space pauses; the right arrow steps a key frame on.
    await page.keyboard.press('Space');
    const paused = await page.evaluate(() => sceneViewer.state().frame);
    await page.waitForTimeout(200);
    assert.equal(await page.evaluate(() => sceneViewer.state().frame), paused, 'paused stays on its frame');
    assert.deepEqual(glErrors(), [], consoleLines.join('\n'));
  });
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
