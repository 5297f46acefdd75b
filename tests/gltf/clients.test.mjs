// 3ds-view's glTF exports in other people's software: the Khronos validator finds no error and
// no warning in the export of any corpus file (as .glb, as .gltf, and in the modelled pose with
// the viewer's lights), and three.js, in Debian's
// chromium, draws an animated corpus file through the file's camera at three key frames with
// the silhouette 3ds-view --still draws of the same frames (intersection over union >= 0.95).
// Run by scripts/checks/gltf_clients.sh; skips without the corpus.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import validator from 'gltf-validator';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const view = process.env.PLAYER_VIEW || join(root, 'build/bin/3ds-view');
const corpus = resolve(root, '../shared/corpus/3ds');
const haveCorpus = existsSync(corpus);
const work = mkdtempSync(join(tmpdir(), 'gltf-clients-'));
process.on('exit', () => rmSync(work, { recursive: true, force: true }));

const sceneFiles = haveCorpus ? readdirSync(corpus).filter((f) => /\.3ds$/i.test(f)).sort() : [];

function exportScene(name, ext, extra = []) {
  const out = join(work, name.replace(/\.3ds$/i, '') + ext);
  const run = spawnSync(view, [join(corpus, name), '--export', out, ...extra], { encoding: 'utf8' });
  return { status: run.status, stderr: run.stderr, out };
}

test('the validator finds no error and no warning in any export', { skip: !haveCorpus && 'no corpus' }, async () => {
  let exported = 0;
  for (const name of sceneFiles) {
    for (const [ext, extra] of [['.glb', []], ['.gltf', []], ['.glb', ['--pose', 'modelled', '--added-lights']]]) {
      const { status, stderr, out } = exportScene(name, ext, extra);
      if (status === 2) {
        assert.ok(!existsSync(out), `${name}: refused, yet ${out} was written`);
        continue;
      }
      assert.equal(status, 0, `${name}: ${stderr}`);
      const report = ext === '.glb'
        ? await validator.validateBytes(new Uint8Array(readFileSync(out)))
        : await validator.validateBytes(new Uint8Array(readFileSync(out)), {
          uri: out,
          externalResourceFunction: (uri) => Promise.resolve(new Uint8Array(readFileSync(join(dirname(out), decodeURIComponent(uri))))),
        });
      const { numErrors, numWarnings } = report.issues;
      const said = report.issues.messages.filter((m) => m.severity <= 1).map((m) => `${m.code} ${m.message} ${m.pointer}`);
      const what = `${name}${ext}${extra.length ? ' ' + extra.join(' ') : ''}`;
      console.log(`validator: ${what}: ${numErrors} errors, ${numWarnings} warnings, ${report.issues.numInfos} infos`);
      assert.equal(numErrors + numWarnings, 0, `${what}:\n${said.join('\n')}`);
      exported++;
    }
  }
  assert.ok(exported >= 3 * 20, `only ${exported} exports`);
});

// An 8-bit RGBA PNG, not interlaced (as 3ds-view writes a still with a transparent background):
// its alpha channel.
function readAlpha(path) {
  const file = readFileSync(path);
  let at = 8, width = 0, height = 0;
  const data = [];
  while (at < file.length) {
    const length = file.readUInt32BE(at);
    const type = file.toString('latin1', at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.ok(body[8] === 8 && body[9] === 6 && body[12] === 0, `${path}: not an 8-bit RGBA PNG`);
    } else if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * 4;
  const out = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const a = x >= 4 ? out[y * stride + x - 4] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= 4 && y > 0 ? out[(y - 1) * stride + x - 4] : 0;
      let v = raw[y * (stride + 1) + 1 + x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = v & 0xff;
    }
  }
  const alpha = new Uint8Array(width * height);
  for (let i = 0; i < width * height; i++) alpha[i] = out[4 * i + 3];
  return { width, height, alpha };
}

function intersectionOverUnion(a, b) {
  let both = 0, either = 0;
  for (let i = 0; i < a.length; i++) {
    const x = a[i] > 0, y = b[i] > 0;
    both += x && y;
    either += x || y;
  }
  return either === 0 ? 1 : both / either;
}

// three.js and its GLTFLoader from tests/gltf/node_modules, and the export, over HTTP.
async function serve(files) {
  const types = { '.js': 'text/javascript', '.html': 'text/html' };
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = files[path] || (path.startsWith('/three/') && join(here, 'node_modules', path.slice(1)));
    if (!file || !file.startsWith(here) && !Object.values(files).includes(file) || !existsSync(file)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[file.slice(file.lastIndexOf('.'))] || 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return { url: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((ok) => server.close(ok)) };
}

const width = 640, height = 480;
const animated = 'as_CameraRollAnimWithChildObject.3ds';
const frames = [0, 75, 220];

test('three.js draws the silhouettes 3ds-view draws, through the file\'s animated camera', {
  skip: (!haveCorpus || !existsSync(join(corpus, animated))) && 'no corpus',
}, async () => {
  const { status, stderr, out } = exportScene(animated, '.glb');
  assert.equal(status, 0, stderr);
  const stills = frames.map((frame) => {
    const png = join(work, `still-${frame}.png`);
    execFileSync(view, [join(corpus, animated), '--still', png, '--frame', String(frame), '--size', `${width}x${height}`,
      '--background', 'transparent']);
    return readAlpha(png);
  });
  const server = await serve({ '/model.glb': out, '/page.html': join(here, 'three_page.html') });
  const browser = await chromium.launch({
    executablePath: process.env.PLAYER_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--enable-unsafe-swiftshader'],
  });
  try {
    const page = await browser.newPage({ viewport: { width, height } });
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(`${server.url}/page.html`);
    await page.waitForFunction(() => window.drawAt !== undefined);
    for (let i = 0; i < frames.length; i++) {
      // The page's pixels, bottom row first as WebGL reads them.
      const drawn = await page.evaluate(([url, seconds, w, h]) => window.drawAt(url, seconds, w, h),
        ['/model.glb', frames[i] / 30, width, height]);
      const alpha = new Uint8Array(width * height);
      for (let y = 0; y < height; y++)
        for (let x = 0; x < width; x++) alpha[y * width + x] = drawn[(height - 1 - y) * width + x];
      const iou = intersectionOverUnion(alpha, stills[i].alpha);
      const covered = stills[i].alpha.reduce((n, a) => n + (a > 0), 0);
      console.log(`three.js: ${animated} key frame ${frames[i]}: intersection over union ${iou.toFixed(4)} ` +
        `(3ds-view covers ${covered} pixels)`);
      assert.ok(covered > 1000, `key frame ${frames[i]}: 3ds-view's still shows almost nothing`);
      assert.ok(iou >= 0.95, `key frame ${frames[i]}: intersection over union ${iou}`);
    }
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    await server.close();
  }
});
