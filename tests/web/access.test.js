// What a screen reader and a keyboard-only player get: each window named in the accessibility tree, the game's
// state said in one polite live region, the dialogs' texts and buttons exposed; the page's record buttons reached
// by Tab and left by Escape; and a modal dialog that stays the active window when its owner is clicked.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  useBrowser, openGame, press, idle, advance, boxOfColour, titles, clickAt, pointOf, dropToGameOver, readRecord,
  kMainTitle, kGameItem, kNewItem, kHiScoresItem, kAboutItem,
} from './helpers.js';

const kPiece = [255, 255, 255];  // the first piece of seed 1 is white

const browser = useBrowser();

// The page's accessibility tree as Chromium gives it to a screen reader: the nodes not ignored, each with its role,
// name, description, value, whether it is modal, its live politeness and the text below it.
async function accessibleNodes(page) {
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  const byId = new Map(nodes.map((node) => [node.nodeId, node]));
  const property = (node, name) => node.properties?.find((p) => p.name === name)?.value?.value;
  const textBelow = (node) => node.role?.value === 'StaticText' ? node.name?.value ?? '' :
    (node.childIds ?? []).map((id) => byId.get(id)).filter(Boolean).map(textBelow).filter(Boolean).join(' ');
  return nodes.filter((node) => !node.ignored).map((node) => ({
    role: node.role?.value, name: node.name?.value ?? '', description: node.description?.value ?? '',
    value: node.value?.value ?? '', modal: property(node, 'modal') === true, live: property(node, 'live'),
    text: textBelow(node),
  }));
}

