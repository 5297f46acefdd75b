// Takes a page's WebGL context away and gives it back, as a GPU process restart or a driver
// reset does, through the WEBGL_lose_context extension of the canvas's own context. `state` is
// the page's state as an expression (`showPlayer.state()`, `sceneViewer.state()`).

// Loses the context of canvas `selector`; resolves once the page has heard of it.
export async function loseContext(page, selector, state) {
  await page.evaluate((sel) => {
    const canvas = document.querySelector(sel);
    window.lostContext = canvas.getContext('webgl').getExtension('WEBGL_lose_context');
    window.lostContext.loseContext();
  }, selector);
  await page.waitForFunction(`${state}.context === 'lost'`, null, { timeout: 10000 });
}

// Gives the context back; resolves with the milliseconds from the call to the end of the first
// frame the page drew after it, and the page's state then.
export async function restoreContext(page, state) {
  const started = await page.evaluate(() => {
    const at = performance.now();
    window.lostContext.restoreContext();
    return at;
  });
  await page.waitForFunction(`${state}.context === 'live' && ${state}.restoreMs >= 0`, null, { polling: 'raf', timeout: 10000 });
  return page.evaluate(`({ ms: performance.now() - ${started}, state: ${state} })`);
}

// Resolves after `count` animation frames of the page: time for it to draw, or to show that it
// does not.
export function animationFrames(page, count) {
  return page.evaluate((n) => new Promise((done) => {
    const next = () => (n-- > 0 ? requestAnimationFrame(next) : done());
    next();
  }), count);
}
