// The record: a game over with Down held, the Name dialog writing "<score> <name>\t", a lower score keeping it; the
// record surviving a reload and a restart of the browser on the same profile; Hi-scores and About; persistent
// storage asked for; a close right after Enter; two tabs, and several whose saves cross; the Save record and Load
// record buttons.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  useBrowser, openGame, press, idle, titles, readRecord, recordName, dropToGameOver, pictureDigest,
  clickAt, kHiScoresItem, kAboutItem, kHiScoresButton, launchPersistent, siteDir, kMainTitle, engines, kEngines
} from './helpers.js';

const browser = useBrowser();

let recorded;  // what Chromium's first test wrote, for the tests after it

// A game played to its end and the record made, then kept over a reload and a restart: in each engine. Chromium's
// run always comes, for the tests after it stand on its record.
for (const engine of ['chromium', ...engines.filter((name) => name !== 'chromium')]) {
  describe(`in ${engine}`, () => {
    const inEngine = engine === 'chromium' ? browser : useBrowser(engine);
    let made;

    test('a game over asks for the name in the Name dialog and writes "<score> <name>\\t"', async () => {
      const page = await openGame(inEngine.context, inEngine.server.origin);
      assert.equal(await readRecord(page), null, 'expected a fresh profile to hold no record');
      await press(page, 'Alt+G', 'n');
      assert.ok(await dropToGameOver(page), 'expected the game to end with Down held');
      assert.deepEqual(await titles(page), [kMainTitle, 'Name:'], 'expected the Name dialog above the main window');
      await press(page, 'Tab');
      await page.keyboard.type('Web');
      await idle(page);
      await press(page, 'Enter');
      made = await readRecord(page);
      assert.match(made ?? '', /^[1-9][0-9]* Web\t$/, 'expected the score, a space, the name and a tab');
      assert.deepEqual(await titles(page), [kMainTitle], 'expected the dialog gone');

      // A score below the record leaves it as it is.
      const [score] = made.split(' ');
      const higher = `${Number(score) + 100000} Best\t`;
      await page.evaluate((text) => window.gravolaTest.writeRecord(text), higher);
      await press(page, 'Alt+G', 'n');
      await recordName(page, 'Low');
      assert.equal(await readRecord(page), higher, 'expected a lower score to keep the record');
      await page.evaluate((text) => window.gravolaTest.writeRecord(text), made);
      await press(page, 'Alt+G', 'n');
      await recordName(page, 'Web');
      made = await readRecord(page);
      if (engine === 'chromium') recorded = made;
    });

    test('the record survives a reload', async () => {
      assert.ok(made, 'expected the test before to have made a record');
      const page = await openGame(inEngine.context, inEngine.server.origin);
      assert.equal(await readRecord(page), made, 'expected the record after a reload');
    });

    const skip = !kEngines[engine].keepsProfile &&
      'WebKitGTK\'s automation mode keeps no data once the browser closes, and MiniBrowser takes no profile folder';
    test('the record survives a restart of the browser', { skip }, async () => {
      assert.ok(made, 'expected the test before to have made a record');
      await inEngine.restart();
      const page = await openGame(inEngine.context, inEngine.server.origin);
      assert.equal(await readRecord(page), made, 'expected the record after the browser was closed and opened again');
    });
  });
}

// The dialog's text is pixels on a canvas: it shows the record when its picture follows the record file.
test('Hi-scores shows the record and closes only through its button; About opens and closes', async () => {
  const page = await openGame(browser.context, browser.server.origin);
  const main = kMainTitle;
  const hiScores = async () => {
    await clickAt(page, main, ...kHiScoresItem);
    assert.deepEqual(await titles(page), [main, 'Hi - scores'], 'expected Hi-scores above the main window');
    const digest = await pictureDigest(page, 'Hi - scores');
    await clickAt(page, 'Hi - scores', ...kHiScoresButton);
    assert.deepEqual(await titles(page), [main], 'expected its button to close Hi-scores');
    return digest;
  };
  const withRecord = await hiScores();
  await page.evaluate(() => window.gravolaTest.writeRecord('7 Other\t'));
  assert.notEqual(await hiScores(), withRecord, 'expected another record to show otherwise');
  await page.evaluate((text) => window.gravolaTest.writeRecord(text), recorded);
  assert.equal(await hiScores(), withRecord, 'expected the same record to show the same');

  await clickAt(page, main, ...kHiScoresItem);
  await press(page, 'Escape');
  assert.deepEqual(await titles(page), [main, 'Hi - scores'], 'expected Escape to leave Hi-scores open');
  await press(page, 'Alt+F4');
  assert.deepEqual(await titles(page), [main, 'Hi - scores'], 'expected Alt+F4 to leave Hi-scores open');
  await clickAt(page, 'Hi - scores', ...kHiScoresButton);

  await clickAt(page, main, ...kAboutItem);
  assert.deepEqual(await titles(page), [main, 'About'], 'expected About above the main window');
  await press(page, 'Enter');
  assert.deepEqual(await titles(page), [main], 'expected Enter to close About');
});

