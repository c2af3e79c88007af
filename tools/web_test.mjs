#!/usr/bin/env node
// Plays the web page as a phone does: Debian's headless Chromium, driven by puppeteer-core, opens
// the page served on loopback on an emulated 360 x 640 phone at device pixel ratio 2 and plays
// level 1 by touch (draw, two wheels and the driver, start, the wheel button), from the solution
// script the desktop suite plays. It sees the win in the event log, takes the coins with
// NO, THANKS, reloads the page and finds level 2 and the coins kept, exports the profile and reads
// it with the desktop game, restarts the browser on the same browser profile folder and finds them
// again, checks that a second tab is refused, and imports a profile the desktop game wrote.
// Screenshots of the draw screen and the win panel go to the output folder.
//
//   node tools/web_test.mjs [--page DIR] [--binary DESKTOP_BINARY] [--out DIR] [--script FILE]
//
// Exits 0 when every step passed, 1 naming the step that failed, 2 on bad arguments.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..');
const args = { page: path.join(root, 'build/web'), binary: path.join(root, 'build/release/src/app/sketchmobile'),
               out: path.join(root, 'build/web-test'), script: path.join(root, 'tests/levels/level_1.script') };
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, '');
  if (!(key in args) || process.argv[i + 1] === undefined) {
    console.error(`web test: unknown or incomplete option ${process.argv[i]}`);
    process.exit(2);
  }
  args[key] = path.resolve(process.argv[i + 1]);
}

// puppeteer-core comes from npm into tools/web/node_modules (tools/setup.sh web installs it); it
// drives the system's Chromium and downloads no browser.
let puppeteer;
try {
  const resolved = createRequire(path.join(here, 'web', 'package.json')).resolve('puppeteer-core');
  puppeteer = (await import(resolved)).default;
} catch {
  console.error('web test: puppeteer-core is missing (npm ci --prefix tools/web)');
  process.exit(2);
}

const profileDir = '/home/web_user/.local/share/sketchmobile';
const eventsPath = `${profileDir}/profile.db.events`;
const phone = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
function fail(step, why) {
  console.error(`web test: FAILED at ${step}: ${why}`);
  process.exitCode = 1;
  throw new Error(`${step}: ${why}`);
}
function step(text) { console.log(`web test: ${text}`); }

// The page, served as a static web host would serve it.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream' };
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  const file = path.join(args.page, name === '/' ? 'index.html' : path.normalize(name).replace(/^(\.\.[/\\])+/, ''));
  if (!file.startsWith(args.page) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404);
    res.end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const url = `http://127.0.0.1:${server.address().port}/`;

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  return null;
}
const chromium = findChromium();
if (!chromium) {
  console.error('web test: no chromium on PATH (apt-get install chromium), or set CHROMIUM');
  process.exit(2);
}

const browserProfile = fs.mkdtempSync(path.join(os.tmpdir(), 'sketchmobile-browser-'));
const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'sketchmobile-downloads-'));
fs.mkdirSync(args.out, { recursive: true });

async function openBrowser() {
  const flags = ['--headless=new', '--enable-unsafe-swiftshader', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-gpu-sandbox'];
  // Chromium refuses to start as root with its sandbox on; the players who open the page are not root.
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromium, headless: 'new', userDataDir: browserProfile, args: flags });
}

async function openGame(browser, query = '') {
  const page = await browser.newPage();
  await page.emulate({ viewport: phone, userAgent: 'Mozilla/5.0 (Linux; Android 14; Phone) Mobile' });
  page.on('pageerror', (e) => console.error(`web test: page error: ${e.message}`));
  const cdp = await page.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.goto(url + query, { waitUntil: 'load' });
  return { page, cdp };
}

async function events(page) {
  return page.evaluate((p) => {
    try { return FS.readFile(p, { encoding: 'utf8' }); } catch { return ''; }
  }, eventsPath);
}

