// Takes the README's pictures of the page: a phone standing up in the middle of a game played with the pad, and a
// 1920x1080 screen asking for the name at a game's end. Run after the browser build:
//   node tests/web/screenshots.mjs [output folder, docs/ by default]
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  serveSite, launchPersistent, openGame, idle, advance, tapAt, touchScreen, padButton, dropByTouch, dropToGameOver,
  press, kGameItem, kNewItem, kMainTitle
} from './helpers.js';

const output = process.argv[2] ?? new URL('../../docs', import.meta.url).pathname;
const server = await serveSite();

// The page as a player sees it on every visit after the first: the first visit's hint keeps its room once gone.
async function open(options) {
  const context = await launchPersistent(mkdtempSync(join(tmpdir(), 'gravola-shot-')), options);
  await context.addInitScript(() => localStorage.setItem('gravola.played', '1'));
  return { context, page: await openGame(context, server.origin) };
}

try {
  {
    const { context, page } = await open({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true,
      hasTouch: true });
    await tapAt(page, kMainTitle, ...kGameItem);
    await tapAt(page, kMainTitle, ...kNewItem);
    const fingers = await touchScreen(page);
    const drop = dropByTouch(page, fingers);
    // A few pieces laid down to either side, then one on its way.
    for (const [name, taps] of [['Left', 4], ['Right', 4], ['Left', 2], ['Right', 2], ['Left', 0]]) {
      for (let tap = 0; tap < taps; ++tap) {
        await fingers.down(1, await padButton(page, name));
        await fingers.up(1);
        await idle(page);
      }
      await drop.down();
      await advance(page, 1500);
      await drop.up();
      await idle(page);
    }
    await advance(page, 1200);
    await page.screenshot({ path: join(output, 'page-phone.png') });
    await context.close();
  }
  {
    const { context, page } = await open({ viewport: { width: 1920, height: 1080 }, deviceScaleFactor: 1 });
    await press(page, 'Alt+G', 'n');
    await dropToGameOver(page);
    await page.screenshot({ path: join(output, 'page-1920x1080.png') });
    await context.close();
  }
} finally {
  server.close();
}
