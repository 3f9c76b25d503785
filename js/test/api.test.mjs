// The package's JavaScript surface: the symbol object, options by name,
// errors as QrsymError with the library's details, both entries.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import * as qrsym from '../dist/qrsym.mjs';

const require = createRequire(import.meta.url);

test('a symbol carries what was chosen and reads by module', () => {
  const s = qrsym.encode('HELLO 12345678', { level: 'Q' });
  assert.equal(s.kind, 'qr');
  assert.equal(s.version, 1);
  assert.equal(s.level, 'Q');
  assert.equal(s.name, '1-Q');
  assert.ok(s.mask >= 0 && s.mask <= 7);
  assert.equal(s.width, 21);
  assert.equal(s.height, 21);
  assert.ok(s.modules instanceof Uint8Array);
  assert.equal(s.modules.length, 21 * 21);
  // Finder pattern corner, its separator, and outside the symbol.
  assert.equal(s.get(0, 0), 1);
  assert.equal(s.get(7, 0), 0);
  assert.equal(s.get(-1, 0), 0);
  assert.equal(s.get(21, 0), 0);
  assert.equal(s.get(3, 20), 1);
  // Optimal segmentation splits letters from digits.
  assert.deepEqual(s.segments, [{ mode: 'alphanumeric', count: 6 }, { mode: 'numeric', count: 8 }]);
  const r = qrsym.encode('rmqr', { kind: 'rmqr', level: 'M' });
  assert.equal(r.level, 'M');
  assert.ok(r.width > r.height);
  assert.match(r.name, /^R\d+x\d+-M$/);
  assert.equal(qrsym.encode('1', { kind: 'micro' }).name, 'M1-L');
});

test('without a level the level is raised as far as the symbol allows; a level given is exact', () => {
  for (const [name, options, level] of [
    ['no level', {}, 'Q'],
    ['level L', { level: 'L' }, 'L'],
    ['level L with boost', { level: 'L', boost: true }, 'Q'],
  ]) {
    const s = qrsym.encode('example.com', options);
    assert.equal(s.level, level, name);
    assert.equal(s.version, 1, name);
  }
});

test('strings are UTF-8 under automatic ECI; bytes are taken as they are', () => {
  const s = qrsym.encode('€');
  assert.deepEqual(s.segments, [{ mode: 'eci', count: 26 }, { mode: 'byte', count: 3 }]);
  const b = qrsym.encode(Uint8Array.from([0xe2, 0x82, 0xac]));
  assert.deepEqual(Buffer.from(b.modules), Buffer.from(s.modules));
  assert.deepEqual(qrsym.encode('€', { eci: 'none' }).segments, [{ mode: 'byte', count: 3 }]);
  // Empty data and a lone surrogate (written as U+FFFD) still encode.
  assert.equal(qrsym.encode('').version, 1);
  assert.equal(qrsym.encode('\ud800').segments[1].count, 3);
  // Other views of bytes.
  const buf = new ArrayBuffer(4);
  new Uint8Array(buf).set([65, 66, 67, 68]);
  assert.deepEqual(qrsym.encode(buf).segments, qrsym.encode('ABCD').segments);
  assert.deepEqual(qrsym.encode(new DataView(buf, 1, 2)).segments, qrsym.encode('BC').segments);
});