async function waitForEvent(page, text, seconds, stepName) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const log = await events(page);
    const line = log.split('\n').find((l) => l.includes(text));
    if (line) return line;
    await sleep(100);
  }
  fail(stepName, `no "${text}" in the event log within ${seconds} s`);
}

// Canvas points (720 x 1280, origin at the centre, y up) to the page's CSS pixels.
function toPage(x, y) {
  const scale = Math.min(phone.width / 720, phone.height / 1280);
  return { x: phone.width / 2 + x * scale, y: phone.height / 2 - y * scale };
}
async function touch(cdp, kind, x, y) {
  const p = toPage(x, y);
  const type = { down: 'touchStart', move: 'touchMove', up: 'touchEnd' }[kind];
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: kind === 'up' ? [] : [{ x: p.x, y: p.y }] });
}
async function tap(cdp, x, y) {
  await touch(cdp, 'down', x, y);
  await sleep(80);
  await touch(cdp, 'up', x, y);
}

function readProfile(file, key) {
  const r = spawnSync(args.binary, ['profile', 'get', key, '--profile', file], { encoding: 'utf8' });
  if (r.status !== 0) fail('reading the exported profile', `${args.binary} profile get ${key}: ${r.stderr.trim()}`);
  return r.stdout.trim();
}
async function exportProfile(page, stepName) {
  for (const f of fs.readdirSync(downloads)) fs.unlinkSync(path.join(downloads, f));
  await page.evaluate(() => { location.hash = '#export-profile'; });
  const file = path.join(downloads, 'sketchmobile-profile.db');
  const end = Date.now() + 10000;
  while (!fs.existsSync(file) && Date.now() < end) await sleep(100);
  if (!fs.existsSync(file)) fail(stepName, 'the profile was not downloaded');
  await sleep(300);
  return file;
}

