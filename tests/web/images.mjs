// Pictures for the browser tests: the desktop capture's PNG frames read back (8-bit RGB or RGBA,
// not interlaced, as the capture writes them), the page's canvas read back, and how far two
// pictures are apart.
import { readFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';

// {width, height, rgb: Uint8Array}
export function readPng(path) {
  const file = readFileSync(path);
  let at = 8;
  let width = 0, height = 0, channels = 3;
  const data = [];
  while (at < file.length) {
    const length = file.readUInt32BE(at);
    const type = file.toString('latin1', at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error(path + ': not an 8-bit, non-interlaced PNG');
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error(path + ': colour type ' + body[9] + ' is not RGB or RGBA');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = new Uint8Array(width * height * channels);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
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
  if (channels === 3) return { width, height, rgb: out };
  const rgb = new Uint8Array(width * height * 3);
  for (let i = 0; i < width * height; i++) rgb.set(out.subarray(4 * i, 4 * i + 3), 3 * i);
  return { width, height, rgb };
}

// The canvas `selector` of `page` as {width, height, rgb}, top row first.
export async function readCanvas(page, selector) {
  const { width, height, base64 } = await page.evaluate((sel) => {
    const canvas = document.querySelector(sel);
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const g = copy.getContext('2d');
    g.drawImage(canvas, 0, 0);
    const rgba = g.getImageData(0, 0, copy.width, copy.height).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return { width: copy.width, height: copy.height, base64: btoa(text) };
  }, selector);
  return { width, height, rgb: new Uint8Array(Buffer.from(base64, 'base64')) };
}

// How two pictures of one size differ: the mean absolute difference of a channel (0..255), and
// the share of pixels where some channel differs by more than `far`.
export function compare(a, b, far = 64) {
  if (a.width !== b.width || a.height !== b.height) throw new Error('pictures of different sizes');
  let sum = 0, farPixels = 0;
  const n = a.width * a.height;
  for (let i = 0; i < n; i++) {
    let most = 0;
    for (let c = 0; c < 3; c++) {
      const d = Math.abs(a.rgb[3 * i + c] - b.rgb[3 * i + c]);
      sum += d;
      if (d > most) most = d;
    }
    if (most > far) farPixels++;
  }
  return { mean: sum / (3 * n), farShare: farPixels / n };
}

// The mean brightness (0..255): tells a drawn frame from a black one.
export function brightness(picture) {
  let sum = 0;
  for (const v of picture.rgb) sum += v;
  return sum / picture.rgb.length;
}
