// Shared by the browser test and the benchmark: a static server for the built page on 127.0.0.1,
// Debian's Chromium in headless mode on a fresh profile (nothing downloads a browser), and reading
// the game's state (the JSON the game writes with --state-file, read from its in-page file system).
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };

export function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(dir, name === '/' ? 'index.html' : path.normalize(name).replace(/^(\.\.[/\\])+/, ''));
    fs.readFile(file, (err, body) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
      res.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, url: `http://127.0.0.1:${server.address().port}/` })));
}

export async function launch(profileDir) {
  const args = [
    '--headless=new', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-default-apps', '--disable-extensions', '--mute-audio', `--user-data-dir=${profileDir}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // Chromium's sandbox refuses root
  return puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args, protocolTimeout: 120000 });
}

export function freshProfile() { return fs.mkdtempSync(path.join(os.tmpdir(), 'rooftop-chromium-')); }

export const STATE_FILE = '/tmp/state.json';

// The game's state, or null before the game wrote it.
export async function state(page) {
  return page.evaluate((f) => {
    try { return JSON.parse(Module.FS.readFile(f, { encoding: 'utf8' })); } catch (e) { return null; }
  }, STATE_FILE);
}

export async function waitFor(page, what, pred, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const s = await state(page);
    if (s && pred(s)) return s;
    if (Date.now() > end) throw new Error(`timed out after ${seconds} s waiting for: ${what}`);
    await new Promise((r) => setTimeout(r, 200));
  }
}

export function objects(s) { return Object.fromEntries((s.objects || []).map((o) => [o.path, o])); }
export function button(s, p) { return s.ui && s.ui.buttons ? s.ui.buttons[p] : undefined; }
