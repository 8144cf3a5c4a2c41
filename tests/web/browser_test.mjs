// The browser build in a real browser: the system's headless Chromium, driven by
// playwright-core, on a phone-sized screen (390 x 844 CSS pixels at a device ratio of 3).
//   node tests/web/browser_test.mjs [build-web]
// Screenshots and figures go to tests/web/out/. Set PINFLOW_CHROMIUM to use another browser.
import { chromium } from 'playwright-core';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../web/serve.mjs';
import { browserArgs, dump, findChromium, locate, until } from './page.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.argv[2] || join(here, '../../build-web'));
const out = join(here, 'out');
mkdirSync(out, { recursive: true });

const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

const server = await serve(site, 0);
const base = `http://127.0.0.1:${server.address().port}/`;
const executablePath = findChromium();
const profile = mkdtempSync(join(tmpdir(), 'pinflow-browser-'));
const figures = {};
let passed = 0, failed = 0;

async function check(name, fn) {
  const t0 = Date.now();
  try {
    await fn();
    passed++;
    console.log(`ok    ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failed++;
    console.log(`FAIL  ${name}: ${e.stack || e}`);
  }
}
function expect(cond, what) {
  if (!cond) throw new Error(what);
}

// A browser with its own profile folder: a second launch on the same folder is a browser restart.
async function launch(dir = profile, options = {}) {
  return chromium.launchPersistentContext(dir, { executablePath, headless: true, args: browserArgs,
                                                 ...phone, ...options });
}
async function open(ctx, query = '') {
  const page = ctx.pages()[0] || await ctx.newPage();
  page.on('pageerror', (e) => console.log(`  page error: ${e.message}`));
  await page.goto(base + query);
  return page;
}
async function firstFrame(page) {
  await page.waitForFunction(() => window.pinflow && window.pinflow.stats.firstFrameMs !== null, null,
                             { timeout: 30000 });
  return page.evaluate(() => window.pinflow.stats.firstFrameMs);
}
// The game's state, as a headless dump writes it, with the objects asked for.
// Every ball in play has come to rest (moved less than a hundredth over half a second).
async function ballsAtRest(page) {
  let last = null;
  await until(page, 'the balls to come to rest', async () => {
    const s = await dump(page);
    const b = s.balls || [];
    const still = last && b.length > 0 && b.length === last.length &&
      b.every((p, i) => Math.hypot(p.x - last[i].x, p.y - last[i].y) < 0.01);
    last = b;
    if (!still) await page.waitForTimeout(400);
    return still;
  }, 40000);
}
async function touch(page, path) {
  const at = await until(page, `${path} on screen`, () => locate(page, path), 10000);
  await page.touchscreen.tap(at.x, at.y);
  return at;
}
// PLAY at once, as a player touches it (in the middle of the menu's launch pour), touched again
// while the menu stays: a touch in the first moments after the store has loaded can be lost.
async function play(page) {
  const button = 'Canvas/MenuPanel/PlayButton';
  for (let tries = 0; tries < 3; ++tries) {
    await touch(page, button);
    try {
      return await until(page, 'the gameplay panel', () => panel(page, 'Canvas/GameplayPanel'), 5000);
    } catch (e) {
      if (!(await locate(page, button))) break;  // the menu has gone: the touch took
    }
  }
  return until(page, 'the gameplay panel', () => panel(page, 'Canvas/GameplayPanel'), 15000);
}
const stored = async (page) => (await dump(page)).store || {};
const panel = async (page, path) => (await dump(page)).panels?.[path] === true;
// The share of the screenshot's pixels in the box (fractions of the page) of a kind of colour.
const kinds = {
  green: 'g > r + 50 && g > b + 30',
  white: 'r > 230 && g > 230 && b > 230',
};
async function share(page, png, box, kind) {
  return page.evaluate(async ({ data, box, test }) => {
    const is = new Function('r', 'g', 'b', `return ${test};`);
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const x0 = Math.floor(box[0] * img.width), y0 = Math.floor(box[1] * img.height);
    const w = Math.floor((box[2] - box[0]) * img.width), h = Math.floor((box[3] - box[1]) * img.height);
    const px = g.getImageData(x0, y0, w, h).data;
    let hits = 0;
    for (let i = 0; i < px.length; i += 4) if (is(px[i], px[i + 1], px[i + 2])) hits++;
    return hits / (px.length / 4);
  }, { data: png.toString('base64'), box, test: kinds[kind] });
}

// A phone's browser lets sound start only in a user's gesture (headless Chromium lets any page
// start it at once), so the page is given a phone's rule: an AudioContext made before the first
// keydown, mousedown, touchend or pointerup stays suspended, and resume() does nothing until
// then. Each block of samples the game hands to the browser's audio output is tapped there:
// window.pinflowSound holds [page time, loudest sample] for every block.
async function phoneAudio(ctx) {
  await ctx.addInitScript(() => {
    let activated = false;
    const gesture = (e) => {
      if (!e.isTrusted) return;
      if (e.type === 'pointerdown' && e.pointerType !== 'mouse') return;
      if (e.type === 'pointerup' && e.pointerType === 'mouse') return;
      activated = true;
    };
    for (const t of ['keydown', 'mousedown', 'pointerdown', 'pointerup', 'touchend']) window.addEventListener(t, gesture, true);
    const Real = window.AudioContext;
    class PhoneAudioContext extends Real {
      constructor(...a) {
        super(...a);
        if (!activated) super.suspend();
      }
      resume() { return activated ? super.resume() : new Promise(() => {}); }
    }
    window.AudioContext = window.webkitAudioContext = PhoneAudioContext;

    window.pinflowSound = [];
    const connect = AudioNode.prototype.connect;
    AudioNode.prototype.connect = function (dest, ...rest) {
      if (dest instanceof AudioDestinationNode && this instanceof ScriptProcessorNode && this.onaudioprocess &&
          !this.pinflowTapped) {
        this.pinflowTapped = true;
        const fill = this.onaudioprocess;
        this.onaudioprocess = function (e) {
          fill.call(this, e);
          let peak = 0;
          for (let c = 0; c < e.outputBuffer.numberOfChannels; c++)
            for (const x of e.outputBuffer.getChannelData(c)) peak = Math.max(peak, Math.abs(x));
          window.pinflowSound.push([performance.now(), peak]);
        };
      }
      return connect.call(this, dest, ...rest);
    };
  });
}
// The loudest sample of each block handed to the audio output over the next `ms`.
const sound = async (page, ms) => {
  const from = await page.evaluate(() => performance.now());
  await page.waitForTimeout(ms);
  return page.evaluate((from) => window.pinflowSound.filter(([t]) => t > from).map(([, p]) => p), from);
};
const loudest = (xs) => Math.max(0, ...xs);
const median = (xs) => (xs.length ? [...xs].sort((a, b) => a - b)[xs.length >> 1] : 0);
// What the game's mixer has sounding (the exported pinflow_audio).
const mixer = async (page) => JSON.parse(await page.evaluate(() => Module.ccall('pinflow_audio', 'string', [], [])));
const music = (m) => m.playing.some((p) => p.object === 'mainMusic');

const completePanel = 'Canvas/LevelCompletedPanel';
const nextButton = 'Canvas/LevelCompletedPanel/Panel/Buttons/NextButton';
const coinsLine = 'Canvas/LevelCompletedPanel/Panel/CoinsLine';

try {
  await check('a stored solution replays headless in the page and its trace says the level was won', async () => {
    const ctx = await launch(mkdtempSync(join(tmpdir(), 'pinflow-replay-')));
    try {
      const q = new URLSearchParams();
      q.append('script', JSON.stringify({ do: 'wait_for', type: 'level', name: 'started', timeout: 5 }));
      q.append('script', JSON.stringify({ do: 'press', target: 'Canvas/MenuPanel/PlayButton' }));
      q.append('script', 'solutions/level01.jsonl');
      const page = await open(ctx, '?' + q);
      await page.waitForFunction(() => window.pinflow && window.pinflow.run, null, { timeout: 60000 });
      const run = await page.evaluate(() => window.pinflow.run);
      writeFileSync(join(out, 'replay_trace.jsonl'), run.trace);
      const records = run.trace.split('\n').filter(Boolean).map((l) => JSON.parse(l));
      expect(run.code === 0, `exit ${run.code}`);
      expect(records.at(-1).type === 'end' && records.at(-1).reason === 'script_done',
             `last record ${JSON.stringify(records.at(-1))}`);
      expect(records.some((r) => r.type === 'level' && r.event === 'completed' && r.level === 1), 'no level 1 completed record');
      const errors = records.filter((r) => r.type === 'log' && r.level === 'error');
      expect(errors.length === 0, `error lines: ${JSON.stringify(errors)}`);
    } finally {
      await ctx.close();
    }
  });

  await check('level 1 played by touch to the complete panel; the progress survives a reload and a browser restart', async () => {
    let ctx = await launch();
    try {
      let page = await open(ctx);
      figures.firstFrameMs = await firstFrame(page);
      await until(page, 'the store to load from IndexedDB',
                  () => page.evaluate(() => window.pinflow.stats.storage === 'indexeddb'), 10000);
      await page.screenshot({ path: join(out, 'menu.png') });
      expect(!(await stored(page)).LevelCompleted, 'a fresh profile already has progress');

      await touch(page, 'Canvas/MenuPanel/PlayButton');
      await until(page, 'the gameplay panel', () => panel(page, 'Canvas/GameplayPanel'), 15000);
      await ballsAtRest(page);
      // Frames while the balls rest on the pin: the steady cost of a frame in play.
      const before = await page.evaluate(() => ({ n: window.pinflow.stats.frames, t: performance.now(),
                                                  w: window.pinflow.stats.workMs.length }));
      await page.waitForTimeout(3000);
      Object.assign(figures, await page.evaluate((b) => {
        const s = window.pinflow.stats;
        const w = s.workMs.slice(b.w).sort((x, y) => x - y);
        return { playFps: (s.frames - b.n) / ((performance.now() - b.t) / 1000),
                 workMsMedian: w[w.length >> 1], workMsP95: w[Math.floor(w.length * 0.95)] };
      }, before));
      await page.screenshot({ path: join(out, 'level1.png') });

      await touch(page, 'board:Pin1');
      await until(page, 'the complete panel', () => panel(page, completePanel), 40000);
      // The game may show an interstitial over it; a player closes it with its button.
      const ad = await until(page, 'an interstitial', () => locate(page, 'ads:close'), 8000).catch(() => null);
      if (ad) {
        await page.screenshot({ path: join(out, 'interstitial.png') });
        await page.touchscreen.tap(ad.x, ad.y);
        await until(page, 'the interstitial to close', async () => !(await locate(page, 'ads:close')), 5000);
      }
      // Its buttons come in a moment after the panel shows.
      await until(page, 'the Next button on screen', async () => !!(await locate(page, nextButton)) &&
                  (await dump(page, [nextButton])).objects[nextButton].active, 10000);
      await page.waitForTimeout(2500);
      const shot = await page.screenshot({ path: join(out, 'complete.png') });
      // The panel is drawn where the game says it is: a green button where its Next button is
      // (the text on the button is white), and the white card beside its coins line (the
      // buttons stand below the card).
      const at = await locate(page, nextButton);
      const fx = at.x / phone.viewport.width, fy = at.y / phone.viewport.height;
      const line = await locate(page, coinsLine);
      const cy = line.y / phone.viewport.height;
      const green = await share(page, shot, [fx - 0.2, fy - 0.012, fx + 0.2, fy + 0.012], 'green');
      const card = await share(page, shot, [0.13, cy - 0.01, 0.2, cy + 0.01], 'white');
      expect(green > 0.4 && card > 0.8, `no complete panel on the screenshot (Next at ${fx.toFixed(2)}, ${fy.toFixed(2)}; ` +
             `coins line at ${cy.toFixed(2)}): ${(green * 100).toFixed(0)}% green button, ${(card * 100).toFixed(0)}% white card`);

      await until(page, 'the win in the store', async () => (await stored(page)).LevelCompleted >= 1, 10000);
      await until(page, 'the copy to IndexedDB',
                  () => page.evaluate(() => window.pinflow.stats.syncs > 0 && !Module.pfStoreSyncPending()), 10000);
      const kept = await stored(page);

      await page.reload();
      await firstFrame(page);
      const afterReload = await stored(page);
      expect(afterReload.LevelCompleted === kept.LevelCompleted,
             `after a reload LevelCompleted is ${afterReload.LevelCompleted}, was ${kept.LevelCompleted}`);
      await ctx.close();

      ctx = await launch();
      page = await open(ctx);
      await firstFrame(page);
      const afterRestart = await stored(page);
      expect(JSON.stringify(afterRestart) === JSON.stringify(kept),
             `after a restart the store is ${JSON.stringify(afterRestart)}, was ${JSON.stringify(kept)}`);
    } finally {
      await ctx.close();
    }
  });

  await check('sound starts with the first touch; the sound switch silences everything, the music switch the music', async () => {
    const ctx = await launch(mkdtempSync(join(tmpdir(), 'pinflow-audio-')));
    try {
      await phoneAudio(ctx);
      const page = await open(ctx);
      await firstFrame(page);
      const before = await sound(page, 500);
      const state = await page.evaluate(() => window.pinflow.audio);
      expect(state === 'suspended' && loudest(before) === 0, `before any touch the sound is ${state}, ${loudest(before)} went out`);

      await touch(page, 'Canvas/MenuPanel/SettingsButton');
      await until(page, 'the sound to start', () => page.evaluate(() => window.pinflow.audio === 'running'), 3000);
      await until(page, 'the settings panel', () => panel(page, 'Canvas/SettingsPanel'), 5000);
      const on = await sound(page, 1000);
      expect(music(await mixer(page)) && median(on) > 0.005,
             `music: ${JSON.stringify(await mixer(page))}, loudest sample ${median(on)} in a typical block`);
      figures.musicPeak = median(on);

      const sw = 'Canvas/SettingsPanel/Panel/';
      await touch(page, sw + 'Sound/Switch');
      await until(page, 'the listener off', async () => (await mixer(page)).volume === 0, 2000);
      const off = await sound(page, 1200);
      expect(off.length > 20 && loudest(off) === 0, `sound off, yet ${loudest(off)} went out (${off.length} blocks)`);
      await touch(page, sw + 'Sound/Switch');
      await until(page, 'the listener on', async () => (await mixer(page)).volume === 1, 2000);
      expect(median(await sound(page, 800)) > 0.005, 'no sound after the sound switch came back on');

      await touch(page, sw + 'Music/Switch');
      await until(page, 'the music to stop', async () => !music(await mixer(page)), 2000);
      await page.waitForTimeout(200);  // the switch's own click
      const quiet = await sound(page, 1200);
      expect(median(quiet) === 0, `music off, yet ${median(quiet)} went out in a typical block`);
      // Sounds still play with the music off: the close button's click.
      const at = await locate(page, sw + 'CloseButton');
      const from = await page.evaluate(() => performance.now());
      await page.touchscreen.tap(at.x, at.y);
      await until(page, 'the settings panel to close', async () => !(await panel(page, 'Canvas/SettingsPanel')), 3000);
      await page.waitForTimeout(300);
      const click = await page.evaluate((from) => window.pinflowSound.filter(([t]) => t > from).map(([, p]) => p), from);
      expect(loudest(click) > 0.005, `no click with the music off (${loudest(click)})`);
    } finally {
      await ctx.close();
    }
  });

  await check('a tab killed right after a write, before IndexedDB has it, keeps that write', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'pinflow-killed-'));
    let ctx = await launch(dir);
    try {
      let page = await open(ctx);
      await firstFrame(page);
      await until(page, 'the store to load from IndexedDB',
                  () => page.evaluate(() => window.pinflow.stats.storage === 'indexeddb'), 10000);
      await play(page);
      // From here on no copy to IndexedDB finishes, as when the tab is gone before one does.
      await page.evaluate(() => {
        const real = FS.syncfs;
        FS.syncfs = function (populate) { if (populate) return real.apply(this, arguments); };
      });
      // The first pin pulled ends the tutorial: a write. Pulled once the level has come in and
      // its balls rest (the backing store may still be fitting itself to the frame rate).
      await ballsAtRest(page);
      await touch(page, 'board:Pin1');
      await until(page, 'the tutorial done in the store', async () => (await stored(page)).TutorialDone === 1, 10000);
      const kept = await stored(page);
      const cdp = await ctx.newCDPSession(page);
      await Promise.race([cdp.send('Page.crash').catch(() => {}), page.waitForEvent('crash')]);

      page = await ctx.newPage();
      await page.goto(base);
      await firstFrame(page);
      const reopened = await stored(page);
      expect(JSON.stringify(reopened) === JSON.stringify(kept),
             `after the kill the store is ${JSON.stringify(reopened)}, was ${JSON.stringify(kept)}`);
      // That start copies it to IndexedDB, and the journal goes.
      await until(page, 'the copy to IndexedDB and the journal gone', () => page.evaluate(() =>
        window.pinflow.stats.syncs > 0 && !Module.pfStoreSyncPending() && localStorage.length === 0), 10000);
      await ctx.close();
      ctx = await launch(dir);
      page = await open(ctx);
      await firstFrame(page);
      const restarted = await stored(page);
      expect(JSON.stringify(restarted) === JSON.stringify(kept),
             `after a restart the store is ${JSON.stringify(restarted)}, was ${JSON.stringify(kept)}`);
    } finally {
      await ctx.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });

  await check('a second tab waits and says so while the first plays, then takes over with its progress', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'pinflow-tabs-'));
    const ctx = await launch(dir);
    try {
      const first = await open(ctx);
      await firstFrame(first);
      await until(first, 'the store to load from IndexedDB',
                  () => first.evaluate(() => window.pinflow.stats.storage === 'indexeddb'), 10000);
      const second = await ctx.newPage();
      await second.goto(base);
      await until(second, 'the second tab to wait', () => second.evaluate(() => window.pinflow?.stats.tab === 'waiting'), 10000);
      const notice = second.locator('#notice');
      expect(await notice.isVisible() && /already open in another tab/.test(await notice.textContent()),
             `second tab's notice: ${await notice.textContent()}`);
      await second.screenshot({ path: join(out, 'second_tab.png') });

      // The first tab plays on and writes: the tutorial ends with the first pin pulled.
      await first.bringToFront();
      await touch(first, 'Canvas/MenuPanel/PlayButton');
      await until(first, 'the gameplay panel', () => panel(first, 'Canvas/GameplayPanel'), 15000);
      await ballsAtRest(first);
      await touch(first, 'board:Pin1');
      await until(first, 'the tutorial done in the store', async () => (await stored(first)).TutorialDone === 1, 10000);
      await until(first, 'the copy to IndexedDB',
                  () => first.evaluate(() => window.pinflow.stats.syncs > 0 && !Module.pfStoreSyncPending()), 10000);
      const kept = await stored(first);
      const waiting = await second.evaluate(() => ({ frames: window.pinflow.stats.frames, storage: window.pinflow.stats.storage }));
      expect(waiting.frames === 0 && waiting.storage === 'loading', `the waiting tab ran: ${JSON.stringify(waiting)}`);

      await first.close();
      await second.bringToFront();
      await firstFrame(second);
      const took = await stored(second);
      expect(JSON.stringify(took) === JSON.stringify(kept),
             `the second tab's store is ${JSON.stringify(took)}, the first left ${JSON.stringify(kept)}`);
      expect(!(await notice.isVisible()), 'the notice stays after the second tab took over');
    } finally {
      await ctx.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });

  await check('storage the browser refuses is told to the player, and the game still plays', async () => {
    const ctx = await launch(mkdtempSync(join(tmpdir(), 'pinflow-refused-')));
    try {
      await ctx.addInitScript(() => {
        Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('denied', 'SecurityError'); } });
      });
      const page = await open(ctx);
      await firstFrame(page);
      const notice = await page.locator('#notice');
      expect(await notice.isVisible(), 'no notice');
      const text = await notice.textContent();
      expect(/does not let the game keep your progress/.test(text), `notice: ${text}`);
      await page.screenshot({ path: join(out, 'refused.png') });
      const frames = await page.evaluate(() => window.pinflow.stats.frames);
      await page.waitForTimeout(500);
      expect(await page.evaluate(() => window.pinflow.stats.frames) > frames, 'the game stopped');
    } finally {
      await ctx.close();
    }
  });
} finally {
  server.close();
  rmSync(profile, { recursive: true, force: true });
}

console.log(`browser figures: ${JSON.stringify(figures)}`);
writeFileSync(join(out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
console.log(`browser: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
