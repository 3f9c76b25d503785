// The benchmark in headless Chromium: serves the repository, opens
// bench/js/browser.html and prints its tables. node bench/js/chromium.mjs [ms]
import http from 'node:http';
import { readFileSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { join, extname, normalize } from 'node:path';
import { tmpdir } from 'node:os';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { format } from './cases.mjs';

const root = fileURLToPath(new URL('../../', import.meta.url));
const types = { '.html': 'text/html', '.mjs': 'text/javascript', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json' };
const server = http.createServer((req, res) => {
  const file = join(root, normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)));
  if (!file.startsWith(root) || !existsSync(file) || !extname(file)) return res.writeHead(404).end();
  res.writeHead(200, { 'content-type': types[extname(file)] || 'application/octet-stream' });
  res.end(readFileSync(file));
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const profile = mkdtempSync(join(tmpdir(), 'qrsym-bench-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const browser = await chromium.launchPersistentContext(profile, { executablePath, args, headless: true });
try {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  const ms = Number(process.argv[2] || 150);
  await page.goto('http://127.0.0.1:' + server.address().port + '/bench/js/browser.html?ms=' + ms);
  await page.waitForFunction(() => window.benchResult, null, { timeout: 0, polling: 500 });
  const out = await page.evaluate(() => window.benchResult);
  if (out.error) throw new Error(out.error);
  console.log('## Chromium ' + browser.browser().version() + ' (headless): µs a symbol (lower is better)\n');
  console.log(format('Modules into JavaScript', out.modules) + '\n');
  console.log(format('SVG string', out.svg) + '\n');
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