test('options out of range are QrsymErrors naming the field', () => {
  const cases = [
    ['level', { level: 'X' }, 'OPTION', 'level'],
    ['kind', { kind: 'aztec' }, 'OPTION', 'kind'],
    ['version 41', { version: 41 }, 'OPTION', 'version'],
    ['micro version M5', { kind: 'micro', version: 'M5' }, 'OPTION', 'version'],
    ['rmqr size', { kind: 'rmqr', version: 'R8x43' }, 'OPTION', 'version'],
    ['mask 8', { mask: 8 }, 'OPTION', 'mask'],
    ['mode', { mode: 'binary' }, 'OPTION', 'mode'],
    ['eci', { eci: 1e6 }, 'OPTION', 'eci'],
    ['unknown option', { levle: 'H' }, 'OPTION', 'levle'],
    ['rmqr has no L', { kind: 'rmqr', level: 'L' }, 'UNSUPPORTED', 'level'],
    ['micro mask 4', { kind: 'micro', mask: 4 }, 'OPTION', 'mask'],
    ['micro has no ECI', { kind: 'micro', eci: 3 }, 'UNSUPPORTED', 'eci'],
    ['structured append 3 of 2', { structuredAppend: { index: 3, total: 2 } }, 'OPTION', 'structuredAppend'],
    ['rmqr height 8', { kind: 'rmqr', rmqrHeight: 8 }, 'OPTION', 'rmqrSize'],
  ];
  for (const [name, options, code, field] of cases) {
    assert.throws(() => qrsym.encode('123', options), (e) => {
      assert.ok(e instanceof qrsym.QrsymError && e instanceof Error, name + ': a QrsymError');
      assert.equal(e.code, code, name + ': code (' + e.message + ')');
      assert.equal(e.field, field, name + ': field');
      assert.match(e.message, /^qrsym: ./, name + ': message');
      return true;
    }, name);
  }
});

test('too long: what fits, in the unit of the mode', () => {
  const cases = [
    ['bytes at H', 'x'.repeat(1300), { level: 'H' }, { kind: 'qr', level: 'H', version: 40, given: 1300, capacity: 1273 }],
    ['fixed version 1 digits', '1'.repeat(42), { version: 1, mode: 'numeric' },
      { version: 1, mode: 'numeric', given: 42, capacity: 41 }],
    ['micro', '1'.repeat(36), { kind: 'micro' }, { kind: 'micro', version: 4, given: 36, capacity: 35 }],
    ['above the data limit', new Uint8Array(7101), {}, { reason: 'dataLimit' }],
  ];
  for (const [name, data, options, expected] of cases) {
    assert.throws(() => qrsym.encode(data, options), (e) => {
      assert.equal(e.code, 'TOO_LONG', name);
      assert.equal(e.field, 'data', name);
      for (const [k, v] of Object.entries(expected)) assert.equal(e.details[k], v, name + ': details.' + k);
      return true;
    }, name);
  }
  assert.throws(() => qrsym.encode('x'.repeat(1300), { level: 'H' }), /at most 1273 fit/);
});

test('a mode that cannot carry the data says where', () => {
  assert.throws(() => qrsym.encode('12a4', { mode: 'numeric' }), (e) => {
    assert.equal(e.code, 'MODE_DATA');
    assert.equal(e.details.offset, 2);
    assert.equal(e.details.value, 0x61);
    assert.equal(e.details.reason, 'notNumeric');
    assert.match(e.message, /byte 3 \(0x61\)/);
    return true;
  });
  assert.throws(() => qrsym.encode(Uint8Array.from([0x93, 0x5f, 0x82]), { mode: 'kanji', eci: 'none' }),
    (e) => e.code === 'MODE_DATA' && e.details.reason === 'halfKanji');
});

test('sequence(): Structured Append over several symbols', () => {
  const text = 'A sequence of QR Code symbols that readers join. '.repeat(8);
  const seq = qrsym.sequence(text, { version: 4, level: 'M' });
  assert.ok(seq.length > 1);
  for (const s of seq) {
    assert.equal(s.version, 4);
    assert.equal(s.segments.length > 0, true);
  }
  // Without options: the defaults, as with an empty object.
  const short = 'short sequence text '.repeat(4);
  assert.deepEqual(qrsym.sequence(short).map((s) => s.name), qrsym.sequence(short, {}).map((s) => s.name));
  const four = qrsym.sequence(text, { symbols: 4 });
  assert.equal(four.length, 4);
  assert.ok(four.every((s) => s.version === four[0].version));
  assert.throws(() => qrsym.sequence('x'.repeat(7000), { version: 1 }),
    (e) => e.code === 'TOO_LONG' && e.details.reason === 'sequenceLimit');
  assert.throws(() => qrsym.sequence('ab', { symbols: 5 }), (e) => e.code === 'ARGUMENT' && e.details.reason === 'splitShort');
  assert.throws(() => qrsym.sequence('ab', { symbols: 17 }), (e) => e.code === 'OPTION' && e.field === 'symbols');
  assert.throws(() => qrsym.sequence('ab', { kind: 'micro', version: 2 }), (e) => e.code === 'UNSUPPORTED');
  assert.throws(() => qrsym.encode('ab', { symbols: 2 }), (e) => e.field === 'symbols');
});

