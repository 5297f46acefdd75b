// The browser build's speed, for the closing notes (not a test): frames per second of the show
// page in headless chromium at 640 x 480 in the heaviest parts, the time from the click to the
// first frame, and the page's download size.
//   node tests/web/bench.mjs [seconds per part, default 8]
import { statSync } from 'node:fs';
import { join } from 'node:path';
import { serve, launch, openPage, buildWeb } from './support.mjs';

const seconds = Number(process.argv[2] || 8);
const server = await serve();
const browser = await launch();
const results = [];
for (const [part, order] of [['opening', 0], ['chain', 18], ['trails', 22], ['sprites', 26], ['credits', 34]]) {
  const { page } = await openPage(browser, `${server.url}?start=${order}`, { width: 640, height: 480 });
  await page.waitForFunction(() => window.showPlayer?.state().ready, null, { timeout: 60000 });
  await page.click('#play');
  await page.waitForTimeout(seconds * 1000);
  const state = await page.evaluate(() => showPlayer.state());
  results.push({ part, order: state.order, fps: state.fps, clickToFirstFrameMs: Math.round(state.firstFrameMs) });
  await page.close();
}
await browser.close();
await server.close();
const files = ['index.html', 'page.css', 'show-page.js', 'show.js', 'show.wasm', 'show.data'];
const bytes = files.reduce((sum, f) => sum + statSync(join(buildWeb, f)).size, 0);
for (const r of results) console.log(`${r.part.padEnd(8)} order ${String(r.order).padStart(2)}: ${r.fps} fps, click to first frame ${r.clickToFirstFrameMs} ms`);
console.log(`download: ${(bytes / 1e6).toFixed(2)} MB (${files.join(', ')})`);
