// The benchmark in Node: node bench/js/node.mjs [ms per timed run]
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import * as qrsym from '../../js/dist/qrsym.mjs';
import encodeQR from 'qr';
import qrcodeGenerator from 'qrcode-generator';
import * as leanQr from 'lean-qr';
import * as leanSvg from 'lean-qr/extras/svg';
import * as uqr from 'uqr';
import * as fastQr from './node_modules/fast_qr/fast_qr.js';
import { runAll, format } from './cases.mjs';

const require = createRequire(import.meta.url);
const QRCode = require('qrcode');
fastQr.initSync(readFileSync(new URL('./node_modules/fast_qr/fast_qr_bg.wasm', import.meta.url)));

const ms = Number(process.argv[2] || 150);
const out = runAll({ qrsym, QRCode, encodeQR, qrcodeGenerator, leanQr, leanSvg, uqr, fastQr },
  () => performance.now(), process.env.QRSYM_BENCH_VERBOSE ? console.error : null, ms);
console.log('## Node ' + process.version + ': µs a symbol (lower is better)\n');
console.log(format('Modules into JavaScript', out.modules) + '\n');
console.log(format('SVG string', out.svg) + '\n');