test('the CommonJS entry is the same package, ready on require', () => {
  const cjs = require('../dist/qrsym.cjs');
  const a = cjs.encode('same in both', { level: 'H' });
  const b = qrsym.encode('same in both', { level: 'H' });
  assert.deepEqual(Buffer.from(a.modules), Buffer.from(b.modules));
  assert.equal(cjs.version, qrsym.version);
  assert.match(qrsym.version, /^\d+\.\d+\.\d+$/);
  assert.ok(cjs.ready instanceof Promise);
  assert.throws(() => cjs.encode('x', { level: 'Z' }), cjs.QrsymError);
});

test('symbols keep their own modules while later symbols are made', () => {
  const first = qrsym.encode('first symbol', { level: 'M' });
  const kept = Uint8Array.from(first.modules);
  // Enough symbols to fill several shared blocks, sizes mixed.
  for (let i = 0; i < 400; i++) qrsym.encode('x'.repeat(1 + (i % 90) * 10), { level: 'L' });
  assert.deepEqual(first.modules, kept);
  assert.equal(first.modules.length, first.width * first.height);
  const big = qrsym.encode('y'.repeat(2000));
  assert.equal(big.modules.length, big.width * big.height);
});

test('wrong argument types are refused, not encoded as something else', () => {
  assert.throws(() => qrsym.encode(12345), (e) => e.code === 'ARGUMENT' && e.field === 'data');
  assert.throws(() => qrsym.encode(null), (e) => e.code === 'ARGUMENT');
  assert.throws(() => qrsym.encode('x', 'H'), (e) => e.code === 'ARGUMENT');
});

test('gs1: GS1 element data, checked, with FNC1 in first position (never encoded as text)', () => {
  const symbol = qrsym.encode('[01]09501101020917[17]260508', { gs1: true });
  // FNC1 in first position, no brackets in the data.
  assert.ok(symbol.segments.every((s) => s.mode !== 'byte'), JSON.stringify(symbol.segments));
  assert.throws(() => qrsym.encode('[01]09501101020918', { gs1: true }), (e) => e.code === 'GS1' && e.field === 'gs1');
  assert.ok(qrsym.encode('[01]09501101020918', { gs1: true, gs1Check: false }).version >= 1);
});

// Kanji mode's characters come from the platform's Shift JIS decoder; a
// runtime without one still encodes, the text in byte mode.
test('without a Shift JIS decoder, UTF-8 text stays in byte mode', async () => {
  const { execFileSync } = await import('node:child_process');
  const entry = new URL('../dist/qrsym.mjs', import.meta.url).href;
  const script = `const Decoder = globalThis.TextDecoder;
globalThis.TextDecoder = class extends Decoder {
  constructor(label, options) { if (label === 'shift_jis') throw new RangeError('no decoder'); super(label, options); }
};
const q = await import(${JSON.stringify(entry)});
console.log(JSON.stringify(q.encode('漢字かな').segments));`;
  const out = execFileSync(process.execPath, ['--input-type=module', '-e', script], { encoding: 'utf8' });
  assert.deepEqual(JSON.parse(out), [{ mode: 'eci', count: 26 }, { mode: 'byte', count: 12 }]);
  assert.deepEqual(qrsym.encode('漢字かな').segments, [{ mode: 'kanji', count: 4 }]);
});

