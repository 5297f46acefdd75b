// What the browser tests share: build-web/ served on 127.0.0.1 (a port the system picks), and
// Debian's chromium driven by playwright-core, headless, with WebGL on SwiftShader and sound
// allowed without a click.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const repoRoot = resolve(fileURLToPath(import.meta.url), '../../..');
export const buildWeb = process.env.PLAYER_BUILD_WEB || join(repoRoot, 'build-web');
export const buildDesktop = process.env.PLAYER_BUILD || join(repoRoot, 'build');

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
};

// Serves `root` read-only; only paths inside it.
export async function serve(root = buildWeb) {
  const server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const file = join(root, path.endsWith('/') ? path + 'index.html' : path);
    if (!file.startsWith(root + sep) && file !== root) {
      res.writeHead(403).end();
      return;
    }
    try {
      if (!(await stat(file)).isFile()) throw new Error('not a file');
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const url = `http://127.0.0.1:${server.address().port}/`;
  return { url, close: () => new Promise((ok) => server.close(ok)) };
}

export const chromiumPath = process.env.PLAYER_CHROMIUM || '/usr/bin/chromium';

// `extraArgs`: more chromium switches (the benchmark's for frames not held to 60 a second).
export async function launch(extraArgs = []) {
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--autoplay-policy=no-user-gesture-required', '--no-sandbox', '--enable-unsafe-swiftshader', ...extraArgs],
  });
}

// A page that keeps its console: every message, and the GL errors among them (the program's
// own "GL error 0x...." lines and WebGL's warnings).
// `hasTouch`: the page gets a touch screen (touch events, `pointerType` "touch").
export async function openPage(browser, url, { width = 640, height = 480, hasTouch = false } = {}) {
  const page = await browser.newPage({ viewport: { width, height }, hasTouch });
  const consoleLines = [];
  page.on('console', (m) => consoleLines.push(m.text()));
  page.on('pageerror', (e) => consoleLines.push('pageerror: ' + e.message + '\n' + e.stack));
  await page.goto(url);
  const glErrors = () => consoleLines.filter((l) => /GL error|WebGL:|GL_INVALID|INVALID_ENUM|INVALID_OPERATION/.test(l));
  return { page, consoleLines, glErrors };
}
