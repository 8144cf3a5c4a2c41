// What the browser test and the frame-rate tool share: finding the system's Chromium, its
// offline arguments, and reading the page through the game's exported functions.
import { execFileSync } from 'node:child_process';

export function findChromium() {
  if (process.env.PINFLOW_CHROMIUM) return process.env.PINFLOW_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* not this one */ }
  }
  throw new Error('no chromium on PATH (install Debian\'s chromium or set PINFLOW_CHROMIUM)');
}

// The machine has no network beyond the loopback: Chromium must not try to reach out.
export const browserArgs = ['--disable-quic', '--no-first-run', '--disable-background-networking',
                            '--disable-component-update', '--disable-sync'];

// The game's state as JSON (store, panels, and the named objects).
export async function dump(page, objects = []) {
  return JSON.parse(await page.evaluate((o) => Module.ccall('pinflow_dump', 'string', ['string'], [o]),
                                        objects.join('\n')));
}
// Where an object is on the page, in CSS pixels (null when it has no place on screen).
export async function locate(page, path) {
  const s = await page.evaluate((p) => Module.ccall('pinflow_locate', 'string', ['string'], [p]), path);
  if (!s) return null;
  const [x, y] = s.split(' ').map(Number);
  return { x, y };
}
// Polls `fn` until it gives something truthy, and returns that.
export async function until(page, what, fn, timeoutMs, everyMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await page.waitForTimeout(everyMs);
  }
}