// The logo budget: the area the symbol keeps light, the symbol it makes the
// library choose, and what it refuses.
test('logo areas: reserved in encode and drawing, refused where none is safe', () => {
  const plain = qrsym.encode('https://example.com/');
  assert.equal(plain.logo, null);
  const s = qrsym.encode('https://example.com/', { logoSize: 20 });
  assert.ok(s.version > plain.version, s.name);
  const { x, y, width, height, border } = s.logo;
  assert.ok(width >= 0.2 * s.width && width % 2 === 1 && width === height, JSON.stringify(s.logo));
  // The box and its border are light, and the largest safe area holds it.
  for (let r = y - border; r < y + height + border; r++) {
    for (let c = x - border; c < x + width + border; c++) assert.equal(s.get(c, r), 0, c + ',' + r);
  }
  assert.ok(qrsym.logoArea(s).width >= width);
  assert.equal(qrsym.encode('https://example.com/', { logoSize: width, logoUnit: 'modules' }).logo.width, width);
  // A circle, a rectangle and the margin.
  const circle = qrsym.logoArea(s, { shape: 'circle' });
  assert.equal(circle.shape, 'circle');
  assert.ok(circle.width >= width);
  const wide = qrsym.logoArea(s, { aspect: 3 });
  assert.ok(wide.shape === 'rectangle' && wide.width > wide.height, JSON.stringify(wide));
  assert.ok(qrsym.logoArea(s, { margin: 0 }).width > qrsym.logoArea(s, { margin: 100 }).width);
  assert.equal(qrsym.logoArea(qrsym.encode('x', { version: 1, level: 'L' }), { margin: 100 }).width, 0);
  // Drawing from data reserves the same area as drawing the symbol.
  assert.equal(qrsym.toSVG('https://example.com/', { logoSize: 20 }), qrsym.toSVG(s));
  assert.throws(() => qrsym.encode('hello', { logoSize: 60, version: 3, level: 'L' }), (e) =>
    e instanceof qrsym.QrsymError && e.code === 'LOGO' && e.field === 'logo' && e.details.version === 3 &&
    e.details.given === 19 && e.details.capacity < 19);
  for (const [call, code, field] of [
    [() => qrsym.encode('1', { kind: 'micro', logoSize: 20 }), 'UNSUPPORTED', 'logo'],
    [() => qrsym.logoArea(qrsym.encode('1', { kind: 'micro' })), 'UNSUPPORTED', 'kind'],
    [() => qrsym.encode('1', { logoSize: 0 }), 'OPTION', 'logoSize'],
    [() => qrsym.sequence('abc'.repeat(50), { logoSize: 20, version: 5 }), 'OPTION', 'logoSize'],
    [() => qrsym.encode('1', { logoSize: 101 }), 'OPTION', 'logoSize'],
    [() => qrsym.encode('1', { logoSize: 9, logoUnit: 'mm' }), 'OPTION', 'logoUnit'],
    [() => qrsym.encode('1', { logoSize: 9, logo: { margin: 101 } }), 'OPTION', 'logo.margin'],
    [() => qrsym.logoArea(s, { shape: 'star' }), 'OPTION', 'request'],
    [() => qrsym.logoArea(s, { aspect: 0 }), 'OPTION', 'request'],
    [() => qrsym.logoArea(s, { border: 9 }), 'OPTION', 'request.border'],
    [() => qrsym.logoArea('https://example.com/'), 'ARGUMENT', 'none'],
  ]) {
    assert.throws(call, (e) => e instanceof qrsym.QrsymError && e.code === code && e.field === field, code + ' ' + field);
  }
  // rMQR has logo areas too.
  const r = qrsym.encode('1', { kind: 'rmqr', version: 'R17x139', level: 'H' });
  const ra = qrsym.logoArea(r);
  assert.ok(ra.width > 0 && ra.x + ra.width / 2 === r.width / 2 && ra.y + ra.height / 2 === r.height / 2, JSON.stringify(ra));
});