test('where the browser cannot store, the game keeps the record in memory and says so once', async () => {
  const page = await browser.context.newPage();
  await page.addInitScript(() => {
    indexedDB.open = () => { throw new DOMException('storage is blocked', 'SecurityError'); };
  });
  const said = [];
  page.on('console', (message) => { if (/will not be kept/.test(message.text())) said.push(message.text()); });
  await openGame(browser.context, browser.server.origin, 1, page);
  assert.equal(await readRecord(page), null, 'expected no record from storage the page cannot reach');
  await press(page, 'Alt+G', 'n');
  await recordName(page, 'Mem');
  assert.match(await readRecord(page) ?? '', /^[0-9]+ Mem\t$/, 'expected the record kept in memory');
  await press(page, 'Alt+G', 'n');
  await recordName(page, 'Mem');
  assert.equal(said.length, 1, `expected the console told once, got ${JSON.stringify(said)}`);
  await page.close();
});

const storedRecord = (page) => page.evaluate(() => window.gravolaTest.storedRecord());
const freshContext = () => launchPersistent(mkdtempSync(join(tmpdir(), 'gravola-record-')));
const sleep = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

test('the page asks for persistent storage when it first writes the record, and only then', async () => {
  const context = await freshContext();
  try {
    const page = await context.newPage();
    await page.addInitScript(() => {
      window.persistAsked = 0;
      navigator.storage.persist = () => { window.persistAsked += 1; return Promise.resolve(true); };
    });
    await openGame(context, browser.server.origin, 1, page);
    assert.equal(await page.evaluate(() => window.persistAsked), 0, 'expected nothing asked before a record');
    for (const expected of [1, 1]) {
      await press(page, 'Alt+G', 'n');
      await recordName(page, 'Keep');
      assert.equal(await page.evaluate(() => window.persistAsked), expected, 'expected persistent storage asked once');
    }
  } finally {
    await context.close();
  }
});

// The player closes the tab as a browser closes it (its beforeunload asked), so soon after Enter that the write
// may be on its way; a page that warns is left open, as a player who reads the warning does, and closed after.
test('a tab closed right after Enter keeps the record', async () => {
  const context = await freshContext();
  try {
    for (const delay of [0, 1, 5, 20, 100]) {
      const name = `Close${delay}`;
      const page = await openGame(context, browser.server.origin);
      // The close resolves before the page is gone: what follows waits for the page to go or to warn.
      const gone = new Promise((resolve) => page.once('close', () => resolve('gone')));
      const warning = new Promise((resolve) => page.once('dialog', (dialog) => {
        dialog.dismiss().catch(() => {});  // the page may close meanwhile, which answers the dialog itself
        resolve('warned');
      }));
      await press(page, 'Alt+G', 'n');
      assert.ok(await dropToGameOver(page), 'expected the game to end with Down held');
      await press(page, 'Tab');
      await page.keyboard.type(name);
      await idle(page);
      await page.keyboard.press('Enter');
      await sleep(delay);
      await page.close({ runBeforeUnload: true });
      const warned = (await Promise.race([gone, warning])) === 'warned';
      if (warned) {
        await page.waitForFunction(() => window.Module.record.saving === 0);
        await page.close();
      }
      const next = await openGame(context, browser.server.origin, 1, await context.newPage());
      assert.match(await readRecord(next) ?? '', new RegExp(`^[0-9]+ ${name}\t$`),
        `closed ${delay} ms after Enter (${warned ? 'warned' : 'not warned'}): expected the record stored`);
      await next.close();
    }
  } finally {
    await context.close();
  }
});

// Seed 2 ends with a higher score than seed 4 when Down is held throughout.
const kBetterSeed = 2;
const kWorseSeed = 4;

test('of two tabs the better record is kept, whether or not the other tab hears of it', async () => {
  for (const channel of [true, false]) {
    const context = await freshContext();
    try {
      const stale = await context.newPage();
      if (!channel) await stale.addInitScript(() => { delete window.BroadcastChannel; });
      await openGame(context, browser.server.origin, kWorseSeed, stale);
      const better = await openGame(context, browser.server.origin, kBetterSeed, await context.newPage());
      await press(better, 'Alt+G', 'n');
      await recordName(better, 'Best');
      const best = await readRecord(better);
      await press(stale, 'Alt+G', 'n');
      await recordName(stale, 'Worse');
      const what = channel ? 'with the tabs talking' : 'with the second tab deaf';
      const fresh = await openGame(context, browser.server.origin, 1, await context.newPage());
      assert.equal(await readRecord(fresh), best, `${what}: expected a new tab to read the better record`);
      assert.equal(await storedRecord(stale), best, `${what}: expected the better record stored`);
      assert.equal(await readRecord(stale), best, `${what}: expected the stale tab to show the stored record`);
    } finally {
      await context.close();
    }
  }
});

