// The web build in headless Chromium held as a phone (412 x 915 CSS pixels at a device pixel ratio of 2.625,
// touch, mobile): the first level drawn and won with real touches, saves that survive a reload and a browser
// killed in the middle of a save, the settlement card in three languages and the city, offline play, and the
// download's size. `make web` builds the page first.
import assert from 'node:assert/strict';
import {mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';
import {gzipSync} from 'node:zlib';

import {
  launch, launchKillable, pictureFacts, phone, playPlannedTouches, profile, ready, serve, shotDir, status, step,
  watch, webDir,
} from './support.mjs';

const PROFILE_KEYS = ['money', 'diamond', 'experience', 'userLevel', 'helmetLevel', 'gloveLevel', 'unlockItemIndex',
  'gameLevel', 'cityLevel', 'haveVoice', 'haveShake', 'alreadRate', 'isDontBackToCity'];
const FIRST_FRAME_BUDGET_MS = 3000;
const DOWNLOAD_BUDGET_BYTES = 8 * 1024 * 1024;
// Frames the tests let a level or a visit take before they call it stuck (minutes of game time).
const LEVEL_FRAMES = 30000;

let server;
let url;
let browser;

before(async () => {
  ({server, url} = await serve());
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function phonePage(name, init) {
  const context = await browser.newContext(phone);
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  return {context, page, errors: watch(page, name)};
}

async function shoot(page, name) {
  const file = join(shotDir, `${name}.png`);
  const png = await page.screenshot({path: file});
  const facts = pictureFacts(png);
  console.log(`  ${name}.png: ${facts.width}x${facts.height}, ${facts.colours} colours, ` +
    `the commonest covers ${(facts.commonest * 100).toFixed(0)}%`);
  assert.equal(facts.width, Math.round(412 * 2.625), `${name}: drawn at the device's pixel ratio`);
  assert.ok(facts.colours >= 40, `${name}: a real picture has many colours, not ${facts.colours}`);
  assert.ok(facts.commonest < 0.7, `${name}: one colour covers ${facts.commonest} of the picture`);
}

// Steps the page (frames drawn only when shown) until `done(status)` holds.
async function stepUntil(page, done, what, chunk = 240) {
  for (let frames = 0; frames < LEVEL_FRAMES; frames += chunk) {
    await step(page, chunk);
    const s = await status(page);
    if (done(s)) return s;
  }
  const s = await status(page);
  throw new Error(`${what} did not happen within ${LEVEL_FRAMES} frames; the bot was ${s.bot?.activity}`);
}

function assertCompleteProfile(text, what) {
  let record;
  assert.doesNotThrow(() => { record = JSON.parse(text); }, `${what}: the stored profile is JSON: ${text}`);
  assert.deepEqual(Object.keys(record), PROFILE_KEYS, `${what}: every field, in order`);
  return record;
}

describe('the game in a phone browser', () => {
  test('draws its first level within 3 s, keeps its frame times, fits the download budget and plays offline',
    async () => {
      const {context, page, errors} = await phonePage('first level');
      await page.goto(url + '?lang=en');
      await page.waitForFunction(() => window.breakstackFirstFrame > 0, null, {timeout: 30000});
      const firstFrame = await page.evaluate(() => window.breakstackFirstFrame);
      console.log(`  first drawn frame ${firstFrame.toFixed(0)} ms after navigation`);
      assert.ok(firstFrame < FIRST_FRAME_BUDGET_MS, `the first frame came ${firstFrame} ms after navigation`);

      const drawn = await status(page);
      assert.deepEqual(drawn.buffer, [1082, 2402], 'the canvas is the phone screen at its pixel ratio');

      const since = await page.evaluate(() => {
        window.breakstack.resetFrameTimes();
        return performance.now();
      });
      await page.waitForFunction(() => window.breakstack.status().frameTimes.count >= 60, null, {timeout: 120000});
      const [times, until] = await page.evaluate(() => [window.breakstack.status().frameTimes, performance.now()]);
      console.log(`  first level in the page: ${times.count} frames, mean ${times.meanMs.toFixed(2)} ms, ` +
        `95% within ${times.p95Ms.toFixed(2)} ms, ${times.over16_7} over 16.7 ms of work per frame; ` +
        `presented at ${(times.count * 1000 / (until - since)).toFixed(1)} frames per second by headless SwiftShader`);
      await shoot(page, 'first-level');

      let compressed = 0;
      for (const name of readdirSync(webDir)) compressed += gzipSync(readFileSync(join(webDir, name)), {level: 9}).length;
      console.log(`  download: ${(compressed / 1024 / 1024).toFixed(2)} MB compressed (gzip) for all of build/web`);
      assert.ok(compressed < DOWNLOAD_BUDGET_BYTES, `the download is ${compressed} bytes compressed`);

      // Once the service worker keeps the files, the page opens with no network at all.
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, {timeout: 30000});
      await context.setOffline(true);
      await page.reload();
      await page.waitForFunction(() => window.breakstackFirstFrame > 0, null, {timeout: 30000});
      console.log('  offline: the page reloaded and drew with the network off');
      assert.deepEqual(errors, []);
      await context.close();
    });

  test('a person\'s touches win the first level, with sound after the first touch, and a reload finds it won',
    async () => {
      const {context, page, errors} = await phonePage('touch play', () => {
        window.vibrations = 0;
        navigator.vibrate = () => { window.vibrations += 1; return true; };
        // Headless Chromium lets pages play sound at once; a phone's browser holds it until a first gesture.
        const Context = window.AudioContext;
        window.AudioContext = class extends Context {
          constructor(...options) {
            super(...options);
            this.started = false;
            super.suspend();
          }
          get state() { return this.started ? super.state : 'suspended'; }
          resume() {
            this.started = true;
            return super.resume();
          }
        };
      });
      await page.goto(url + '?step=1&bot=advise&skill=sure&lang=en');
      await ready(page);
      const cdp = await context.newCDPSession(page);
      await step(page, 1);
      assert.equal((await status(page)).soundStarted, false, 'sound waits for the first touch');
      assert.equal(await profile(page), JSON.stringify(Object.fromEntries(
        [[ 'money', 50], ['diamond', 0], ['experience', 0], ['userLevel', 0], ['helmetLevel', 0], ['gloveLevel', 0],
          ['unlockItemIndex', 0], ['gameLevel', 0], ['cityLevel', 0], ['haveVoice', true], ['haveShake', true],
          ['alreadRate', false], ['isDontBackToCity', false]])), 'a new player starts on the first level');

      let touches = 0;
      let s = await status(page);
      for (let guard = 0; s.bot.won < 1 && s.frames < LEVEL_FRAMES; ++guard) {
        await step(page, 600, true);
        touches += await playPlannedTouches(page, cdp);
        await step(page, 1);
        s = await status(page);
        assert.equal(s.bot.lost, 0, 'the level is not lost');
      }
      assert.equal(s.bot.won, 1, `the level was won (the bot was ${s.bot.activity})`);
      console.log(`  first level won with ${touches} touch events over ${s.frames} frames; ` +
        `${s.sounds} sounds, ${s.vibrations} vibration pulses`);
      assert.ok(s.soundStarted, 'sound started with the first touch');
      assert.ok(s.sounds > 0, 'the strikes made sounds');
      // The page's mix went through the game's limiter: heard, and never within 1 dB of full scale.
      const peakDb = 20 * Math.log10(s.soundPeak);
      console.log(`  ${s.soundFramesMixed} frames of sound mixed through the limiter, peak ${peakDb.toFixed(2)} dBFS`);
      assert.ok(s.soundFramesMixed > 0, 'the mix reached the limiter');
      assert.ok(peakDb > -40, `the level is heard (peak ${peakDb} dBFS)`);
      assert.ok(peakDb < -1, `the mix peaks at ${peakDb} dBFS`);
      assert.ok(await page.evaluate(() => window.vibrations) > 0, 'strong hits vibrate the phone');
      await shoot(page, 'first-level-won');
      await page.waitForFunction(() => !window.breakstack.status().storagePending, null, {timeout: 30000});

      await page.goto(url + '?step=1');
      await ready(page);
      const stored = assertCompleteProfile(await profile(page), 'after the reload');
      console.log(`  after the reload the stored profile has gameLevel ${stored.gameLevel}, money ${stored.money}`);
      assert.equal(stored.gameLevel, 1, 'the won level is in the stored profile');
      assert.deepEqual(errors, []);
      await context.close();
    });

  test('the settlement card reads right in Chinese, English and Thai, and the city is built', async () => {
    for (const lang of ['zh', 'en', 'th']) {
      const {context, page, errors} = await phonePage(`settlement ${lang}`);
      await page.goto(url + `?step=1&autoplay=1&skill=sure&pause=100000&lang=${lang}`);
      await ready(page);
      await stepUntil(page, (s) => s.bot.activity === 'reading the settlement card', `the ${lang} settlement card`);
      await step(page, 30);
      await shoot(page, `settlement-${lang}`);
      if (lang === 'en') {
        // The same player, back on the menu after a reload, taps the city button.
        await page.goto(url + '?step=1&lang=en');
        await ready(page);
        await step(page, 120);
        const button = await page.evaluate(() => window.breakstack.element('Menu_Panel', 'City_Button'));
        assert.ok(button, 'the menu shows the city button');
        await page.touchscreen.tap(button.x + button.width / 2, button.y + button.height / 2);
        await step(page, 180);
        assert.ok(await page.evaluate(() => window.breakstack.element('City_Panel', 'Menu_Button')),
          'the city is open');
        await shoot(page, 'city');
      }
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  test('the picture fills portrait screens from 9:16 to 9:21 and 3:4, follows rotation, and pauses when hidden',
    async () => {
      const {context, page, errors} = await phonePage('screens');
      await page.goto(url + '?step=1&lang=en');
      await ready(page);
      // CSS size, and the canvas expected: the whole screen when portrait, else a centred 3:4 portrait column.
      const screens = [
        {name: '9:16', width: 360, height: 640, canvas: [360, 640]},
        {name: '9:19.5', width: 393, height: 852, canvas: [393, 852]},
        {name: '9:21', width: 360, height: 840, canvas: [360, 840]},
        {name: '3:4 tablet', width: 768, height: 1024, canvas: [768, 1024]},
        {name: 'turned sideways', width: 915, height: 412, canvas: [309, 412]},
        {name: 'turned back', width: 412, height: 915, canvas: [412, 915]},
      ];
      const ratio = phone.deviceScaleFactor;
      for (const screen of screens) {
        await page.setViewportSize({width: screen.width, height: screen.height});
        await step(page, 2);
        const s = await status(page);
        assert.deepEqual(s.css.map(Math.round), screen.canvas, `${screen.name}: the canvas's CSS size`);
        assert.deepEqual(s.buffer, screen.canvas.map((v) => Math.round(v * ratio)),
          `${screen.name}: drawn at the device's pixel ratio`);
      }
      await shoot(page, 'first-level-turned-back');

      const setHidden = (hidden) => page.evaluate((value) => {
        Object.defineProperty(document, 'hidden', {value, configurable: true});
        Object.defineProperty(document, 'visibilityState', {value: value ? 'hidden' : 'visible', configurable: true});
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
      await setHidden(true);
      assert.equal((await status(page)).paused, true, 'a hidden page pauses');
      assert.equal(await step(page, 30), 0, 'no frame runs while hidden');
      await setHidden(false);
      assert.equal((await status(page)).paused, false, 'the game goes on when shown again');
      assert.equal(await step(page, 30), 30);
      assert.deepEqual(errors, []);
      await context.close();
    });

  test('a browser killed in the middle of a save finds a complete profile', async () => {
    const userDataDir = mkdtempSync(join(tmpdir(), 'breakstack-kill-'));
    try {
      let chrome = await launchKillable(userDataDir);
      let page = await chrome.browser.contexts()[0].newPage();
      watch(page, 'killed');
      // Holds the browser's write of the save open (its transaction never ends) once asked to, so that the kill
      // lands inside it.
      await page.addInitScript(() => {
        const put = IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function(...args) {
          const request = put.apply(this, args);
          if (window.holdSaves && !window.saveInFlight) {
            window.saveInFlight = true;
            const store = this;
            const keepOpen = () => { store.count().onsuccess = keepOpen; };
            keepOpen();
          }
          return request;
        };
      });
      await page.goto(url + '?step=1&autoplay=1&skill=sure&lang=en');
      await ready(page);
      await step(page, 1);
      await page.waitForFunction(() => !window.breakstack.status().storagePending, null, {timeout: 30000});
      const before = await profile(page);
      await page.evaluate(() => { window.holdSaves = true; });
      let inFlight = false;
      for (let frames = 0; !inFlight && frames < LEVEL_FRAMES; frames += 60) {
        await step(page, 60);
        inFlight = await page.evaluate(() => window.saveInFlight === true);
      }
      assert.ok(inFlight, 'the level saved the profile');
      const during = await profile(page);
      assert.notEqual(during, before, 'the save in flight changes the profile');
      await chrome.kill();

      chrome = await launchKillable(userDataDir);
      page = await chrome.browser.contexts()[0].newPage();
      const errors = watch(page, 'after the kill');
      await page.goto(url + '?step=1');
      await ready(page);
      const stored = await profile(page);
      assertCompleteProfile(stored, 'after the kill');
      assert.ok(stored === before || stored === during, `the stored profile is one that was saved: ${stored}`);
      console.log(`  killed during a save: the stored profile is complete, the ${stored === before ? 'old' : 'new'} one`);
      assert.deepEqual(errors, []);
      await chrome.kill();
    } finally {
      // A killed browser's helper processes outlive it for a moment and may still write to its cache.
      rmSync(userDataDir, {recursive: true, force: true, maxRetries: 10, retryDelay: 100});
    }
  });

  test('without browser storage the game says so once and plays on', async () => {
    const {context, page} = await phonePage('no storage', () => {
      Object.defineProperty(window, 'indexedDB', {value: undefined});
    });
    await page.goto(url + '?step=1&autoplay=1&lang=en');
    await ready(page);
    await step(page, 600);
    const notice = await page.evaluate(() => document.getElementById('notice').textContent);
    assert.match(notice, /cannot be saved/);
    assert.equal(await page.evaluate(() => window.breakstackNotices), 1, 'said once');
    const s = await status(page);
    assert.equal(s.saving, false, 'the game knows it saves nothing');
    assert.ok(s.frames >= 600, 'the game plays on');
    console.log(`  without storage: "${notice}"`);
    await context.close();
  });
});
