// The page as a whole: a cue heard once a key has let the page sound, and Exit ending the program with the page
// saying so.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serveSite, launchPersistent, openGame, press, advance } from './helpers.js';

let server;
let context;
before(async () => {
  server = await serveSite();
  context = await launchPersistent(await mkdtemp(join(tmpdir(), 'gravola-web-')));
});
after(async () => {
  await context?.close();
  server?.close();
});

// Headless Chromium lets a page sound before any key, so the start cue's skipping is not seen here.
test('after the first key the cues play, and the audio rests between them', async () => {
  const page = await openGame(context, server.origin);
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

test('Exit ends the program and the page says the game has ended', async () => {
  const page = await openGame(context, server.origin);
  await press(page, 'Alt+G', 'x');
  await page.waitForFunction(() => document.body.dataset.state === 'ended');
  assert.equal(await page.locator('#desktop').isHidden(), true, 'expected the windows gone');
  assert.match(await page.locator('#ended').innerText(), /The game has ended/, 'expected the page to say so');
  await page.locator('#again').click();
  await page.waitForFunction(() => document.body.dataset.state === 'running' && document.querySelector('#desktop canvas'));
});
