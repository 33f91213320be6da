// The page as a whole: a cue heard once a key has let the page sound, and Exit ending the program with the page
// saying so.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  useBrowser, openGame, press, advance, idle, titles, readRecord, boxOfColour, kMainTitle
} from './helpers.js';

const browser = useBrowser();

// Headless Chromium lets a page sound before any key, so the start cue's skipping is not seen here.
test('after the first key the cues play, and the audio rests between them', async () => {
  const page = await openGame(browser.context, browser.server.origin);
  await press(page, 'Alt+G', 'n');
  const startCues = await page.evaluate(() => window.gravolaTest.cuesStarted());
  // A piece that lands plays a cue: let the game run until one starts, then stop the clock while it plays out.
  await page.keyboard.down('ArrowDown');
  for (let step = 0; step < 100; ++step) {
    await advance(page, 100);
    if ((await page.evaluate(() => window.gravolaTest.cuesStarted())) > startCues) break;
  }
  await page.keyboard.up('ArrowDown');
  assert.ok((await page.evaluate(() => window.gravolaTest.cuesStarted())) > startCues,
    'expected a landing piece to start a cue');
  await page.waitForFunction(() => window.gravolaTest.framesPlayed() > 0);
  await page.waitForFunction(() => window.gravolaTest.audioState() === 'suspended');
});

const kMenuHighlight = [0, 0, 128];

// The deepest the program nests waits: the Name dialog's loop, opened from a timer tick, inside the menu's loop.
test('a game ending while the Game menu is open asks for the name from inside the menu loop', async () => {
  const page = await openGame(browser.context, browser.server.origin);
  await press(page, 'Alt+G', 'n');
  // Down goes down, the menu opens and takes Down's release, so the piece keeps dropping fast.
  await page.keyboard.down('ArrowDown');
  await idle(page);
  await press(page, 'Alt+G');
  await page.keyboard.up('ArrowDown');
  await idle(page);
  await advance(page, 500);
  assert.ok(await boxOfColour(page, kMenuHighlight), 'expected the Game menu open, its first item highlighted');
  let asked = false;
  for (let second = 0; second < 600 && !asked; ++second) {
    await advance(page, 1000);
    asked = (await titles(page)).includes('Name:');
  }
  assert.ok(asked, 'expected the Name dialog while the menu is open');
  await press(page, 'Tab');
  await page.keyboard.type('Deep');
  await idle(page);
  await press(page, 'Enter');
  assert.match(await readRecord(page) ?? '', /^[0-9]+ Deep\t$/, 'expected the name recorded from inside the menu loop');
  assert.deepEqual(await titles(page), [kMainTitle], 'expected the dialog gone and the main window left');
});

test('Exit ends the program and the page says the game has ended', async () => {
  const page = await openGame(browser.context, browser.server.origin);
  await press(page, 'Alt+G', 'x');
  await page.waitForFunction(() => document.body.dataset.state === 'ended');
  assert.equal(await page.locator('#desktop').isHidden(), true, 'expected the windows gone');
  assert.match(await page.locator('#ended').innerText(), /The game has ended/, 'expected the page to say so');
  await page.locator('#again').click();
  await page.waitForFunction(() => document.body.dataset.state === 'running' && document.querySelector('#desktop canvas'));
});
