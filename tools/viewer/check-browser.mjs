#!/usr/bin/env node
// Renders a view folder in headless Chromium through playwright-core and prints the same counts
// as check-node.mjs. It serves index.html, the loader, three.js and the folder on 127.0.0.1
// (a port the system picks) and renders one frame with WebGLRenderer.
// Usage: check-browser.mjs FOLDER [--expect COUNTS.json]. Exits 1 on a page error, no WebGL
// context, a broken scene or other counts; with no Chromium, or Node.js older than 20, it says
// "viewer browser check skipped: " and why, and exits 77. It fetches no browser: Chromium is
// the system's (CHROMIUM_PATH, else chromium or chromium-browser on the PATH).
import { createReadStream, existsSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { delimiter, dirname, extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArguments, reportCounts } from './counts.mjs';

const SKIP = 77;
const here = dirname(fileURLToPath(import.meta.url));
const { folder, expect } = parseArguments(process.argv, 'usage: check-browser.mjs FOLDER [--expect COUNTS.json]');

function skip(reason) {
  console.log(`viewer browser check skipped: ${reason}`);
  process.exit(SKIP);
}

function fail(reason) {
  console.error(`viewer browser check: ${reason}`);
  process.exit(1);
}

function findChromium() {
  if (process.env.CHROMIUM_PATH) return existsSync(process.env.CHROMIUM_PATH) ? process.env.CHROMIUM_PATH : null;
  for (const directory of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = join(directory, name);
      if (directory && existsSync(candidate) && statSync(candidate).isFile()) return candidate;
    }
  }
  return null;
}

const TYPES = { '.html': 'text/html', '.mjs': 'text/javascript', '.js': 'text/javascript',
                '.json': 'application/json', '.bin': 'application/octet-stream' };

// URL prefixes and the folders they serve; nothing outside them is answered.
const ROOTS = [
  ['/view/', resolve(folder)],
  ['/node_modules/three/', join(here, 'node_modules', 'three')],
  ['/', here],
];
const PAGE_FILES = new Set(['index.html', 'loader.mjs']);

function fileFor(url) {
  const path = decodeURIComponent(new URL(url, 'http://localhost').pathname);
  for (const [prefix, root] of ROOTS) {
    if (!path.startsWith(prefix)) continue;
    const rest = path.slice(prefix.length);
    if (prefix === '/' && !PAGE_FILES.has(rest)) return null;
    const file = resolve(root, rest);
    return file.startsWith(root + sep) && existsSync(file) && statSync(file).isFile() ? file : null;
  }
  return null;
}

function serve() {
  const server = createServer((request, response) => {
    const file = fileFor(request.url);
    if (!file) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  return new Promise((ready, failed) => {
    server.once('error', failed);
    server.listen(0, '127.0.0.1', () => ready(server));
  });
}

const major = Number(process.versions.node.split('.')[0]);
if (major < 20) skip(`Node.js ${process.versions.node} is older than 20`);
const executablePath = findChromium();
if (!executablePath) skip('no Chromium found (install the chromium package, or set CHROMIUM_PATH)');
if (!existsSync(join(folder, 'model.js'))) fail(`${folder} holds no model.js`);

const { chromium } = await import('playwright-core');
const server = await serve();
let browser = null;
let failure = null;
let counts = null;
try {
  const args = ['--enable-unsafe-swiftshader'];
  // Chromium refuses to start as root with its sandbox; the page is our own, served locally.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await chromium.launch({ executablePath, headless: true, args });
  const page = await browser.newPage();
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(error.message));
  const { port } = server.address();
  await page.goto(`http://127.0.0.1:${port}/index.html?check&folder=/view/`);
  await page.waitForFunction(() => window.viewerResult || window.viewerError, null, { timeout: 60000 });
  const { result, error } = await page.evaluate(() => ({ result: window.viewerResult, error: window.viewerError }));
  if (pageErrors.length > 0) failure = `page error: ${pageErrors.join('; ')}`;
  else if (error) failure = error;
  else counts = result.counts;
} catch (error) {
  failure = error.message;
} finally {
  if (browser) await browser.close();
  server.close();
}
if (failure) fail(failure);
reportCounts(counts, expect);
