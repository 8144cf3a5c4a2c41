// Frames per second in play, measured in the page: requestAnimationFrame timings over several
// seconds of level 1 with its balls moving, on a phone-sized screen (390 x 844 CSS pixels).
//   node tests/web/fps.mjs [build-web] [config ...]
// A config is RENDERER@RATIO[?query], e.g. webgl@3, software@3, auto@3 (the page's own choice),
// software@3?adapt=0&backing=1 (a fixed backing store); default: auto at ratios 1, 2 and 3.
// The page is given PINFLOW_FPS_SETTLE seconds (default 6) to fit its backing store to the frame
// rate before the menu is measured. Prints a line per config and writes tests/web/out/fps.json.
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
const configs = process.argv.length > 3 ? process.argv.slice(3)
  : ['auto@1', 'auto@2', 'auto@3'];
const seconds = Number(process.env.PINFLOW_FPS_SECONDS || 5);
const settle = Number(process.env.PINFLOW_FPS_SETTLE ?? 6);

const server = await serve(site, 0);
const base = `http://127.0.0.1:${server.address().port}/`;
const executablePath = findChromium();

// rAF intervals and the game's own frames over `ms`, and how far the balls moved meanwhile.
async function measure(page, ms) {
  const b0 = (await dump(page)).balls || [];
  const r = await page.evaluate((ms) => new Promise((done) => {
    const s = window.pinflow.stats;
    const t = [], f0 = s.frames, w0 = s.workMs.length;
    const tick = (now) => {
      t.push(now);
      if (now - t[0] < ms) requestAnimationFrame(tick);
      else {
        const gaps = t.slice(1).map((x, i) => x - t[i]).sort((a, b) => a - b);
        const w = s.workMs.slice(w0).sort((a, b) => a - b);
        done({ rafFps: (t.length - 1) / ((t.at(-1) - t[0]) / 1000), gameFps: (s.frames - f0) / ((t.at(-1) - t[0]) / 1000),
               gapMedian: gaps[gaps.length >> 1], gapP95: gaps[Math.floor(gaps.length * 0.95)],
               workMedian: w[w.length >> 1], workP95: w[Math.floor(w.length * 0.95)],
               canvas: [Module.canvas.width, Module.canvas.height], renderer: s.renderer,
               level: s.backing.level, changes: s.backing.changes.length });
      }
    };
    requestAnimationFrame(tick);
  }), ms);
  const b1 = (await dump(page)).balls || [];
  let moved = 0;
  for (let i = 0; i < Math.min(b0.length, b1.length); i++) if (Math.hypot(b1[i].x - b0[i].x, b1[i].y - b0[i].y) > 0.05) moved++;
  return { ...r, balls: b1.length, moved };
}

const rows = [];
for (const config of configs) {
  const [, renderer, ratio, extra] = config.match(/^(\w+)@([\d.]+)(?:\?(.*))?$/);
  const dir = mkdtempSync(join(tmpdir(), 'pinflow-fps-'));
  const ctx = await chromium.launchPersistentContext(dir, {
    executablePath, headless: true, args: browserArgs, viewport: { width: 390, height: 844 },
    deviceScaleFactor: Number(ratio), isMobile: true, hasTouch: true });
  try {
    const q = new URLSearchParams(extra || '');
    if (renderer !== 'auto') q.set('renderer', renderer);
    const page = ctx.pages()[0] || await ctx.newPage();
    await page.goto(base + '?' + q);
    await page.waitForFunction(() => window.pinflow && window.pinflow.stats.firstFrameMs !== null, null, { timeout: 30000 });
    await page.waitForTimeout(settle * 1000);
    const menu = await measure(page, 2000);
    const play = await until(page, 'Play', () => locate(page, 'Canvas/MenuPanel/PlayButton'), 10000);
    await page.touchscreen.tap(play.x, play.y);
    await until(page, 'the gameplay panel', async () => (await dump(page)).panels?.['Canvas/GameplayPanel'] === true, 15000);
    const pour = await measure(page, seconds * 1000);
    await page.screenshot({ path: join(out, `fps-${config.replace(/[^\w@.]/g, '_')}.png`) });
    const pin = await locate(page, 'board:Pin1');
    if (pin) await page.touchscreen.tap(pin.x, pin.y);
    const roll = await measure(page, 3000);
    const row = { config, menu, pour, roll, backing: await page.evaluate(() => window.pinflow.stats.backing.changes) };
    rows.push(row);
    console.log(`${config.padEnd(28)} ${pour.renderer} canvas menu ${menu.canvas.join('x')} play ${pour.canvas.join('x')}/${roll.canvas.join('x')} ` +
                `(${roll.changes} changes)  menu ${menu.rafFps.toFixed(1)}  ` +
                `pour raf ${pour.rafFps.toFixed(1)} game ${pour.gameFps.toFixed(1)} (p95 gap ${pour.gapP95.toFixed(1)} ms, ` +
                `work ${pour.workMedian?.toFixed(1)}/${pour.workP95?.toFixed(1)} ms, ${pour.moved}/${pour.balls} moving)  ` +
                `roll raf ${roll.rafFps.toFixed(1)} game ${roll.gameFps.toFixed(1)} (${roll.moved}/${roll.balls} moving)`);
  } finally {
    await ctx.close();
    rmSync(dir, { recursive: true, force: true });
  }
}
server.close();
writeFileSync(join(out, 'fps.json'), JSON.stringify(rows, null, 2) + '\n');
