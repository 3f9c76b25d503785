// The package frees the WebAssembly heap itself: a long run of calls of every
// kind (symbols, sequences, failures, drawings) leaves the wasm memory at its
// size and the JavaScript heap within noise. QRSYM_JS_CALLS sets the count
// (default one million).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import v8 from 'node:v8';
import vm from 'node:vm';
import qrsym from '../dist/qrsym.mjs';

v8.setFlagsFromString('--expose-gc');
const gc = vm.runInNewContext('gc');
const calls = Number(process.env.QRSYM_JS_CALLS || 1000000);

function heapUsed() {
  for (let k = 0; k < 3; k++) gc();
  return process.memoryUsage().heapUsed;
}

test(`${calls} calls leave the wasm memory and the JS heap as they were`, () => {
  const drawing = (() => {
    try {
      qrsym.toSVG('x');
      return true;
    } catch (e) {
      if (e.code !== 'NOT_BUILT') throw e;
      return false;
    }
  })();
  const long = 'L'.repeat(2900);
  // The long requests (a sequence, a failure with its search for what fits,
  // the largest symbol) come once in 1024 calls, the rest are everyday sizes.
  const step = (i) => {
    switch (i & 1023) {
      case 0:
        qrsym.sequence(long.slice(0, 600), { version: 5 });
        break;
      case 1:
        assert.throws(() => qrsym.encode(long, { level: 'H' }), qrsym.QrsymError);
        break;
      case 2:
        qrsym.encode(long);
        break;
      case 3:
        if (drawing) qrsym.toSVG('svg ' + i);
        else qrsym.encode('é ' + i, { kind: 'rmqr' });
        break;
      case 4:
        if (drawing) qrsym.toPNG(qrsym.encode('png ' + i, { kind: 'micro' }));
        else qrsym.encode(String(i), { kind: 'micro' });
        break;
      default:
        if (i & 1) qrsym.encode('https://example.com/item/' + i, { level: 'M' });
        else qrsym.encode(String(i), { kind: 'micro' });
    }
  };
  // Warm-up: the data buffer reaches its size, the engine its code.
  for (let i = 0; i < 20000; i++) step(i);
  const wasmBefore = qrsym.heapBytes();
  const jsBefore = heapUsed();
  for (let i = 0; i < calls; i++) step(i);
  const wasmAfter = qrsym.heapBytes();
  const jsAfter = heapUsed();
  assert.equal(wasmAfter, wasmBefore, 'wasm memory grew');
  assert.ok(jsAfter - jsBefore < 4 << 20, `JS heap grew by ${jsAfter - jsBefore} bytes`);
});
