// The package makes the native library's symbols: each request of the table
// goes through encode() and through the qrsym program (built from the same
// sources), and the modules must be identical.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as qrsym from '../dist/qrsym.mjs';

const program = process.env.QRSYM_PROGRAM ||
  fileURLToPath(new URL('../../build/bin/qrsym', import.meta.url));

const sjis = Uint8Array.from([0x93, 0x5f, 0x82, 0xcc, 0x8a, 0xbf]); // three Kanji in Shift JIS
const bytes = Uint8Array.from({ length: 300 }, (_, i) => (i * 37 + 11) & 0xff);
const mixed = 'Order 12345678901234 ships to ACME LTD, 1 MAIN ST; ref ' + 'X'.repeat(20) + ' ' + '9'.repeat(30);

// name, data, encode options, the program's options for the same request.
const rows = [
  ['url at M', 'https://example.com/path?q=1', { level: 'M' }, ['-l', 'M']],
  ['mixed at Q', mixed, { level: 'Q' }, ['-l', 'Q']],
  ['digits at H', '0123456789'.repeat(40), { level: 'H' }, ['-l', 'H']],
  ['bytes at L', bytes, {}, []],
  ['UTF-8 with automatic ECI', 'grüße, Ünïcödé — ✓', {}, []],
  ['UTF-8 without ECI', 'grüße', { eci: 'none' }, ['--eci', 'none']],
  ['ECI 4 given', 'abc', { eci: 4 }, ['--eci', '4']],
  ['classic segmentation', mixed, { segmentation: 'classic' }, ['--segmentation', 'classic']],
  ['fixed version 10, mask 5', 'HELLO', { version: 10, mask: 5 }, ['-v', '10', '--fixed-version', '--mask', '5']],
  ['minimum version 7', 'HELLO', { minVersion: 7, level: 'H' }, ['-v', '7', '-l', 'H']],
  ['byte mode', 'HELLO123', { mode: 'byte' }, ['--mode', 'byte']],
  ['kanji mode', sjis, { mode: 'kanji', eci: 'none' }, ['--mode', 'kanji', '--eci', 'none']],
  ['alphanumeric mode', 'HELLO WORLD', { mode: 'alphanumeric' }, ['--mode', 'alphanumeric']],
  ['FNC1 first', '01095011010209171719050810ABCD1234', { fnc1: 'first' }, ['--fnc1', 'first']],
  ['FNC1 second', 'AB12', { fnc1: 'second', appIndicator: 37 }, ['--fnc1', 'second', '--app-indicator', '37']],
  ['structured append 2 of 3', 'part two', { structuredAppend: { index: 2, total: 3, parity: 77 } },
    ['--structured-append', '2/3', '--sa-parity', '77']],
  ['tilde escapes', 'A~d065~e000026~d195~d169', { tilde: true }, ['--tilde']],
  ['micro automatic', '12345', { kind: 'micro' }, ['-M']],
  ['micro M4 at Q', 'MICRO QR', { kind: 'micro', version: 'M4', level: 'Q' }, ['-M', '-v', 'M4', '-l', 'Q']],
  ['micro mask 2', 'abc', { kind: 'micro', mask: 2 }, ['-M', '--mask', '2']],
  ['micro kanji', sjis, { kind: 'micro', eci: 'none' }, ['-M', '--eci', 'none']],
  ['rmqr automatic', 'https://example.com', { kind: 'rmqr' }, ['-R']],
  ['rmqr H, height 13', 'RMQR 123', { kind: 'rmqr', level: 'H', rmqrHeight: 13 }, ['-R', '-l', 'H', '--rmqr-height', '13']],
  ['rmqr R7x139', '0123456789', { kind: 'rmqr', version: 'R7x139' }, ['-R', '-v', 'R7x139']],
  ['rmqr UTF-8', 'π ≈ 3.14159', { kind: 'rmqr' }, ['-R']],
  ['2900 bytes', 'q'.repeat(2900), { level: 'L' }, []],
];

