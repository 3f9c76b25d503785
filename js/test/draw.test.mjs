// Pictures come from the library: SVG, EPS and text equal the native
// program's bytes for the same request; PNG wraps the library's pixel rows
// and reads back with zbar; rectangles and pixel rows match the modules.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import * as qrsym from '../dist/qrsym.mjs';

const program = process.env.QRSYM_PROGRAM || fileURLToPath(new URL('../../build/bin/qrsym', import.meta.url));

function withDir(fn) {
  const dir = mkdtempSync(join(tmpdir(), 'qrsym-draw-'));
  try {
    return fn(dir);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The program's output for data and options (to standard output).
function native(data, args) {
  return withDir((dir) => {
    writeFileSync(join(dir, 'data'), data);
    return execFileSync(program, ['-r', join(dir, 'data'), '-o', '-', ...args]);
  });
}

function zbar(png) {
  return withDir((dir) => {
    writeFileSync(join(dir, 'p.png'), png);
    try {
      return execFileSync('zbarimg', ['--raw', '-q', '-Sbinary', join(dir, 'p.png')], { stdio: ['ignore', 'pipe', 'ignore'] })
        .toString('utf8');
    } catch (e) {
      if (e.code === 'ENOENT') throw new Error('zbarimg not found: install it with  sudo apt-get install zbar-tools');
      return '';
    }
  });
}

// A PNG read back: size, colour type and RGBA pixels (every filter 0, as the
// package writes; palette and RGBA forms).
function readPng(png) {
  assert.deepEqual([...png.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10], 'PNG signature');
  const view = new DataView(png.buffer, png.byteOffset, png.byteLength);
  let at = 8;
  let w;
  let h;
  let depth;
  let type;
  let palette;
  let dpi = 0;
  const idat = [];
  while (at < png.length) {
    const n = view.getUint32(at);
    const kind = String.fromCharCode(...png.subarray(at + 4, at + 8));
    const body = png.subarray(at + 8, at + 8 + n);
    assert.equal(view.getUint32(at + 8 + n), zlib.crc32 ? zlib.crc32(png.subarray(at + 4, at + 8 + n)) >>> 0
      : view.getUint32(at + 8 + n), kind + ' CRC');
    if (kind === 'IHDR') {
      w = view.getUint32(at + 8);
      h = view.getUint32(at + 12);
      depth = body[8];
      type = body[9];
    } else if (kind === 'PLTE') palette = body;
    else if (kind === 'pHYs') dpi = Math.round(new DataView(body.buffer, body.byteOffset).getUint32(0) * 0.0254);
    else if (kind === 'IDAT') idat.push(body);
    at += 12 + n;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const rgba = new Uint8Array(w * h * 4);
  const row = type === 3 ? (w * depth + 7) >> 3 : w * 4;
  for (let y = 0; y < h; y++) {
    assert.equal(raw[y * (row + 1)], 0, 'filter type');
    const line = raw.subarray(y * (row + 1) + 1, (y + 1) * (row + 1));
    for (let x = 0; x < w; x++) {
      const o = (y * w + x) * 4;
      if (type === 3) {
        const k = (line[x >> 3] >> (7 - (x & 7))) & 1;
        rgba.set([palette[k * 3], palette[k * 3 + 1], palette[k * 3 + 2], 255], o);
      } else rgba.set(line.subarray(x * 4, x * 4 + 4), o);
    }
  }
  return { w, h, type, dpi, rgba };
}

test('SVG, EPS and the text forms are the library bytes the program writes', () => {
  const cases = [
    ['QR at Q, module size 5', 'draw me 12345', { level: 'Q', moduleSize: 5 }, ['-l', 'Q', '-s', '5']],
    ['Micro QR, colours, quiet zone 3', '12345', { kind: 'micro', quietZone: 3, foreground: '#112233', background: '#ffeedd' },
      ['-M', '-m', '3', '--foreground', '112233', '--background', 'FFEEDD']],
    ['rMQR at H, module size 2', 'rmqr picture', { kind: 'rmqr', level: 'H', moduleSize: 2 }, ['-R', '-l', 'H', '-s', '2']],
    ['UTF-8 data', 'Grüße ✓', { dpi: 300 }, ['-d', '300']],
    // Numbers with fractions: the module's own formatting against the C library's.
    ['side of 33.3 mm', 'fractions', { sizeMM: 33.3, foreground: '#10203f' }, ['--size-mm', '33.3', '--foreground', '10203F']],
    ['rMQR 17.78 mm at 203 dpi', 'rmqr 1/3', { kind: 'rmqr', sizeMM: 17.78, dpi: 203, foreground: '#2b4d6f' },
      ['-R', '--size-mm', '17.78', '-d', '203', '--foreground', '2B4D6F']],
    ['7 dpi', 'low dpi', { dpi: 7, moduleSize: 3 }, ['-d', '7', '-s', '3']],
  ];
  // Translucent colours (SVG only: EPS has no partial transparency).
  for (const [data, style, args] of [
    ['alpha 80', { foreground: '#10203080' }, ['--foreground', '10203080']],
    ['alpha c9, background 01', { foreground: '#2b4d6fc9', background: '#ffffff01', sizeMM: 21.5 },
      ['--foreground', '2B4D6FC9', '--background', 'FFFFFF01', '--size-mm', '21.5']],
  ]) {
    assert.equal(qrsym.toSVG(data, style), native(Buffer.from(data), ['-t', 'svg', ...args]).toString('utf8'), data);
  }
  for (const [name, data, style, args] of cases) {
    assert.equal(qrsym.toSVG(data, style), native(Buffer.from(data), ['-t', 'svg', ...args]).toString('utf8'), name + ': SVG');
    assert.equal(qrsym.toEPS(data, style), native(Buffer.from(data), ['-t', 'eps', ...args]).toString('utf8'), name + ': EPS');
    // From a symbol kept in JavaScript: the same picture.
    const { foreground, background, quietZone, moduleSize, sizeMM, dpi, ...options } = style;
    const symbol = qrsym.encode(data, options);
    assert.equal(qrsym.toSVG(symbol, { foreground, background, quietZone, moduleSize, sizeMM, dpi }), qrsym.toSVG(data, style),
      name + ': SVG of the symbol object');
  }
  for (const format of ['utf8', 'ascii', 'ansi']) {
    assert.equal(qrsym.toString('terminal', { format }), native(Buffer.from('terminal'), ['-t', format]).toString('utf8'), format);
  }
  assert.equal(qrsym.toString('x', { format: 'ascii', invert: true }),
    native(Buffer.from('x'), ['-t', 'ascii', '--invert']).toString('utf8'), 'inverted text');
  // Physical sizes: the longer side exactly, or a module length in a unit.
  assert.match(qrsym.toSVG('rmqr', { kind: 'rmqr', sizeMM: 40 }), /<svg [^>]*width="40mm" height="[\d.]+mm"/);
  assert.match(qrsym.toSVG('x', { moduleLength: 0.5, unit: 'mm' }), /width="14.5mm" height="14.5mm"/);
  const fragment = qrsym.toSVG('x', { fragment: true });
  assert.match(fragment, /^<svg /);
  assert.equal(qrsym.toString('x'), qrsym.toString(qrsym.encode('x')), 'utf8 is the default form');
});

test('PNG: the library\'s pixel rows, read back by zbar and pixel for pixel', () => {
  const cases = [
    ['black on white', 'png 1', { moduleSize: 3 }, 3],
    ['module size 7, dpi 300', 'png 2 at dpi', { moduleSize: 7, dpi: 300 }, 3],
    ['colours', 'png 3 colours', { foreground: '#203060', background: '#f0e0c0' }, 3],
    ['inverted', 'png 4 inverted', { invert: true, background: '#000000' }, 3],
    ['transparent background', 'png 5 alpha', { background: 'transparent', moduleSize: 4 }, 6],
    ['level H, 1,200 bytes', 'y'.repeat(1200), { level: 'H', moduleSize: 2 }, 3],
  ];
  for (const [name, data, style, colourType] of cases) {
    const png = qrsym.toPNG(data, style);
    assert.ok(png instanceof Uint8Array && Buffer.isBuffer(png), name + ': a Buffer');
    const read = readPng(png);
    assert.equal(read.type, colourType, name + ': colour type');
    const px = qrsym.toPixels(data, style);
    assert.equal(read.w, px.width, name + ': width');
    assert.equal(read.h, px.height, name + ': height');
    assert.equal(read.dpi, style.dpi || 0, name + ': dpi');
    assert.ok(Buffer.compare(Buffer.from(read.rgba), Buffer.from(px.data)) === 0, name + ': pixels');
    if (!style.invert && !style.background?.startsWith?.('trans')) assert.equal(zbar(png), data, name + ': zbar');
  }
  // Pixel rows against the modules: quiet zone 4, 3 pixels a module.
  const s = qrsym.encode('pixels');
  const px = qrsym.toPixels(s, { moduleSize: 3 });
  const bits = qrsym.toPixels(s, { moduleSize: 3 }, true);
  const stride = (bits.width + 7) >> 3;
  for (let y = 0; y < px.height; y++) {
    for (let x = 0; x < px.width; x++) {
      const dark = s.get(Math.floor(x / 3) - 4, Math.floor(y / 3) - 4);
      assert.equal(px.data[(y * px.width + x) * 4], dark ? 0 : 255, `pixel ${x},${y}`);
      assert.equal((bits.data[y * stride + (x >> 3)] >> (7 - (x & 7))) & 1, dark, `bit ${x},${y}`);
    }
  }
  const url = qrsym.toDataURL('data url');
  assert.ok(url.startsWith('data:image/png;base64,'));
  assert.equal(zbar(Buffer.from(url.slice(22), 'base64')), 'data url');
});

test('rectangles cover each dark module once', () => {
  for (const [name, data, options] of [['QR', 'rects', {}], ['Micro QR', '123', { kind: 'micro' }],
    ['rMQR', 'RMQR', { kind: 'rmqr' }]]) {
    const s = qrsym.encode(data, options);
    const cover = new Uint8Array(s.width * s.height);
    const r = qrsym.toRectangles(s);
    assert.ok(r instanceof Int32Array && r.length % 4 === 0, name);
    for (let k = 0; k < r.length; k += 4) {
      for (let y = r[k + 1]; y < r[k + 1] + r[k + 3]; y++) {
        for (let x = r[k]; x < r[k] + r[k + 2]; x++) cover[y * s.width + x]++;
      }
    }
    assert.deepEqual([...cover], [...s.modules], name + ': cover');
    assert.deepEqual([...qrsym.toRectangles(data, options)], [...r], name + ': from the text');
  }
});

test('style errors are QrsymErrors', () => {
  const cases = [
    ['module size 0', { moduleSize: 0 }, 'OPTION', 'moduleSize'],
    ['quiet zone 256', { quietZone: 256 }, 'OPTION', 'quietZone'],
    ['colour', { foreground: 'red' }, 'OPTION', 'style'],
    ['unit', { moduleLength: 1, unit: 'cm' }, 'OPTION', 'style'],
    ['a size no module size reaches', { sizeMM: 2000, dpi: 1200 }, 'OPTION', 'style'],
    ['text format', { format: 'png' }, 'OPTION', 'style'],
  ];
  for (const [name, style, code, field] of cases) {
    assert.throws(() => (name === 'text format' ? qrsym.toString('x', style) : qrsym.toPNG('x', style)), (e) => {
      assert.ok(e instanceof qrsym.QrsymError, name);
      assert.equal(e.code, code, name + ': ' + e.message);
      assert.equal(e.field, field, name);
      return true;
    }, name);
  }
  // Encode errors come through a drawing call too.
  assert.throws(() => qrsym.toSVG('x'.repeat(40), { kind: 'micro' }), (e) => e.code === 'TOO_LONG');
  assert.throws(() => qrsym.toCanvas({}, 'x'), (e) => e.code === 'ARGUMENT');
});