let browser, current;
try {
  // A fresh phone: the first level, drawn and driven by touch.
  browser = await openBrowser();
  // The solution is played on the seed the desktop suite plays it on, with the clock moving 1/60 s
  // a frame as in the suite's headless runs: the drive is then the same however fast the machine
  // draws the page (a real phone's clock is the real one).
  let { page, cdp } = await openGame(browser, '?seed=1&step=fixed');
  current = page;
  const t0 = Date.now();
  await waitForEvent(page, 'design event Level 1 draw', 60, 'opening the page');
  step(`the page opened on level 1's drawing screen in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
  await page.screenshot({ path: path.join(args.out, 'draw_screen.png') });

  const moves = fs.readFileSync(args.script, 'utf8').split('\n')
    .map((l) => l.trim().split(/\s+/))
    .filter((w) => w.length === 4 && ['down', 'move', 'up'].includes(w[1]))
    .map((w) => ({ t: Number(w[0]), kind: w[1], x: Number(w[2]), y: Number(w[3]) }));
  if (!moves.length) fail('reading the solution', `${args.script} holds no pointer events`);
  // Each touch at its time on the game's clock, as the desktop plays the script (the page may
  // draw fewer frames a second than the desktop, and its game clock then runs behind the wall's).
  // A touch never shares a frame with the one before it, as two moments of a real finger never do.
  // The browser hands a touch to the page at its next frame, so a drag's touches, written 0.02 s
  // apart, can fall behind the script; the rest of the script then waits as long, so the gaps a
  // player leaves (between START and the wheel button) stay as written.
  let sentAt = -1;
  let late = 0;
  for (const m of moves) {
    for (;;) {
      const now = await page.evaluate(() => Module._sm_game_seconds());
      if (now >= m.t + late && now > sentAt) {
        late = Math.max(late, now - m.t);
        sentAt = now;
        break;
      }
      await sleep(Math.max(1, Math.min(20, (m.t + late - now) * 1000)));
    }
    await touch(cdp, m.kind, m.x, m.y);
  }
  await waitForEvent(page, 'progression complete int level 1', 60, 'winning level 1');
  step('level 1 won by touch');
  // The win panel offers the ad's multiplier first; NO, THANKS shows a moment later and pays the
  // level's coins.
  await sleep(4000);
  await page.screenshot({ path: path.join(args.out, 'win_panel.png') });
  await tap(cdp, 0, -430);
  await sleep(3000);
  const paid = await exportProfile(page, 'exporting the profile after the win');
  const money = Number(readProfile(paid, 'money'));
  const level = readProfile(paid, 'level');
  if (level !== '2') fail('the win', `the profile's level is ${level}, not 2`);
  if (!(money > 0)) fail('the payout', `the profile holds ${money} coins after NO, THANKS`);
  step(`paid: level ${level}, ${money} coins (read from the exported profile by the desktop game)`);

  // A reload keeps both.
  await page.reload({ waitUntil: 'load' });
  await waitForEvent(page, 'progression start int level 2', 60, 'the reload');
  let kept = await exportProfile(page, 'exporting after the reload');
  if (readProfile(kept, 'level') !== '2' || Number(readProfile(kept, 'money')) !== money)
    fail('the reload', 'the level or the coins were not kept');
  step('the reload kept level 2 and the coins');

  // So does a browser restart on the same browser profile folder.
  await browser.close();
  browser = await openBrowser();
  ({ page, cdp } = await openGame(browser));
  current = page;
  await waitForEvent(page, 'progression start int level 2', 60, 'the browser restart');
  kept = await exportProfile(page, 'exporting after the browser restart');
  if (readProfile(kept, 'level') !== '2' || Number(readProfile(kept, 'money')) !== money)
    fail('the browser restart', 'the level or the coins were not kept');
  step('a browser restart kept level 2 and the coins');

  // A second tab on the same page is refused while the first plays.
  const second = await browser.newPage();
  await second.emulate({ viewport: phone, userAgent: 'Mozilla/5.0 (Linux; Android 14; Phone) Mobile' });
  await second.goto(url, { waitUntil: 'load' });
  await sleep(2000);
  const refusal = await second.evaluate(() => document.getElementById('status').textContent);
  if (!/ALREADY OPEN/.test(refusal)) fail('a second tab', `it was not refused (it shows "${refusal}")`);
  step('a second tab is refused');

  // A profile from the desktop game plays on in the page: made here by the desktop binary, taken in
  // through #import-profile (the file chooser a player meets), and read back out again.
  await second.close();
  await page.close();
  const desktop = path.join(downloads, 'desktop.db');
  for (const [key, value] of [['level', '5'], ['money', '777']]) {
    const r = spawnSync(args.binary, ['profile', 'set', key, 'int', value, '--profile', desktop], { encoding: 'utf8' });
    if (r.status !== 0) fail('making a desktop profile', r.stderr.trim());
  }
  ({ page, cdp } = await openGame(browser, '#import-profile'));
  current = page;
  await page.waitForSelector('#import-file', { visible: true, timeout: 30000 });
  const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }), page.click('#import-file')]);
  await chooser.accept([desktop]);
  await waitForEvent(page, 'progression start int level 5', 60, 'playing an imported desktop profile');
  const back = await exportProfile(page, 'exporting the imported profile');
  if (readProfile(back, 'money') !== '777') fail('the imported profile', 'its coins did not come through');
  step('a desktop profile imported into the page plays on at its level with its coins');
  console.log('web test: every step passed');
} catch (e) {
  // What the phone showed when the step failed.
  if (current) {
    await current.screenshot({ path: path.join(args.out, 'failure.png') }).catch(() => {});
    const log = await events(current).catch(() => '');
    console.error('web test: the end of the event log:\n' + log.trim().split('\n').slice(-12).join('\n'));
  }
  if (!process.exitCode) {
    console.error(`web test: FAILED: ${e.message}`);
    process.exitCode = 1;
  }
} finally {
  if (browser) await browser.close().catch(() => {});
  server.close();
  fs.rmSync(browserProfile, { recursive: true, force: true });
  fs.rmSync(downloads, { recursive: true, force: true });
}
