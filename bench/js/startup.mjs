// Import to first symbol in a fresh Node process, the median of 15 runs (ms).
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const entry = fileURLToPath(new URL('../../js/dist/qrsym.mjs', import.meta.url));
const script = `const t0 = performance.now();
const { encode } = await import(${JSON.stringify(entry)});
encode('https://example.com/', { level: 'M' });
console.log(performance.now() - t0);`;
const runs = [];
for (let i = 0; i < 15; i++) {
  runs.push(Number(execFileSync(process.execPath, ['--input-type=module', '-e', script], { encoding: 'utf8' })));
}
runs.sort((a, b) => a - b);
console.log(`## Start-up: import to first symbol in Node ${process.version}: ${runs[7].toFixed(1)} ms ` +
  `(median of 15 processes; fastest ${runs[0].toFixed(1)} ms)`);