// Seeds whose games end with these scores when Down is held throughout: the first highest, alone.
const kSeedsByScore = [10, 2, 1, 4, 3];  // 10, 9, 8, 7 and 8 points

test('tabs whose saves cross each end with the best record: a broadcast never lowers a tab\'s record', async () => {
  for (const tabs of [2, 5]) {
    const context = await freshContext();
    try {
      const pages = [];
      for (const seed of kSeedsByScore.slice(0, tabs)) {
        const page = await openGame(context, browser.server.origin, seed, await context.newPage());
        await press(page, 'Alt+G', 'n');
        assert.ok(await dropToGameOver(page), `${tabs} tabs, seed ${seed}: expected the game to end`);
        await press(page, 'Tab');
        await page.keyboard.type(`Seed${seed}`);
        await idle(page);
        pages.push(page);
      }
      // Enter in every tab at once, so that each one's save and broadcast cross the others'.
      await Promise.all(pages.map((page) => page.keyboard.press('Enter')));
      // Each program has taken its Enter and begun its save once it waits again.
      await Promise.all(pages.map((page) => idle(page)));
      await Promise.all(pages.map((page) => page.waitForFunction(() => window.Module.record.saving === 0)));
      const best = `10 Seed${kSeedsByScore[0]}\t`;
      assert.equal(await storedRecord(pages[0]), best, `${tabs} tabs: expected the best record stored`);
      // A broadcast may still be on its way: each tab must come to the best record and stay there.
      for (const page of pages) {
        await page.waitForFunction((best) => window.gravolaTest.readRecord() === best, best, { timeout: 5000 })
          .catch(() => {});
      }
      const shown = await Promise.all(pages.map((page) => readRecord(page)));
      assert.deepEqual(shown, pages.map(() => best), `${tabs} tabs: expected every tab to show the best record`);
    } finally {
      await context.close();
    }
  }
});

// Picks a file through the Load record button.
async function loadRecordFile(page, path) {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.locator('#load-record').click()]);
  await chooser.setFiles(path);
  await page.waitForFunction(() => !document.getElementById('notice').hidden);
  const said = await page.locator('#notice').innerText();
  await page.evaluate(() => { document.getElementById('notice').hidden = true; });
  return said;
}

test('Save record downloads the stored file and Load record takes it back; a file with no record is refused', async () => {
  const page = await openGame(browser.context, browser.server.origin);
  const stored = await storedRecord(page);
  assert.ok(stored, 'expected a stored record from the tests before');
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#save-record').click()]);
  assert.equal(download.suggestedFilename(), 'gravola.ini', 'expected the file named as the program names it');
  const saved = join(mkdtempSync(join(tmpdir(), 'gravola-saved-')), 'gravola.ini');
  await download.saveAs(saved);
  assert.equal(readFileSync(saved, 'latin1'), stored, 'expected the download to be the stored bytes');

  const folder = mkdtempSync(join(tmpdir(), 'gravola-load-'));
  const desktop = join(folder, 'desktop.ini');
  writeFileSync(desktop, '4321 Desk\r\n');
  assert.match(await loadRecordFile(page, desktop), /^The record 4321 by Desk is loaded\.$/, 'expected a desktop record taken');
  assert.equal(await storedRecord(page), '4321 Desk\r\n', 'expected the desktop file stored as it is');
  assert.equal(await readRecord(page), '4321 Desk\r\n', 'expected the game to have it too');

  assert.match(await loadRecordFile(page, saved), /is loaded\.$/, 'expected the saved file taken back');
  assert.equal(await storedRecord(page), stored, 'expected the round trip to give the stored bytes');

  const refusals = [
    ['no score', 'noscore.ini', 'Bob\t'],
    ['a picture', 'gravola-192.png', readFileSync(join(siteDir, 'gravola-192.png'))],
    ['an empty file', 'empty.ini', ''],
    ['a file larger than a stored record may be', 'large.ini', Buffer.concat([Buffer.from('5 Large '),
      Buffer.alloc(await page.evaluate(() => window.Module.record.capacity), 'x')])],
  ];
  for (const [what, fileName, bytes] of refusals) {
    const path = join(folder, fileName);
    writeFileSync(path, bytes);
    const said = await loadRecordFile(page, path);
    assert.equal(said, `${fileName} holds no Gravola record, which starts with a score, so the stored record is unchanged.`,
      `${what}: expected the refusal in one sentence`);
    assert.equal(await storedRecord(page), stored, `${what}: expected the stored record unchanged`);
    assert.equal(await readRecord(page), stored, `${what}: expected the game's record unchanged`);
  }
});
