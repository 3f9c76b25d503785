// Times package builds side by side: node variants.mjs NAME=DIST ...
import { readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { rows, time } from './cases.mjs';

const builds = [];
for (const arg of process.argv.slice(2)) {
  const [name, dist] = arg.split('=');
  const wasm = readFileSync(dist + '/qrsym.wasm');
  const glue = readFileSync(dist + '/qrsym.mjs');
  builds.push({ name, q: await import(dist + '/qrsym.mjs'), wasm: wasm.length,
    gzip: gzipSync(wasm, { level: 9 }).length + gzipSync(glue, { level: 9 }).length, us: {} });
}
// Three passes, every build in each, the best of the three kept: load on the
// machine then hits every build alike.
for (let pass = 0; pass < 3; pass++) {
  for (const row of rows) {
    for (const b of builds) {
      const t = time((text, level) => b.q.encode(text, { level }).modules, row, () => performance.now(), 60, 3);
      b.us[row.name] = Math.min(b.us[row.name] ?? Infinity, t);
    }
  }
}
console.log('| build | wasm bytes | wasm + glue gzip | ' + rows.map((r) => r.name + ' µs').join(' | ') + ' |');
console.log('|---|---:|---:|' + rows.map(() => '---:').join('|') + '|');
for (const b of builds) {
  console.log(`| ${b.name} | ${b.wasm} | ${b.gzip} | ` + rows.map((r) => b.us[r.name].toFixed(1)).join(' | ') + ' |');
}
