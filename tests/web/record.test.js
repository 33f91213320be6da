// The record: a game over with Down held, the Name dialog writing "<score> <name>\t", a lower score keeping it; the
// record surviving a reload and a restart of the browser on the same profile; Hi-scores and About.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  useBrowser, openGame, press, idle, titles, readRecord, recordName, dropToGameOver, pictureDigest,
  clickAt, kHiScoresItem, kAboutItem, kHiScoresButton,
} from './helpers.js';

const browser = useBrowser();

let recorded;  // what the first test wrote, for the tests after it

test('a game over asks for the name in the Name dialog and writes "<score> <name>\\t"', async () => {
  const page = await openGame(browser.context, browser.server.origin);
  assert.equal(await readRecord(page), null, 'expected a fresh profile to hold no record');
  await press(page, 'Alt+G', 'n');
  assert.ok(await dropToGameOver(page), 'expected the game to end with Down held');
  assert.deepEqual(await titles(page), ['GRAVOLA v 1.01', 'Name:'], 'expected the Name dialog above the main window');
  await press(page, 'Tab');
  await page.keyboard.type('Web');
  await idle(page);
  await press(page, 'Enter');
  recorded = await readRecord(page);
  assert.match(recorded ?? '', /^[1-9][0-9]* Web\t$/, 'expected the score, a space, the name and a tab');
  assert.deepEqual(await titles(page), ['GRAVOLA v 1.01'], 'expected the dialog gone');

  // A score below the record leaves it as it is.
  const [score] = recorded.split(' ');
  const higher = `${Number(score) + 100000} Best\t`;
  await page.evaluate((text) => window.gravolaTest.writeRecord(text), higher);
  await press(page, 'Alt+G', 'n');
  await recordName(page, 'Low');
  assert.equal(await readRecord(page), higher, 'expected a lower score to keep the record');
  await page.evaluate((text) => window.gravolaTest.writeRecord(text), recorded);
  await press(page, 'Alt+G', 'n');
  await recordName(page, 'Web');
  recorded = await readRecord(page);
});

test('the record survives a reload and a restart of the browser', async () => {
  assert.ok(recorded, 'expected the test before to have made a record');
  let page = await openGame(browser.context, browser.server.origin);
  assert.equal(await readRecord(page), recorded, 'expected the record after a reload');
  await browser.restart();
  page = await openGame(browser.context, browser.server.origin);
  assert.equal(await readRecord(page), recorded, 'expected the record after the browser was closed and opened again');
});


// The dialog's text is pixels on a canvas: it shows the record when its picture follows the record file.
test('Hi-scores shows the record and closes only through its button; About opens and closes', async () => {
  const page = await openGame(browser.context, browser.server.origin);
  const main = 'GRAVOLA v 1.01';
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