// The program's "-t ascii -m 0" text: "##" a dark module; symbols of a
// sequence follow one another, each as many lines as it is wide (QR Code).
function programSymbols(data, args, square) {
  const dir = mkdtempSync(join(tmpdir(), 'qrsym-native-'));
  try {
    const file = join(dir, 'data');
    writeFileSync(file, data);
    const text = execFileSync(program, ['-t', 'ascii', '-m', '0', '-r', file, ...args], { encoding: 'utf8' });
    const lines = text.split('\n').filter((l) => l.length > 0);
    const width = lines[0].length / 2;
    const height = square ? width : lines.length;
    const out = [];
    for (let at = 0; at < lines.length; at += height) {
      const modules = new Uint8Array(width * height);
      for (let y = 0; y < height; y++) {
        for (let x = 0; x < width; x++) modules[y * width + x] = lines[at + y][2 * x] === '#' ? 1 : 0;
      }
      out.push({ width, height, modules });
    }
    return out;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

function same(name, js, native) {
  assert.equal(js.width, native.width, name + ': width');
  assert.equal(js.height, native.height, name + ': height');
  assert.ok(Buffer.compare(Buffer.from(js.modules), Buffer.from(native.modules)) === 0, name + ': modules differ');
}

test('the native program is built', () => {
  assert.ok(existsSync(program), 'qrsym program missing at ' + program + ' (build the library first, or set QRSYM_PROGRAM)');
});

test('encode() gives the native symbols', () => {
  for (const [name, data, options, args] of rows) {
    const js = qrsym.encode(data, options);
    const [native] = programSymbols(typeof data === 'string' ? Buffer.from(data) : data, args, options.kind !== 'rmqr');
    same(name, js, native);
  }
});

// GS1 element data: once the library reads it (before, encode refuses the
// option with NOT_BUILT, which api.test.mjs checks).
test('gs1 gives the native GS1 symbols', () => {
  for (const [name, data, options, args] of [
    ['GS1 QR', '[01]09501101020917[17]260508[10]ABC123', { gs1: true }, ['--gs1']],
    ['GS1 rMQR', '[01]09501101020917[3103]000123', { gs1: true, kind: 'rmqr' }, ['--gs1', '-R']],
  ]) {
    const [native] = programSymbols(Buffer.from(data), args, options.kind !== 'rmqr');
    same(name, qrsym.encode(data, options), native);
  }
});

// UTF-8 text goes into Kanji mode when every character has a Kanji code:
// the characters of the Kanji ranges (as the platform's Shift JIS decoder
// reads them, without the NEC row and the two codes that the library does
// not carry, in pieces that fill a version 40-L symbol), and the characters
// where Shift JIS tables differ, each beside a Kanji character.
test('UTF-8 Kanji text gives the native symbols', () => {
  const differing = new Set([0x815f, 0x8160, 0x8161, 0x817c, 0x8191, 0x8192, 0x81ca]);
  const decoder = new TextDecoder('shift_jis');
  let all = '';
  for (const lead of [...Array(31).keys()].map((i) => 0x81 + i).concat([...Array(11).keys()].map((i) => 0xe0 + i))) {
    if (lead === 0x87) continue;
    for (let trail = 0x40; trail <= 0xfc; trail++) {
      if (trail === 0x7f || differing.has(lead << 8 | trail)) continue;
      const c = decoder.decode(Uint8Array.from([lead, trail]));
      if (c.length === 1 && c !== '\ufffd') all += c;
    }
  }
  assert.ok(all.length > 6800, 'Kanji characters decoded: ' + all.length);
  const pieces = [];
  for (let at = 0; at < all.length; at += 1800) pieces.push(all.slice(at, at + 1800));
  for (const c of '\u301c\u2016\u00a2\u00a3\u00ac\uff5e\u2225\uffe0\uffe1\uffe2\uff3c\u2212\\~') pieces.push('\u6f22' + c);
  pieces.forEach((text, k) => {
    const js = qrsym.encode(text, { level: 'L' });
    const [native] = programSymbols(Buffer.from(text), ['-l', 'L'], true);
    same('Kanji piece ' + k, js, native);
  });
});

test('sequence() gives the native sequences', () => {
  const text = 'Structured Append joins the pieces: '.repeat(12);
  for (const [name, options, args] of [
    ['version 3', { version: 3, level: 'M' }, ['-S', '-v', '3', '-l', 'M']],
    ['five symbols', { symbols: 5 }, ['-S', '--symbols', '5']],
    ['UTF-8 under ECI', { version: 2 }, ['-S', '-v', '2']],
  ]) {
    const data = name.startsWith('UTF-8') ? 'Ünïcödé ✓ '.repeat(12) : text;
    const js = qrsym.sequence(data, options);
    const native = programSymbols(Buffer.from(data), args, true);
    assert.equal(js.length, native.length, name + ': symbol count');
    js.forEach((s, k) => same(name + ' #' + (k + 1), s, native[k]));
  }
});

// The program's --budget=json report for data and its options: the symbol's
// version and level and the logo area (the reserved one with --logo-size,
// else the largest safe).
function programBudget(data, args) {
  const dir = mkdtempSync(join(tmpdir(), 'qrsym-budget-'));
  try {
    const file = join(dir, 'data');
    writeFileSync(file, data);
    return JSON.parse(execFileSync(program, ['--budget=json', '-t', 'svg', '-o', join(dir, 'out.svg'), '-r', file, ...args],
      { encoding: 'utf8' }));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

function sameArea(name, area, report) {
  const { shape, x, y, width, height, border } = report.logo;
  assert.deepEqual({ shape: area.shape === 'circle' ? 'circle' : 'rectangle', x: area.x, y: area.y, width: area.width,
    height: area.height, border: area.border }, { shape, x, y, width, height, border }, name);
}

// logoArea() and the logoSize option are the library's logo budget, as the
// program reports it: the largest safe area at a margin, and the symbol
// chosen for a reserved area with its modules cleared.
test('logoArea() and logoSize give the native logo areas and symbols', () => {
  for (const [name, data, options, margin, args] of [
    ['url, boosted level', 'https://example.com/', {}, undefined, []],
    ['url at L, no margin', 'https://example.com/', { level: 'L' }, 0, ['-l', 'L', '--ec-reserve', '0']],
    ['text at H, margin 50', 'logo budget '.repeat(20), { level: 'H' }, 50, ['-l', 'H', '--ec-reserve', '50']],
    ['version 40 at M', 'x', { version: 40, level: 'M' }, undefined, ['-v', '40', '--fixed-version', '-l', 'M']],
    ['version 1 at L', '1', { level: 'L' }, undefined, ['-l', 'L']],
  ]) {
    const symbol = qrsym.encode(data, options);
    const report = programBudget(Buffer.from(data), args);
    assert.equal(symbol.version + '-' + symbol.level, report.version + '-' + report.level, name);
    const area = qrsym.logoArea(symbol, margin === undefined ? undefined : { margin });
    sameArea(name, area, report);
    assert.equal(area.share, area.width / symbol.width, name + ': share');
  }
  for (const [name, data, options, args] of [
    ['20 % of an url', 'https://example.com/', { logoSize: 20 }, ['--logo-size', '20%']],
    ['35 % at Q, margin 10', 'reserved area', { logoSize: 35, level: 'Q', logo: { margin: 10 } },
      ['--logo-size', '35%', '-l', 'Q', '--ec-reserve', '10']],
  ]) {
    const symbol = qrsym.encode(data, options);
    const report = programBudget(Buffer.from(data), args);
    assert.ok(report.logo.reserved && report.safe, name);
    assert.equal(symbol.version + '-' + symbol.level, report.version + '-' + report.level, name);
    sameArea(name, symbol.logo, report);
    const [native] = programSymbols(Buffer.from(data), args, true);
    same(name, symbol, native);
  }
});
