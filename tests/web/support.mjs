// What the browser test shares: the page's server, a headless Chromium held as a phone, real touches, and a
// check that a screenshot holds a real picture.
import {spawn} from 'node:child_process';
import {existsSync, mkdirSync} from 'node:fs';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {inflateSync} from 'node:zlib';

import {chromium} from 'playwright-core';

import {startServer} from '../../platform/web/serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const checkout = resolve(here, '..', '..');
export const webDir = process.env.BREAKSTACK_WEB_DIR || join(checkout, 'build', 'web');
export const shotDir = join(checkout, 'build', 'screenshots', 'web');
mkdirSync(shotDir, {recursive: true});

// Debian's Chromium, found on the PATH.
export const chromiumPath = process.env.PATH.split(':').map((folder) => join(folder, 'chromium'))
  .find((file) => existsSync(file)) || '/usr/bin/chromium';

export const phone = {viewport: {width: 412, height: 915}, deviceScaleFactor: 2.625, hasTouch: true, isMobile: true};

// SwiftShader draws WebGL2 through ANGLE, which presents frames far
// faster than its default path here.
export const chromiumArgs = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--disable-quic', '--use-gl=angle',
  '--use-angle=swiftshader', ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])];

export async function serve() {
  const server = await startServer({dir: webDir, host: '127.0.0.1', port: 0});
  return {server, url: `http://127.0.0.1:${server.address().port}/`};
}

export function launch() {
  return chromium.launch({executablePath: chromiumPath, headless: true, args: chromiumArgs});
}

// A Chromium of its own with a profile folder on disk, so that it can be killed outright and started again on
// the same IndexedDB.
export async function launchKillable(userDataDir) {
  // In a process group of its own, so that a kill takes its helper processes too: left running, they went on
  // writing to the profile folder after the test had ended.
  const child = spawn(chromiumPath, ['--headless', `--user-data-dir=${userDataDir}`, '--remote-debugging-port=0',
    ...chromiumArgs, 'about:blank'], {stdio: ['ignore', 'ignore', 'pipe'], detached: true});
  const endpoint = await new Promise((done, fail) => {
    let text = '';
    const timer = setTimeout(() => fail(new Error('Chromium did not open its debugging port')), 30000);
    child.stderr.on('data', (chunk) => {
      text += chunk;
      const match = /DevTools listening on (ws:\/\/\S+)/.exec(text);
      if (match) {
        clearTimeout(timer);
        done(match[1]);
      }
    });
    child.once('exit', () => fail(new Error('Chromium ended at start: ' + text.slice(-400))));
  });
  const browser = await chromium.connectOverCDP(endpoint);
  const kill = () => new Promise((done) => {
    if (child.exitCode !== null) return done();
    child.once('exit', done);
    process.kill(-child.pid, 'SIGKILL');
  });
  return {browser, kill};
}

// The page's messages go to the test's log, less the driver's chatter.
export function watch(page, name) {
  const errors = [];
  page.on('console', (message) => {
    const text = message.text();
    if (/GPU stall|GL Driver Message/.test(text)) return;
    if (message.type() === 'error' || /\[error\]/.test(text)) console.log(`  [${name}] ${text.slice(0, 240)}`);
  });
  page.on('pageerror', (error) => errors.push(error.message));
  return errors;
}

export async function ready(page) {
  await page.waitForFunction(() => window.breakstackReady === true, null, {timeout: 30000});
}

export const status = (page) => page.evaluate(() => window.breakstack.status());
export const profile = (page) => page.evaluate(() => window.breakstack.profile());
export const step = (page, frames, untilTouch = false) =>
  page.evaluate(([n, until]) => window.breakstack.step(n, until), [frames, untilTouch]);

// Plays what the bot planned for the coming frame as real touches on the page: touch start, move and end
// events through the browser's input pipeline, as a finger makes them.
export async function playPlannedTouches(page, cdp) {
  const s = await status(page);
  const due = (s.bot?.planned || []).filter((t) => t.frame === s.frames);
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {x: r.left, y: r.top};
  });
  for (const touch of due) {
    const type = {down: 'touchStart', move: 'touchMove', up: 'touchEnd'}[touch.kind];
    const points = touch.kind === 'up' ? [] : [{x: box.x + touch.x, y: box.y + touch.y, id: touch.finger}];
    await cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});
  }
  return due.length;
}

// Reads a PNG (8-bit RGB or RGBA, not interlaced) into its size and RGBA pixels.
export function decodePng(buffer) {
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 4;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('latin1', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(width * height * 4);
  const previous = Buffer.alloc(stride);
  const row = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? row[x - channels] : 0;
      const b = previous[x];
      const c = x >= channels ? previous[x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[x] = value & 255;
    }
    for (let x = 0; x < width; ++x) {
      pixels[(y * width + x) * 4] = row[x * channels];
      pixels[(y * width + x) * 4 + 1] = row[x * channels + 1];
      pixels[(y * width + x) * 4 + 2] = row[x * channels + 2];
      pixels[(y * width + x) * 4 + 3] = channels === 4 ? row[x * channels + 3] : 255;
    }
    row.copy(previous);
  }
  return {width, height, pixels};
}

// A real picture: the phone's full pixel size, many colours, and no single colour covering most of it (a blank,
// a one-colour clear or a page that drew nothing fail).
export function pictureFacts(png) {
  const {width, height, pixels} = decodePng(png);
  const counts = new Map();
  let samples = 0;
  for (let y = 0; y < height; y += 3) {
    for (let x = 0; x < width; x += 3) {
      const i = (y * width + x) * 4;
      const key = (pixels[i] >> 3) << 10 | (pixels[i + 1] >> 3) << 5 | pixels[i + 2] >> 3;
      counts.set(key, (counts.get(key) || 0) + 1);
      ++samples;
    }
  }
  const commonest = Math.max(...counts.values()) / samples;
  return {width, height, colours: counts.size, commonest};
}