// Asks again until check(nodes) gives something: the page reads the program's windows once the program waits.
async function untilTree(page, what, check) {
  let nodes = [];
  for (let attempt = 0; attempt < 50; ++attempt) {
    nodes = await accessibleNodes(page);
    const found = check(nodes);
    if (found) return found;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const shown = nodes.filter((node) => node.name || node.text).map((n) => `${n.role} "${n.name}" ${n.text}`);
  throw new Error(`expected ${what}; the tree has:\n${shown.join('\n')}`);
}

const named = (role, name) => (nodes) => nodes.find((node) => node.role === role && node.name === name);
// The game's news: what the polite live regions say, all of them (there must be one).
const news = (nodes) => nodes.filter((node) => node.live === 'polite' && node.role === 'status' && node.text);
const saying = (sentence) => (nodes) => {
  const regions = news(nodes);
  return regions.length === 1 && regions[0].text.trim() === sentence ? regions[0] : null;
};

// The element with the browser's focus: a control by its id, a window by its title.
const focused = (page) => page.evaluate(() => {
  const element = document.activeElement;
  const id = element.classList.contains('window') ? element.querySelector('.title').textContent : element.id;
  return { id: id || element.tagName, ring: getComputedStyle(element).outlineStyle };
});

test('The tree names every window and shows the About and Hi-scores texts, whose OK works from the tree', async () => {
  const page = await openGame(browser.context, browser.server.origin);
  await untilTree(page, 'the main window named by its title', named('application', kMainTitle));

  await clickAt(page, kMainTitle, ...kAboutItem);
  const about = await untilTree(page, 'the About dialog named', named('dialog', 'About'));
  assert.ok(about.modal, 'expected the About dialog modal');
  assert.equal((await focused(page)).id, 'About', 'expected the browser\'s focus to follow the dialog in front');
  const nodes = await untilTree(page, 'the Ok button of About',
    (nodes) => nodes.find((node) => node.role === 'button' && node.name === 'Ok') && nodes);
  const aboutText = named('dialog', 'About')(nodes).text;
  assert.match(aboutText, /falling blocks in 1999/, 'expected the About text in the dialog');
  assert.match(aboutText, /Program version: 1\.\d+/, 'expected the version lines in the dialog');
  const email = nodes.find((node) => node.role === 'textbox' && node.name === 'e-mail:');
  assert.equal(email?.value, 'gravola@example.org', 'expected the e-mail box labelled by its text');
  // A screen reader's activation is a click on the element, with no pointer.
  await page.getByRole('button', { name: 'Ok', exact: true }).dispatchEvent('click');
  await idle(page);
  assert.deepEqual(await titles(page), [kMainTitle], 'expected the exposed Ok to close About');
  assert.equal((await focused(page)).id, kMainTitle, 'expected the focus back on the game\'s window');

  await page.evaluate(() => window.gravolaTest.writeRecord('345 Bob\t'));
  await clickAt(page, kMainTitle, ...kHiScoresItem);
  const scores = await untilTree(page, 'the Hi-scores dialog named', named('dialog', 'Hi - scores'));
  assert.ok(scores.modal, 'expected the Hi-scores dialog modal');
  const boxes = await untilTree(page, 'the two boxes of Hi-scores',
    (nodes) => { const found = nodes.filter((node) => node.role === 'textbox'); return found.length && found; });
  assert.deepEqual(boxes.map((box) => [box.name, box.value]), [['name', 'Bob'], ['score', '345']],
    'expected the holder and the score, each labelled by the text above it');
  await page.getByRole('button', { name: 'I hope, I will be there sometimes.' }).dispatchEvent('click');
  await idle(page);
  assert.deepEqual(await titles(page), [kMainTitle], 'expected the exposed button to close Hi-scores');
});

test('One polite live region says a new game, a pause, the end with its score and whether the record stands', async () => {
  const page = await openGame(browser.context, browser.server.origin, 2);
  await page.evaluate(() => window.gravolaTest.writeRecord('99999 Bob\t'));
  const play = async () => {
    await clickAt(page, kMainTitle, ...kGameItem);
    await clickAt(page, kMainTitle, ...kNewItem);
    await untilTree(page, 'a new game said', saying('A new game.'));
  };
  await play();
  await press(page, 'Alt+P');
  await untilTree(page, 'the pause said', saying('Game paused.'));
  const main = await untilTree(page, 'the score in the main window',
    (nodes) => nodes.find((node) => node.name === kMainTitle && /paused/i.test(node.description)));
  assert.match(main.description, /^Score 0\. Level 0\. Paused\.$/, 'expected the score and level on demand');
  await press(page, 'ArrowLeft');
  await untilTree(page, 'the resumption said', saying('Game resumed.'));
  // A new game over one with no point yet: the piece, fallen a few rows, is back at the top.
  await advance(page, 500);
  await play();

  assert.ok(await dropToGameOver(page), 'expected the game to end with Down held');
  const ended = await untilTree(page, 'the end said', (nodes) => news(nodes).length === 1 &&
    /^The game has ended with a score of (\d+)\.$/.exec(news(nodes)[0].text.trim()));
  const score = Number(ended[1]);
  assert.ok(score > 0, 'expected a score');
  await untilTree(page, 'the Name dialog named', named('dialog', 'Name:'));
  await press(page, 'Enter');
  await untilTree(page, 'the record said to stand', saying('The record of 99999 by Bob stands.'));

  await page.evaluate(() => window.gravolaTest.writeRecord('1 Cy\t'));
  await play();
  assert.ok(await dropToGameOver(page), 'expected the second game to end');
  const second = await untilTree(page, 'the second end said', (nodes) => news(nodes).length === 1 &&
    /^The game has ended with a score of (\d+)\.$/.exec(news(nodes)[0].text.trim()));
  await press(page, 'Tab');
  await page.keyboard.type('Ann');
  await press(page, 'Enter');
  await untilTree(page, 'the new record said', saying(`A new record: ${second[1]} by Ann.`));
  assert.equal(await readRecord(page), `${second[1]} Ann\t`, 'expected the record the sentence tells of');
});


test('Tab reaches Save record and Load record, Escape and Tab give the keys back, and Enter saves', async () => {
  const page = await openGame(browser.context, browser.server.origin);
  await page.evaluate(() => window.gravolaTest.plantStoredRecord(btoa('77 Key\t')));
  await press(page, 'Alt+G', 'n');
  const before = await boxOfColour(page, kPiece);

  await press(page, 'Tab');
  const save = await focused(page);
  assert.equal(save.id, 'save-record', 'expected Tab to reach Save record');
  assert.notEqual(save.ring, 'none', 'expected a visible focus ring');
  await press(page, 'ArrowLeft', 'ArrowLeft', 'Tab');
  assert.equal((await focused(page)).id, 'load-record', 'expected Tab to go on to Load record');
  assert.deepEqual(await boxOfColour(page, kPiece), before, 'expected no key in the bar to reach the game');
  await press(page, 'Tab');
  assert.equal((await focused(page)).id, kMainTitle, 'expected Tab past Load record to give the keys back');
  await press(page, 'Shift+Tab');
  assert.equal((await focused(page)).id, 'load-record', 'expected Shift+Tab to reach Load record');
  await press(page, 'Shift+Tab', 'Escape');
  assert.equal((await focused(page)).id, kMainTitle, 'expected Escape to give the keys back');
  await press(page, 'ArrowLeft');
  assert.notDeepEqual(await boxOfColour(page, kPiece), before, 'expected the game to have its keys again');
  await press(page, 'F6');
  assert.equal((await focused(page)).id, 'save-record', 'expected F6 to reach Save record too');
  await press(page, 'F6');
  assert.equal((await focused(page)).id, kMainTitle, 'expected F6 again to give the keys back');

  await press(page, 'Tab');
  const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
  const saved = join(mkdtempSync(join(tmpdir(), 'gravola-saved-')), 'gravola.ini');
  await download.saveAs(saved);
  assert.equal(readFileSync(saved, 'latin1'), '77 Key\t', 'expected Enter on Save record to download the record');
  assert.equal((await focused(page)).id, 'save-record', 'expected the focus to stay in the bar after Enter');
  await press(page, 'Escape');
});

test('A click on the main window while the Name dialog is open leaves the dialog active, and it takes the keys', async () => {
  const page = await openGame(browser.context, browser.server.origin, 3);
  await press(page, 'Alt+G', 'n');
  assert.ok(await dropToGameOver(page), 'expected the game to end with Down held');
  const activeTitles = () => page.$$eval('.window.active .title', (spans) => spans.map((span) => span.textContent));
  // What the Name dialog's active look does over the next moment, and whether the main window's turns active.
  const watchActiveLooks = () => page.evaluate((mainTitle) => new Promise((resolve) => {
    const frameOf = (title) =>
      [...document.querySelectorAll('.window')].find((w) => w.querySelector('.title').textContent === title);
    const [dialog, main] = [frameOf('Name:'), frameOf(mainTitle)];
    const seen = { dialog: [], mainActive: false };
    const observer = new MutationObserver(() => {
      seen.dialog.push(dialog.classList.contains('active'));
      seen.mainActive ||= main.classList.contains('active');
    });
    [dialog, main].forEach((frame) => observer.observe(frame, { attributes: true, attributeFilter: ['class'] }));
    setTimeout(() => { observer.disconnect(); resolve(seen); }, 1500);
  }), kMainTitle);
  const caption = await page.evaluate((title) => {
    const frame = [...document.querySelectorAll('.window')].find((w) => w.querySelector('.title').textContent === title);
    const rect = frame.querySelector('.title').getBoundingClientRect();
    return { x: rect.left + 10, y: rect.top + rect.height / 2 };
  }, kMainTitle);
  for (const [where, point] of [['the well', await pointOf(page, kMainTitle, 90, 380)], ['the caption', caption]]) {
    const watched = watchActiveLooks();
    await page.mouse.click(point.x, point.y);
    await idle(page);
    const seen = await watched;
    assert.ok(!seen.mainActive, `expected the main window never to look active after a click on ${where}`);
    assert.deepEqual(await activeTitles(), ['Name:'], `expected the Name dialog still active after a click on ${where}`);
    assert.ok(seen.dialog.includes(false) && seen.dialog.at(-1) === true,
      `expected the dialog's caption to flash after a click on ${where}: ${seen.dialog}`);
  }
  await page.evaluate(() => window.gravolaTest.plantStoredRecord(btoa('1 Low\t')));
  await page.evaluate(() => window.gravolaTest.writeRecord('1 Low\t'));
  await press(page, 'Tab');
  await page.keyboard.type('Flash');
  await idle(page);
  await untilTree(page, 'the Name box, labelled by the dialog\'s title, following the typing',
    (nodes) => nodes.find((node) => node.role === 'textbox' && node.name === 'Name:' && node.value === 'Flash'));
  await press(page, 'Enter');
  assert.match(String(await readRecord(page)), /^\d+ Flash\t$/, 'expected the keys to have reached the dialog');
});
