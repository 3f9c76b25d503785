// The module's own snprintf (js/src/format.cpp) writes what the C library's
// does: built natively beside a check program (format_check.cpp) that
// compares the two on many numbers and every conversion the library uses.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

test('the module\'s snprintf matches the C library\'s', () => {
  const dir = mkdtempSync(join(tmpdir(), 'qrsym-format-'));
  try {
    const src = (f) => fileURLToPath(new URL(f, import.meta.url));
    const program = join(dir, 'format_check');
    execFileSync(process.env.CXX || 'c++', ['-O2', '-std=c++17', '-Dsnprintf=qrsymjs_snprintf',
      '-Dvsnprintf=qrsymjs_vsnprintf', '-c', src('../src/format.cpp'), '-o', join(dir, 'format.o')]);
    execFileSync(process.env.CXX || 'c++', ['-O2', '-std=c++17', src('format_check.cpp'), join(dir, 'format.o'),
      '-o', program]);
    let out;
    try {
      out = execFileSync(program, { encoding: 'utf8' });
    } catch (e) {
      assert.fail(e.stdout);
    }
    assert.match(out, /^\d+ passed, 0 failed$/m);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
