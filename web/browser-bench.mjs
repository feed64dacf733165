// Figures of the browser build (a benchmark, not a test: it asserts nothing, it prints figures):
// total transfer size gzipped, first frame in headless Chromium on a fresh profile, main-thread
// work per frame and frames drawn in a stage-20 race at 1, 2 and 3 device pixels per CSS pixel (a
// phone's screen is 2 or 3), and memory.
//
//   node web/browser-bench.mjs [build/web/app]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { serve, launch, freshProfile, waitFor, button, STATE_FILE } from './browser.mjs';

const dir = path.resolve(process.argv[2] || 'build/web/app');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];

// 1. Transfer size: every file the page loads, gzipped as a server would send it.
let raw = 0, gz = 0;
for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data']) {
  const b = fs.readFileSync(path.join(dir, f));
  const z = zlib.gzipSync(b, { level: 9 }).length;
  raw += b.length; gz += z;
  console.log(`bench: ${f}: ${(b.length / 1024).toFixed(0)} KB, gzipped ${(z / 1024).toFixed(0)} KB`);
}
console.log(`bench: transfer total ${(raw / 1048576).toFixed(2)} MB, gzipped ${(gz / 1048576).toFixed(2)} MB`);

const { server, url } = await serve(dir);
const page0 = `${url}?args=${encodeURIComponent('--state-file ' + STATE_FILE)}`;

// A phone-sized page of the game on that profile, once its first frame has shown.
async function openPhone(profile) {
  const browser = await launch(profile);
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
  await page.goto(page0);
  await page.waitForFunction('Module.firstFrameMs > 0', { timeout: 60000 });
  return { browser, page };
}

// 2. First frame on a fresh profile (a new browser each time), from navigation start.
// The frame shows once the loop's turn that drew it ends: the time from handing it over to the
// browser's next animation frame is what that turn did after drawing.
const first = [], gap = [];
for (let i = 0; i < 3; ++i) {
  const profile = freshProfile();
  const { browser, page } = await openPhone(profile);
  const [shown, handed] = await page.evaluate(() => [Module.firstFrameMs, Module.firstFrameHandedMs]);
  first.push(shown);
  gap.push(shown - handed);
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
const runs = (a) => a.map((v) => v.toFixed(0)).join(', ');
console.log(`bench: first frame shown on a fresh profile: median ${median(first).toFixed(0)} ms (runs: ${runs(first)}); ` +
            `shown ${median(gap).toFixed(0)} ms after the game drew it (runs: ${runs(gap)})`);

// 3. Stage 20: the save says LevelNo 20; race for a while and time each main-loop iteration.
const profile = freshProfile();
const { browser, page } = await openPhone(profile);
await page.evaluate(() => new Promise((done) => {
  Module.FS.mkdirTree('/save/rooftop');
  Module.FS.writeFile('/save/rooftop/prefs.json', '{"version": 1, "ints": {"LevelNo": 20}, "floats": {}}');
  Module.FS.syncfs(false, done);
}));
await page.reload();
await page.waitForFunction('Module.firstFrameMs > 0', { timeout: 60000 });
const s = await waitFor(page, 'the race scene', (s) => button(s, 'Canvas/GamePanel/PlayButton'), 60);
const level = s.prefs.LevelNo;
// The play button's centre in CSS pixels (the state's rect is in drawable pixels, 1 per CSS pixel here).
const r = button(s, 'Canvas/GamePanel/PlayButton').rect;
// Timed without the state file (its JSON dump of every object twice a second is a test aid):
// the same page again, the play button where the state said it is.
for (const dpr of [1, 2, 3]) {
  await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: dpr });
  await page.goto(url);
  await page.waitForFunction('Module.firstFrameMs > 0', { timeout: 60000 });
  await sleep(1500);
  await page.touchscreen.tap((r[0] + r[2]) / 2, (r[1] + r[3]) / 2);
  await sleep(1000);
  await page.evaluate(() => {
    Module.frameWork = [];
    let t = 0;
    Module.preMainLoop = () => { t = performance.now(); };
    Module.postMainLoop = () => { Module.frameWork.push(performance.now() - t); };
  });
  await sleep(6000);
  const work = await page.evaluate(() => Module.frameWork);
  const px = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  const mean = work.reduce((a, b) => a + b, 0) / work.length;
  const p95 = [...work].sort((a, b) => a - b)[Math.floor(work.length * 0.95)];
  console.log(`bench: stage ${level} race at ${dpr} device px per CSS px (${px[0]}x${px[1]}): ${work.length} frames in 6 s, ` +
              `main-thread work per frame mean ${mean.toFixed(2)} ms, median ${median(work).toFixed(2)} ms, p95 ${p95.toFixed(2)} ms`);
}
const mem = await page.evaluate(() => ({ heap: Module.HEAP8.length, js: performance.memory ? performance.memory.usedJSHeapSize : 0 }));
console.log(`bench: memory: wasm heap ${(mem.heap / 1048576).toFixed(0)} MB, JS heap used ${(mem.js / 1048576).toFixed(1)} MB`);
await browser.close();
fs.rmSync(profile, { recursive: true, force: true });
server.close();
