// The benchmark's rows and the adapters of every encoder, shared by the Node
// and the Chromium runs. Each adapter takes (text, level) and returns the
// encoder's own result: its module matrix in JavaScript (table 1) or an SVG
// string (table 2). Payloads rotate over 64 variants a row, so that no
// encoder sees the same text twice in a row.

const rotate = 64;
function variants(make) {
  return Array.from({ length: rotate }, (_, i) => make(i));
}
function filler(i, n) {
  // Printable ASCII of every class (lower case forces byte mode).
  const alphabet = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;:-_/?!';
  let s = '';
  let x = (i + 1) * 2654435761;
  while (s.length < n) {
    x = (x * 1103515245 + 12345) >>> 0;
    s += alphabet[x % alphabet.length];
  }
  return s;
}

export const rows = [
  { name: 'short URL, M', level: 'M', payloads: variants((i) => 'https://example.com/p/' + (1000 + i)) },
  {
    name: '100 mixed characters, Q',
    level: 'Q',
    payloads: variants((i) => ('Order ' + (100000 + i) + ' for ACME-LTD ' + '0123456789'.repeat(3) + ' note: ' +
      filler(i, 100)).slice(0, 100)),
  },
  { name: '1,000 bytes, L', level: 'L', payloads: variants((i) => filler(i, 1000)) },
  { name: '2,900 bytes, L', level: 'L', payloads: variants((i) => filler(i, 2900)) },
];

const eccWords = { L: 'low', M: 'medium', Q: 'quartile', H: 'high' };

// libs: { qrsym, QRCode, encodeQR, qrcodeGenerator, leanQr, leanSvg, uqr, fastQr }
export function encoders(libs) {
  const { qrsym, QRCode, encodeQR, qrcodeGenerator, leanQr, leanSvg, uqr, fastQr } = libs;
  const modules = {
    qrsym: (t, l) => qrsym.encode(t, { level: l }).modules,
    qr: (t, l) => encodeQR(t, 'raw', { ecc: eccWords[l] }),
    qrcode: (t, l) => QRCode.create(t, { errorCorrectionLevel: l }).modules,
    'qrcode-generator': (t, l) => {
      const q = qrcodeGenerator(0, l);
      q.addData(t);
      q.make();
      return q;
    },
    'lean-qr': (t, l) => leanQr.generate(t, { minCorrectionLevel: leanQr.correction[l],
      maxCorrectionLevel: leanQr.correction[l] }),
    uqr: (t, l) => uqr.encode(t, { ecc: l }),
    fast_qr: (t) => {
      // Its binding takes no level and gives no symbol (an empty array) for
      // data its own level cannot hold.
      const m = fastQr.qr(t);
      if (m.length === 0) throw new Error('no symbol');
      return m;
    },
  };
  const svg = {
    qrsym: (t, l) => qrsym.toSVG(t, { level: l }),
    qr: (t, l) => encodeQR(t, 'svg', { ecc: eccWords[l] }),
    qrcode: (t, l) => {
      let out;
      QRCode.toString(t, { type: 'svg', errorCorrectionLevel: l }, (e, s) => {
        if (e) throw e;
        out = s;
      });
      return out;
    },
    'qrcode-generator': (t, l) => {
      const q = qrcodeGenerator(0, l);
      q.addData(t);
      q.make();
      return q.createSvgTag();
    },
    'lean-qr': (t, l) => leanSvg.toSvgSource(leanQr.generate(t, { minCorrectionLevel: leanQr.correction[l],
      maxCorrectionLevel: leanQr.correction[l] })),
    uqr: (t, l) => uqr.renderSVG(t, { ecc: l }),
    // qr_svg takes the options object over (and frees it).
    fast_qr: (t) => {
      const svg = fastQr.qr_svg(t, new fastQr.SvgOptions());
      if (svg.length === 0) throw new Error('no symbol');
      return svg;
    },
  };
  return { modules, svg };
}

// Calls a symbol that take about `ms` milliseconds (at least 3), after a
// warm-up in which the engine compiles the encoder's code.
function calibrate(fn, row, now, ms) {
  const p = row.payloads;
  const w0 = now();
  for (let i = 0; i < p.length && (i < 8 || now() - w0 < ms / 2); i++) fn(p[i], row.level);
  for (let n = 1; ; n *= 2) {
    const t0 = now();
    for (let i = 0; i < n; i++) fn(p[i % p.length], row.level);
    const t = now() - t0;
    if (t > ms / 10) return Math.max(3, Math.round((ms * n) / t));
  }
}

// µs a symbol of one encoder on a row: the median of `rounds` timed runs.
export function time(fn, row, now, ms = 150, rounds = 5) {
  const n = calibrate(fn, row, now, ms);
  const runs = [];
  for (let r = 0; r < rounds; r++) {
    const t0 = now();
    for (let i = 0; i < n; i++) fn(row.payloads[(r * n + i) % row.payloads.length], row.level);
    runs.push(((now() - t0) * 1000) / n);
  }
  runs.sort((x, y) => x - y);
  return runs[rounds >> 1];
}

// Both tables: { modules: [{ row, results: { name: µs } }], svg: [...] }.
// Within a row the encoders take turns, `rounds` timed runs each, and each
// keeps its median: a change of load on the machine hits them alike.
export function runAll(libs, now, log, ms = 150, rounds = 7) {
  const enc = encoders(libs);
  const out = {};
  for (const table of ['modules', 'svg']) {
    out[table] = [];
    for (const row of rows) {
      const results = {};
      const live = [];
      for (const [name, fn] of Object.entries(enc[table])) {
        try {
          live.push({ name, fn, n: calibrate(fn, row, now, ms), runs: [] });
        } catch (e) {
          results[name] = 'failed: ' + e.message;
        }
      }
      let sink = 0;
      for (let r = 0; r < rounds; r++) {
        for (const e of live) {
          const p = row.payloads;
          const t0 = now();
          for (let i = 0; i < e.n; i++) sink += e.fn(p[(r * e.n + i) % p.length], row.level) ? 1 : 0;
          e.runs.push(((now() - t0) * 1000) / e.n);
        }
      }
      if (sink < 0) throw new Error('unreachable');
      for (const e of live) {
        e.runs.sort((x, y) => x - y);
        results[e.name] = e.runs[rounds >> 1];
      }
      for (const name of Object.keys(enc[table])) {
        if (log) log(table + ' | ' + row.name + ' | ' + name + ' | ' + results[name]);
      }
      out[table].push({ row: row.name, results: Object.fromEntries(Object.keys(enc[table]).map((k) => [k, results[k]])) });
    }
  }
  return out;
}

// Markdown: µs per symbol, and the fastest peer over qrsym.
export function format(title, table) {
  const names = Object.keys(table[0].results);
  const lines = ['### ' + title, '', '| row | ' + names.join(' | ') + ' | fastest peer / qrsym |',
    '|---|' + names.map(() => '---:').join('|') + '|---:|'];
  for (const { row, results } of table) {
    const peers = names.filter((n) => n !== 'qrsym' && typeof results[n] === 'number');
    const best = Math.min(...peers.map((n) => results[n]));
    const bestName = peers.find((n) => results[n] === best);
    lines.push('| ' + row + ' | ' + names.map((n) => typeof results[n] === 'number' ? results[n].toFixed(1)
      : results[n]).join(' | ') + ' | ' + (best / results.qrsym).toFixed(2) + '× (' + bestName + ') |');
  }
  return lines.join('\n');
}
