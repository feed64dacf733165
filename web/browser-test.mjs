// The browser build in Debian's headless Chromium, driven by touch like a phone player: load and
// first frame in a portrait phone viewport (390x844 at 3 device pixels per CSS pixel, touch, taken
// for touch from the start), the shop opened and closed by taps (and not by a swipe ending on it)
// and gone once the race runs, the race started by a tap
// (the tap lets the page's sound run) and steered by fingers held on the on-screen arrows (and
// one slid from arrow to arrow), the phone, with a notch and a home bar, turned sideways and
// back mid-race, a hidden page and a page that loses the focus (both pause), the pause button,
// the win panel, the rewarded stand-in and the loot panel, a reload that keeps LevelNo (IndexedDB
// saves), then a landscape viewport, and a browser without WebGL 2. Screenshots of each step go to the output folder.
//
//   node web/browser-test.mjs [build/web/app] [web-out]
import fs from 'node:fs';
import path from 'node:path';
import { serve, launch, freshProfile, state, waitFor, objects, button, STATE_FILE } from './browser.mjs';

const dir = path.resolve(process.argv[2] || 'build/web/app');
const out = path.resolve(process.argv[3] || 'web-out');
const RACE_TIMEOUT = Number(process.env.WEB_RACE_TIMEOUT || 240);
fs.mkdirSync(out, { recursive: true });
let passed = 0, failed = 0;
const ok = (what) => { passed++; console.log(`web: ok: ${what}`); };
function check(cond, what) { if (!cond) throw new Error(what); ok(what); }

const { server, url } = await serve(dir);
const profile = freshProfile();
const browser = await launch(profile);
let page;
const logs = [];
async function open(viewport) {
  const p = await browser.newPage();
  p.on('console', (m) => logs.push(m.text()));
  p.on('pageerror', (e) => logs.push('pageerror: ' + (e.stack || e.message)));
  await p.setViewport(viewport);
  await p.goto(`${url}?args=${encodeURIComponent('--state-file ' + STATE_FILE)}`);
  await p.waitForFunction('Module.firstFrameMs > 0', { timeout: 60000 });
  return p;
}
async function shot(name) { await page.screenshot({ path: path.join(out, name + '.png') }); console.log(`web: screenshot ${out}/${name}.png`); }
const PORTRAIT = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
const SIDEWAYS = { ...PORTRAIT, width: PORTRAIT.height, height: PORTRAIT.width };
// Drawable pixels (the game's coordinates) to the page's CSS pixels: the canvas may sit inside
// a phone's safe area.
async function center(s, rect) {
  const box = await page.evaluate(() => Module.canvas.getBoundingClientRect().toJSON());
  const k = s.ui.width / box.width;
  return { x: box.left + (rect[0] + rect[2]) / 2 / k, y: box.top + (rect[1] + rect[3]) / 2 / k };
}
async function tap(p) {
  const s = await waitFor(page, `button ${p}`, (s) => button(s, p) && button(s, p).interactable && !s.ui.interstitial, 20);
  const c = await center(s, button(s, p).rect);
  await page.touchscreen.tap(c.x, c.y);
  await new Promise((r) => setTimeout(r, 400));
}
// A state the game wrote after this call (it writes one about twice a second): what happened
// before the call shows in it.
async function freshState() {
  const f0 = (await state(page))?.frame ?? -1;
  return waitFor(page, 'a state written after now', (s) => s.frame > f0, 5);
}
// Holds a finger on a button for `ms`; how far the player's runner moved sideways meanwhile.
async function hold(p, ms) {
  const s = await freshState();
  const x0 = objects(s).Player.position[0];
  const c = await center(s, button(s, p).rect);
  await page.touchscreen.touchStart(c.x, c.y);
  await new Promise((r) => setTimeout(r, ms));
  await page.touchscreen.touchEnd();
  return objects(await freshState()).Player.position[0] - x0;
}
// A finger put down on one button and slid onto another, `ms` on each: how far the runner moved
// sideways on each.
async function slide(from, to, ms) {
  const s = await freshState();
  const [a, b] = [await center(s, button(s, from).rect), await center(s, button(s, to).rect)];
  const x0 = objects(s).Player.position[0];
  await page.touchscreen.touchStart(a.x, a.y);
  await new Promise((r) => setTimeout(r, ms));
  const x1 = objects(await freshState()).Player.position[0];
  await page.touchscreen.touchMove(b.x, b.y);
  await new Promise((r) => setTimeout(r, ms));
  const x2 = objects(await freshState()).Player.position[0];
  await page.touchscreen.touchEnd();
  return [x1 - x0, x2 - x1];
}
const log = (s) => s.log || [];

