// The generator page in headless Chromium: text typed into it becomes a
// symbol that zbar reads back as exactly that text; the address carries the
// options; the PNG and SVG downloads are pictures of the same symbol.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, readFileSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, extname, normalize } from 'node:path';
import http from 'node:http';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = fileURLToPath(new URL('../../', import.meta.url));
const dir = mkdtempSync(join(tmpdir(), 'qrsym-page-'));
let server;
let browser;
let base;

function findChromium() {
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', 'command -v ' + name], { encoding: 'utf8' }).trim();
    } catch {
      // next name
    }
  }
  throw new Error('chromium not found: install it with  sudo apt-get install chromium');
}

// zbarimg's reading of a picture, or '' when it finds no symbol.
function zbar(file) {
  try {
    return execFileSync('zbarimg', ['--raw', '-q', '-Sbinary', file], { stdio: ['ignore', 'pipe', 'ignore'] }).toString('utf8');
  } catch (e) {
    if (e.code === 'ENOENT') throw new Error('zbarimg not found: install it with  sudo apt-get install zbar-tools');
    return '';
  }
}

// A plain static server over the repository, as `python3 -m http.server` is.
const types = { '.html': 'text/html', '.mjs': 'text/javascript', '.js': 'text/javascript', '.wasm': 'application/wasm' };
before(async () => {
  assert.ok(existsSync(join(root, 'js/dist/qrsym.wasm')), 'build the package first: scripts/build-js.sh');
  server = http.createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const file = join(root, path);
    if (!file.startsWith(root) || !existsSync(file)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'content-type': types[extname(file)] || 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  base = 'http://127.0.0.1:' + server.address().port + '/web/index.html';
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // A fresh profile folder of its own (playwright passes it as --user-data-dir).
  browser = await chromium.launchPersistentContext(join(dir, 'profile'), {
    executablePath: findChromium(), args, headless: true, acceptDownloads: true });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  rmSync(dir, { recursive: true, force: true });
});

async function openPage(query) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(base + (query || ''));
  await page.waitForSelector('body[data-ready="true"]', { timeout: 20000 }).catch(() => {
    throw new Error('the page did not start: ' + errors.join('; '));
  });
  return page;
}

async function screenshotReads(page, name) {
  const file = join(dir, name + '.png');
  await page.locator('#symbol').screenshot({ path: file });
  return zbar(file);
}

test('typed text becomes a symbol zbar reads as exactly that text', async () => {
  const page = await openPage();
  for (const typed of ['Hello from qrsym 12345', 'https://example.com/?q=a&b=c', 'Grüße — 東京 ✓']) {
    await page.fill('#text', '');
    await page.type('#text', typed);
    await page.waitForFunction((t) => new URLSearchParams(location.search).get('text') === t, typed);
    assert.equal(await screenshotReads(page, 'typed'), typed, 'typed: ' + typed);
  }
  const info = await page.textContent('#info');
  assert.match(info, /^QR Code version \d+, level [LMQH], \d+×\d+ modules, room for \d+ more bytes$/);
  await page.close();
});

test('the address sets text and options, and a change goes back into it', async () => {
  const page = await openPage('?text=' + encodeURIComponent('shared link') + '&level=H&size=5');
  assert.equal(await page.inputValue('#text'), 'shared link');
  assert.equal(await page.inputValue('#level'), 'H');
  assert.match(await page.textContent('#info'), /level H/);
  assert.equal(await screenshotReads(page, 'shared'), 'shared link');
  await page.selectOption('#kind', 'micro');
  await page.waitForFunction(() => new URLSearchParams(location.search).get('kind') === 'micro');
  // Micro QR has no level H: the library's sentence is shown, no symbol.
  assert.match(await page.textContent('#error'), /Micro QR .*no error correction level H/);
  assert.equal(await page.textContent('#info'), '');
  await page.selectOption('#level', 'M');
  assert.match(await page.textContent('#info'), /^Micro QR M\d, level M/);
  assert.equal(await page.textContent('#error'), '');
  await page.selectOption('#kind', 'rmqr');
  assert.match(await page.textContent('#info'), /^rMQR R\d+x\d+, level M/);
  assert.equal(new URL(page.url()).search, '?text=shared+link&kind=rmqr&level=M&size=5');
  // An error is shown, not a stale symbol.
  await page.selectOption('#kind', 'micro');
  await page.fill('#text', 'x'.repeat(100));
  assert.match(await page.textContent('#error'), /too long/);
  assert.equal(await page.locator('#symbol svg').count(), 0);
  await page.close();
});

