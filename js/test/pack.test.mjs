// npm pack makes a tarball that installs offline into an empty project and
// works there from both entries; the type declarations check an example.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, readdirSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const pkg = fileURLToPath(new URL('..', import.meta.url));
const dir = mkdtempSync(join(tmpdir(), 'qrsym-pack-'));
after(() => rmSync(dir, { recursive: true, force: true }));
const run = (cmd, args, cwd) => execFileSync(cmd, args, { cwd, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });

test('the packed tarball installs offline and works from ESM, CommonJS and TypeScript', () => {
  run('npm', ['pack', '--pack-destination', dir, '--silent'], pkg);
  const tarball = readdirSync(dir).find((f) => /^qrsym-\d+\.\d+\.\d+\.tgz$/.test(f));
  assert.ok(tarball, 'npm pack made no qrsym-x.y.z.tgz');
  const listing = run('tar', ['tzf', join(dir, tarball)]).split('\n').filter(Boolean).sort();
  assert.deepEqual(listing, ['package/README.md', 'package/dist/qrsym.cjs', 'package/dist/qrsym.d.cts',
    'package/dist/qrsym.d.ts', 'package/dist/qrsym.mjs', 'package/dist/qrsym.wasm', 'package/package.json']);

  const app = join(dir, 'app');
  run('mkdir', ['-p', app]);
  writeFileSync(join(app, 'package.json'), '{ "name": "app", "private": true }\n');
  run('npm', ['install', '--offline', '--no-audit', '--no-fund', '--cache', join(dir, 'cache'), join('..', tarball)], app);
  writeFileSync(join(app, 'esm.mjs'), "import { encode, QrsymError } from 'qrsym';\n" +
    "const s = encode('packed', { level: 'Q' });\n" +
    "let code; try { encode('x', { kind: 'none' }); } catch (e) { code = e instanceof QrsymError && e.code; }\n" +
    "console.log(s.name, s.width, code);\n");
  writeFileSync(join(app, 'cjs.cjs'), "const { encode } = require('qrsym');\nconsole.log(encode('packed', { level: 'Q' }).name);\n");
  assert.equal(run('node', ['esm.mjs'], app).trim(), '1-Q 21 OPTION');
  assert.equal(run('node', ['cjs.cjs'], app).trim(), '1-Q');

  const tsc = join(pkg, 'test/node_modules/typescript/bin/tsc');
  assert.ok(existsSync(tsc), 'TypeScript missing: run npm ci in js/test');
  writeFileSync(join(app, 'example.mts'), [
    "import qrsym, { encode, sequence, toSVG, toString, QrsymError, type EncodeOptions, type QrSymbol } from 'qrsym';",
    "const options: EncodeOptions = { kind: 'micro', level: 'M', version: 'M3' };",
    'const s: QrSymbol = encode(new Uint8Array([1, 2, 3]), options);',
    'const n: number = s.width * s.height + s.get(0, 0) + s.modules.length;',
    "const parts: QrSymbol[] = sequence('abc', { version: 2, symbols: 2 });",
    "const text: string = toSVG(s, { moduleSize: 4, foreground: '#000' }) + toString('x', { format: 'ascii', level: 'H' });",
    "try { qrsym.encode('x'); } catch (e) { if (e instanceof QrsymError) console.log(e.code, e.field, e.details.capacity); }",
    'console.log(n, parts.length, text.length);',
    '',
  ].join('\n'));
  writeFileSync(join(app, 'wrong.mts'), "import { encode } from 'qrsym';\nencode('x', { level: 'X' });\n");
  const tsArgs = ['--noEmit', '--strict', '--module', 'nodenext', '--moduleResolution', 'nodenext', '--target', 'es2022',
    '--lib', 'es2022,dom'];
  run('node', [tsc, ...tsArgs, 'example.mts'], app);
  // The declarations are not so loose that a wrong level passes.
  assert.throws(() => run('node', [tsc, ...tsArgs, 'wrong.mts'], app),
    (e) => /Type '"X"' is not assignable/.test(e.stdout));
});