try {
  // Portrait phone.
  page = await open(PORTRAIT);
  ok(`portrait: first frame ${Math.round(await page.evaluate('Module.firstFrameMs'))} ms after navigation`);
  let s = await waitFor(page, 'the race scene', (s) => button(s, 'Canvas/GamePanel/PlayButton'), 60);
  // The page draws at most 2 pixels per CSS pixel.
  const fills = (s, v, w = v.width, h = v.height) => {
    const k = Math.min(2, v.deviceScaleFactor);
    return s.ui.width === w * k && s.ui.height === h * k;
  };
  check(fills(s, PORTRAIT), `the canvas fills the portrait viewport, 2 drawn pixels per CSS pixel on a 3x screen (${s.ui.width}x${s.ui.height})`);
  const level0 = s.prefs.LevelNo || 0;
  check(s.ui.touch === true, 'the phone is taken for a touch device from the first screen (the first race\'s hint speaks of tapping only)');
  await shot('01-portrait-start');

  // The shop opens and closes by taps, and a tab switches its list.
  await tap('Canvas/GamePanel/ShopButton');
  s = await waitFor(page, 'the shop', (s) => objects(s).ShopPanel?.active && button(s, 'ShopPanel/ShopCanvas/TrailTab'), 10);
  await tap('ShopPanel/ShopCanvas/TrailTab');
  await shot('01-portrait-shop');
  await tap('ShopPanel/ShopCanvas/ShopCloseButton');
  await waitFor(page, 'the shop to close', (s) => !objects(s).ShopPanel?.active && button(s, 'Canvas/GamePanel/PlayButton'), 10);
  ok('taps open the shop, switch its tab and close it');
  // A swipe that happens to end on a button presses nothing.
  s = await freshState();
  const shopAt = await center(s, button(s, 'Canvas/GamePanel/ShopButton').rect);
  await page.touchscreen.touchStart(shopAt.x + 150, shopAt.y + 300);
  for (let i = 1; i <= 6; i++) await page.touchscreen.touchMove(shopAt.x + 150 - 25 * i, shopAt.y + 300 - 50 * i);
  await page.touchscreen.touchEnd();
  s = await freshState();
  check(!objects(s).ShopPanel?.active && button(s, 'Canvas/GamePanel/PlayButton'), 'a swipe ending on the shop button does not open the shop');

  // Sound: the game opens SDL's audio device at start. A phone's browser keeps the page's
  // AudioContext suspended until the player touches the page, and lets it start only from an
  // event that counts as the player's gesture: a touch's end, a click or a key, not a touch's
  // start. Headless Chromium starts it running and lets any event start it, so the test suspends
  // it as a phone would and notes in which event each start was asked for.
  const audioState = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
  check((await audioState()) !== 'none', `the page opened an AudioContext (${await audioState()} before any touch)`);
  await page.evaluate(() => {
    const ctx = Module.SDL2.audioContext, resume = ctx.resume.bind(ctx);
    window.rooftopResumedIn = [];
    ctx.resume = () => { window.rooftopResumedIn.push(window.event ? window.event.type : 'no event'); return resume(); };
    return ctx.suspend();
  });
  check((await audioState()) === 'suspended', 'the AudioContext suspended, as on a phone before the first touch');
  await tap('Canvas/GamePanel/PlayButton');
  s = await waitFor(page, 'the race to start', (s) => !objects(s)['Canvas/GamePanel/PlayButton']?.active, 10);
  ok('a tap on the play button started the race');
  check(!button(s, 'Canvas/GamePanel/ShopButton'), 'the shop\'s button is gone once the race runs');
  for (let i = 0; i < 20 && (await audioState()) !== 'running'; i++) await new Promise((r) => setTimeout(r, 100));
  const resumedIn = await page.evaluate(() => window.rooftopResumedIn);
  check((await audioState()) === 'running' && resumedIn.some((t) => ['touchend', 'pointerup', 'click'].includes(t)),
        `after the first tap the AudioContext runs, started from a gesture a phone accepts (${await audioState()}, asked in: ${resumedIn.join(', ')})`);
  // And the game's mixer fills SDL's output buffers: the loudest sample of the next second.
  await page.evaluate(() => {
    const node = Module.SDL2.audio.scriptProcessorNode, fill = node.onaudioprocess;
    window.rooftopPeak = 0;
    node.onaudioprocess = (e) => {
      fill(e);
      for (const v of e.outputBuffer.getChannelData(0)) window.rooftopPeak = Math.max(window.rooftopPeak, Math.abs(v));
    };
  });
  await new Promise((r) => setTimeout(r, 1000));
  const peak = await page.evaluate(() => window.rooftopPeak);
  check(peak > 0.01, `the race music reaches the page's sound output (peak ${peak.toFixed(3)})`);

  // Steering: a finger held on an arrow moves the runner sideways for as long as it is held.
  // The runner starts near the roof's right edge: left first, then back right.
  const left = await hold('Canvas/GamePanel/LeftButton', 400);
  const right = await hold('Canvas/GamePanel/RightButton', 400);
  check(right * left < 0 && Math.abs(right) > 0.2 && Math.abs(left) > 0.2,
        `fingers held on the arrows steer both ways (right ${right.toFixed(2)}, left ${left.toFixed(2)})`);
  const [onLeft, onRight] = await slide('Canvas/GamePanel/LeftButton', 'Canvas/GamePanel/RightButton', 500);
  check(onLeft < -0.2 && onRight > 0.2,
        `a thumb slid from the left arrow onto the right one steers left, then right (${onLeft.toFixed(2)}, ${onRight.toFixed(2)})`);
  await shot('02-portrait-race');

  // The phone, one with a notch and a home bar, turned sideways mid-race: the canvas keeps out of
  // both and fills the rest, the controls follow, the arrows still steer; then back upright.
  const cdp = await page.createCDPSession();
  const relaid = async (v, inset, what) => {
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: inset });
    await page.setViewport(v);
    const w = v.width - inset.left - inset.right, h = v.height - inset.top - inset.bottom;
    const s = await waitFor(page, `the ${what} layout`, (s) => fills(s, v, w, h) && button(s, 'Canvas/GamePanel/LeftButton'), 10);
    const box = await page.evaluate(() => Module.canvas.getBoundingClientRect().toJSON());
    const [l, r] = ['Left', 'Right'].map((d) => button(s, `Canvas/GamePanel/${d}Button`).rect);
    const inside = (b) => b[0] >= 0 && b[1] >= 0 && b[2] <= s.ui.width && b[3] <= s.ui.height;
    check(box.left === inset.left && box.top === inset.top && box.width === w && box.height === h &&
          inside(l) && inside(r) && l[2] < s.ui.width / 2 && r[0] > s.ui.width / 2 && l[1] > s.ui.height / 2,
          `turned ${what} mid-race, the canvas fills the screen but the notch and home bar (${box.left},${box.top} ` +
          `${box.width}x${box.height} CSS px, ${s.ui.width}x${s.ui.height} drawn) and the arrows sit in its lower corners`);
  };
  await relaid(SIDEWAYS, { top: 0, left: 47, right: 47, bottom: 21 }, 'sideways');
  const left2 = await hold('Canvas/GamePanel/LeftButton', 400);
  const right2 = await hold('Canvas/GamePanel/RightButton', 400);
  check(right2 * left2 < 0 && Math.abs(right2) > 0.2 && Math.abs(left2) > 0.2,
        `sideways, the arrows still steer both ways (right ${right2.toFixed(2)}, left ${left2.toFixed(2)})`);
  await shot('02-sideways-race');
  await relaid(PORTRAIT, { top: 47, left: 0, right: 0, bottom: 34 }, 'upright again');

  // The page going hidden pauses the world.
  const hide = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  // Game time across 1.7 s hidden (the game writes no state meanwhile): at most the moments
  // around the switches, never the hidden time. The sound stops meanwhile and the player comes
  // back to the pause overlay, the sound running again.
  const s0 = await freshState();
  const wall0 = Date.now();
  await hide(true);
  await new Promise((r) => setTimeout(r, 1700));
  const hiddenAudio = await audioState();
  await hide(false);
  const s1 = await waitFor(page, 'the pause overlay after the page shows again', (s) => s.ui.hud.paused, 10);
  const wall = (Date.now() - wall0) / 1000, ran = s1.time - s0.time;
  check(ran < wall - 1.5, `a hidden page pauses: ${ran.toFixed(2)} s of game time in ${wall.toFixed(2)} s`);
  check(hiddenAudio === 'suspended' && (await audioState()) === 'running',
        `the sound stops while the page is hidden and runs again when it shows (${hiddenAudio}, then ${await audioState()})`);
  // Continue, from the overlay in front: the race runs on. (A paused world counts no frames.)
  const resume = async () => {
    const hs = await waitFor(page, 'the pause overlay', (s) => s.ui.hud.paused, 10);
    await page.touchscreen.tap(...Object.values(await center(hs, hs.ui.hud.menu.resume)));
    const t0 = (await waitFor(page, 'the race to resume', (s) => !s.ui.hud.paused, 10)).time;
    return (await waitFor(page, 'game time to run on', (s) => s.time > t0 + 0.3, 10)).time > t0;
  };
  check(await resume(), 'continue resumes the race after the hidden page');

  // The page losing the focus (a notification, the tab switcher) pauses too.
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  await waitFor(page, 'the pause overlay after a blur', (s) => s.ui.hud.paused, 10);
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  check(await resume(), 'a page that loses the focus pauses, and continue resumes it');

  // The pause button: the page's overlay has continue and restart, no quit (a page cannot close
  // itself), and continue brings the race back.
  let hs = await freshState();
  await page.touchscreen.tap(...Object.values(await center(hs, hs.ui.hud.pause)));
  hs = await waitFor(page, 'the pause overlay', (s) => s.ui.hud.paused, 10);
  check(hs.ui.hud.menu.resume && hs.ui.hud.menu.restart && !hs.ui.hud.menu.quit,
        'the pause overlay offers continue and restart, no quit');
  await shot('02-portrait-pause');
  check(await resume(), 'continue resumes the race');

  s = await waitFor(page, 'the stage end', (s) => log(s).some((l) => l.includes('cg')), RACE_TIMEOUT);
  s = await waitFor(page, 'the win panel', (s) => objects(s)['Canvas/EndPanel/WinPanel']?.active && !s.ui.interstitial, 30);
  check((s.prefs.LevelNo || 0) === level0 + 1, `win panel shown, LevelNo ${level0} -> ${level0 + 1}`);
  await new Promise((r) => setTimeout(r, 600));
  await shot('03-portrait-win');

  await tap('Canvas/EndPanel/WinPanel/InstantLoot');
  s = await waitFor(page, 'the rewarded stand-in', (s) => s.ui.rewarded, 10);
  await shot('04-portrait-rewarded');
  const w = s.ui.rewarded.watch;
  const c = await center(s, w);
  await page.touchscreen.tap(c.x, c.y);
  s = await waitFor(page, 'the loot panel', (s) => objects(s).LootPanel?.active, 10);
  ok('the rewarded stand-in was watched by a tap; the loot panel is open');
  await new Promise((r) => setTimeout(r, 800));
  await shot('05-portrait-loot');

  // Reload: the save came back from IndexedDB.
  await page.waitForFunction('Module.saveSyncs > 0 && !Module.syncing', { timeout: 10000 });
  const level1 = s.prefs.LevelNo;
  await page.reload();
  await page.waitForFunction('Module.firstFrameMs > 0', { timeout: 60000 });
  s = await waitFor(page, 'the race scene after the reload', (s) => button(s, 'Canvas/GamePanel/PlayButton'), 60);
  check(s.prefs.LevelNo === level1, `a reload keeps LevelNo (${s.prefs.LevelNo})`);
  await page.close();

  // Landscape phone.
  const LANDSCAPE = { width: 800, height: 360, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
  page = await open(LANDSCAPE);
  s = await waitFor(page, 'the race scene in landscape', (s) => button(s, 'Canvas/GamePanel/PlayButton'), 60);
  check(fills(s, LANDSCAPE), `the canvas fills the landscape viewport (${s.ui.width}x${s.ui.height})`);
  await shot('06-landscape-start');
  await tap('Canvas/GamePanel/PlayButton');
  await waitFor(page, 'the race to start in landscape', (s) => !objects(s)['Canvas/GamePanel/PlayButton']?.active, 10);
  ok('landscape: a tap started the race');
  await new Promise((r) => setTimeout(r, 1500));
  await shot('07-landscape-race');
  await page.close();

  // A browser that offers no WebGL 2 (older phones): the page says so instead of loading forever.
  page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, attrs) { return type === 'webgl2' ? null : get.call(this, type, attrs); };
  });
  await page.setViewport(PORTRAIT);
  await page.goto(url);
  await page.waitForFunction(() => /cannot show the game: it needs WebGL 2/.test(document.getElementById('status').textContent), { timeout: 60000 });
  ok('without WebGL 2 the page tells the player why the game cannot show');
  await shot('08-no-webgl2');
} catch (e) {
  failed++;
  console.log(`web: FAIL: ${e.message}`);
  if (page) await page.screenshot({ path: path.join(out, 'failure.png') }).catch(() => {});
  console.log(logs.slice(-25).map((l) => '  page: ' + l).join('\n'));
} finally {
  fs.writeFileSync(path.join(out, 'page.log'), logs.join('\n'));
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