test('the PNG and SVG downloads read back as the text', async () => {
  const page = await openPage('?text=download%20me');
  const png = await Promise.all([page.waitForEvent('download'), page.click('#png')]).then(([d]) => d.path());
  assert.equal(zbar(png), 'download me', 'PNG download');
  const svgPath = await Promise.all([page.waitForEvent('download'), page.click('#svg')]).then(([d]) => d.path());
  const svg = readFileSync(svgPath, 'utf8');
  assert.match(svg, /^<\?xml/);
  // Chromium rasterises the SVG download; zbar reads the result.
  const view = await browser.newPage();
  await view.setContent('<body style="margin:0;background:#fff">' + svg.replace(/^<\?xml[^>]*>/, '') + '</body>');
  const file = join(dir, 'svg.png');
  await view.locator('svg').screenshot({ path: file });
  assert.equal(zbar(file), 'download me', 'SVG download');
  await view.close();
  await page.close();
});

test('in the browser: toCanvas draws the library pixels, toPNG gives a PNG zbar reads', async () => {
  const page = await openPage();
  const result = await page.evaluate(async () => {
    const q = await import('../js/dist/qrsym.mjs');
    const canvas = document.createElement('canvas');
    q.toCanvas(canvas, 'canvas text', { moduleSize: 3, foreground: '#102030' });
    const px = q.toPixels('canvas text', { moduleSize: 3, foreground: '#102030' });
    const drawn = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let same = drawn.length === px.data.length;
    for (let i = 0; same && i < drawn.length; i++) same = drawn[i] === px.data[i];
    const png = q.toPNG('browser png', { moduleSize: 4 });
    let s = '';
    for (const b of png) s += String.fromCharCode(b);
    return { same, width: canvas.width, expected: px.width, png: btoa(s), url: q.toDataURL('x').slice(0, 22) };
  });
  assert.equal(result.width, result.expected);
  assert.ok(result.same, 'canvas pixels equal the library rows');
  assert.equal(result.url, 'data:image/png;base64,');
  const file = join(dir, 'browser.png');
  writeFileSync(file, Buffer.from(result.png, 'base64'));
  assert.equal(zbar(file), 'browser png');
  await page.close();
});

// The safe logo area line: for a known input, the program's --budget report
// (the same symbol, the same 30 % reserve).
test('the page shows the safe logo area the program reports', async () => {
  const text = 'https://example.com/a/longer/address?with=query&and=more';
  const page = await openPage('?text=' + encodeURIComponent(text) + '&level=H');
  const program = process.env.QRSYM_PROGRAM || join(root, 'build/bin/qrsym');
  const file = join(dir, 'logo.txt');
  writeFileSync(file, text);
  const report = JSON.parse(execFileSync(program, ['--budget=json', '-l', 'H', '-t', 'svg', '-o', join(dir, 'logo.svg'),
    '-r', file], { encoding: 'utf8' }));
  const width = 17 + 4 * report.version;
  assert.ok(report.logo.width > 0, JSON.stringify(report));
  assert.equal(await page.textContent('#logo'), 'safe logo area: ' + report.logo.width + ' × ' + report.logo.height +
    ' modules (' + Math.round(100 * report.logo.width / width) + ' % of the width) at ' + report.reserve_percent +
    ' % reserve');
  await page.fill('#text', '12345');
  await page.selectOption('#level', 'M');
  await page.selectOption('#kind', 'micro');
  assert.equal(await page.textContent('#logo'), 'no logo area in Micro QR symbols');
  await page.close();
});
