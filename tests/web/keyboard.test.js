// The keyboard as on a desktop: keys held while the page loses the keyboard are forgotten, as the native program
// forgets them; a hidden tab comes back at its pace; the Name box types through a text field of the page, so that
// input methods, phones' keyboards and pastes reach it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  useBrowser, launchPersistent, openGame, press, idle, advance, boxOfColour, titles, dropToGameOver, untilMoved,
  kMainTitle,
} from './helpers.js';

const kPiece = [255, 255, 255];  // the first piece of seed 1 is white
// The Name box's client area in the Name dialog's pixels: x, y, width, height.
const kNameBox = [8, 5, 251, 14];

const browser = useBrowser();

// Keys as the browser's input layer sends them, outside playwright's own idea of what is held: their releases
// happen in another tab or program, where the page never hears of them.
const kHeldKeys = {
  Alt: { key: 'Alt', code: 'AltLeft', windowsVirtualKeyCode: 18, modifier: 1 },
  Control: { key: 'Control', code: 'ControlLeft', windowsVirtualKeyCode: 17, modifier: 2 },
  ArrowDown: { key: 'ArrowDown', code: 'ArrowDown', windowsVirtualKeyCode: 40, modifier: 0 },
};

async function holdKeys(cdp, names) {
  let modifiers = 0;
  for (const name of names) {
    const { modifier, ...key } = kHeldKeys[name];
    modifiers |= modifier;
    await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', modifiers, ...key });
  }
}

async function releaseKeys(cdp, names) {
  for (const name of names) {
    const { modifier, ...key } = kHeldKeys[name];
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
  }
}

// The ways a page loses the keyboard and gets it back: another tab in front (the window's blur and focus), and
// the tab hidden (visibilitychange; headless Chromium never hides a tab, so the page's document says so).
const kInterruptions = {
  async 'another tab comes in front'(page, cdp) {
    await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: false });
    const other = await page.context().newPage();
    await other.bringToFront();
    await page.waitForFunction(() => !document.hasFocus());
    return async () => {
      await page.bringToFront();
      await page.waitForFunction(() => document.hasFocus());
      await other.close();
    };
  },
  async 'the tab is hidden'(page) {
    const setHidden = (hidden) => page.evaluate((hidden) => {
      if (hidden) {
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      } else {
        delete document.visibilityState;
        delete document.hidden;
      }
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    return () => setHidden(false);
  },
};

// A new game on a page of its own, with the piece's cell size measured by its first fall.
async function newGame() {
  const page = await openGame(browser.context, browser.server.origin, 1, await browser.context.newPage());
  await press(page, 'Alt+G', 'n');
  const start = await boxOfColour(page, kPiece);
  const fallen = await untilMoved(page, kPiece, start);
  return { page, cell: fallen.top - start.top };
}

// How many rows the piece falls while the clock runs on.
async function rowsFallen(page, cell, run) {
  const before = await boxOfColour(page, kPiece);
  await run();
  const after = await boxOfColour(page, kPiece);
  return (after.top - before.top) / cell;
}

// Soft drop stays on in each, as in the native program: Down's release never reaches the main window, and the
// program goes on until Down is pressed and released there.
const kHeldCases = [
  // Alt+Tab: Alt goes down here and up in the other program. A desktop forgets it: the arrows are keys again.
  { name: 'Alt held (Alt+Tab)', held: ['Alt'], softDrop: false },
  // Ctrl+T with Down held: both go up in the new tab.
  { name: 'Ctrl and Down held (Ctrl+T)', held: ['Control', 'ArrowDown'], softDrop: true },
  // Down held all the while and let go on coming back: the native backend forgot it at the focus loss and drops
  // its release, as SDL does.
  { name: 'Down held until after the return', held: ['ArrowDown'], releasedBack: true, softDrop: true },
];

for (const [interruption, interrupt] of Object.entries(kInterruptions)) {
  for (const { name, held, releasedBack, softDrop } of kHeldCases) {
    test(`${interruption} with ${name}: the held keys are let go as on a desktop`, async () => {
      const { page, cell } = await newGame();
      const cdp = await page.context().newCDPSession(page);
      await holdKeys(cdp, held);
      await idle(page);
      const comeBack = await interrupt(page, cdp);
      await idle(page);
      await comeBack();
      if (releasedBack) await releaseKeys(cdp, held);
      await idle(page);

      const fall = await rowsFallen(page, cell, () => advance(page, 300));
      if (softDrop) {
        assert.ok(fall >= 3, `expected soft drop still on after coming back (a row a tick), got ${fall} rows in 300 ms`);
        await press(page, 'ArrowDown');
        const after = await rowsFallen(page, cell, () => advance(page, 300));
        assert.ok(after <= 1, `expected Down pressed and released to end soft drop, got ${after} rows in 300 ms`);
      } else {
        assert.ok(fall <= 1, `expected the pace of the game, got ${fall} rows in 300 ms`);
      }

      const before = await boxOfColour(page, kPiece);
      await press(page, 'ArrowLeft');
      const shifted = await boxOfColour(page, kPiece);
      assert.equal(before.left - shifted.left, cell, `expected Left to shift the piece one cell, got ${
        JSON.stringify(before)} to ${JSON.stringify(shifted)}`);

      // The menu's keys: Alt+P pauses, and a key resumes without moving the piece.
      await press(page, 'Alt+P');
      await advance(page, 2000);
      await press(page, 'ArrowLeft');
      const resumed = await boxOfColour(page, kPiece);
      assert.deepEqual(resumed, shifted, 'expected Alt+P to hold the piece where it was for 2 s');
      await page.close();
    });
  }
}

// A hidden tab's timers hardly fire: the program wakes once after a long sleep, or once a second.
const kThrottles = [
  { name: 'asleep for 10 s', wakes: [10000] },
  { name: 'woken once a second for 10 s', wakes: Array(10).fill(1000) },
];

for (const { name, wakes } of kThrottles) {
  test(`a hidden tab ${name} resumes at its pace with no burst of ticks`, async () => {
    const { page, cell } = await newGame();
    const pace = await rowsFallen(page, cell, () => advance(page, 2000));
    const comeBack = await kInterruptions['the tab is hidden'](page);
    const away = await rowsFallen(page, cell, async () => {
      for (const milliseconds of wakes) await page.evaluate((ms) => window.gravolaTest.jump(ms), milliseconds);
    });
    // 10 s at the pace would be about 20 rows; each wake-up is one tick, and a row takes several.
    assert.ok(away <= 2, `expected at most a tick per wake-up while hidden, got ${away} rows for ${wakes.length} wakes`);
    await comeBack();
    const back = await rowsFallen(page, cell, () => advance(page, 2000));
    assert.ok(Math.abs(back - pace) <= 1, `expected the pace of before (${pace} rows in 2 s), got ${back}`);
    await page.close();
  });
}

// The field that has the browser's focus, where it lies against the window of this title, in its pixels.
const typingField = (page, title) =>
  page.evaluate(([title]) => {
    const field = document.activeElement;
    if (!field || field.tagName !== 'INPUT') return { focused: field ? field.tagName : 'nothing' };
    const frame = [...document.querySelectorAll('.window')].find((w) => w.querySelector('.title').textContent === title);
    const canvas = frame.querySelector('canvas');
    const box = field.getBoundingClientRect();
    const area = canvas.getBoundingClientRect();
    const ratio = canvas.width / area.width;
    return { focused: 'INPUT', inWindow: frame.contains(field),
             place: [box.left - area.left, box.top - area.top, box.width, box.height].map((v) => Math.round(v * ratio)) };
  }, [title]);

// The record's name as bytes, Windows-1252 as the file holds it.
async function recordedName(page) {
  const bytes = await page.evaluate(() => window.gravolaTest.readRecordBytes());
  assert.ok(bytes, 'expected a record');
  const text = String.fromCharCode(...bytes);
  const match = /^[0-9]+ (.*)\t$/s.exec(text);
  assert.ok(match, `expected "<score> <name>\\t", got ${JSON.stringify(text)}`);
  return match[1];
}

// The Name dialog up after a game over, the box given the keyboard with Tab (which selects its whole text).
async function nameBoxWithTheKeyboard() {
  const page = await openGame(browser.context, browser.server.origin, 1, await browser.context.newPage());
  await press(page, 'Alt+G', 'n');
  assert.ok(await dropToGameOver(page), 'expected the game to end with Down held');
  await press(page, 'Tab');
  return page;
}

const kEnters = [
  { name: "a keyboard's Enter", press: (page) => page.keyboard.press('Enter') },
  // A phone's keyboard says which key it means but not where it stands.
  { name: "a phone keyboard's Enter, which has no key code", press: async (page) => {
    const cdp = await page.context().newCDPSession(page);
    const enter = { key: 'Enter', code: '', windowsVirtualKeyCode: 13 };
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', text: '\r', ...enter });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...enter });
  } },
];

for (const { name, press: pressEnter } of kEnters) {
  test(`an input method types "Zoë" into the Name box, kept in Windows-1252, and ${name} presses OK`, async () => {
    const page = await nameBoxWithTheKeyboard();
    const field = await typingField(page, 'Name:');
    assert.deepEqual(field, { focused: 'INPUT', inWindow: true, place: kNameBox },
      'expected a text field of the page over the Name box, with the browser\'s focus');

    await press(page, 'Shift+Tab');  // to OK and back, which selects the whole text again
    // The browser's focus goes back to the dialog's window, for a screen reader to stay in it.
    assert.equal((await typingField(page, 'Name:')).focused, 'DIV', 'expected no field while OK has the keyboard');
    await press(page, 'Tab');
    await page.keyboard.insertText('Zo');
    // An input method composes "e", then "ë", and commits it: only what it commits is typed.
    const cdp = await page.context().newCDPSession(page);
    for (const text of ['e', 'ë'])
      await cdp.send('Input.imeSetComposition', { text, selectionStart: 1, selectionEnd: 1 });
    await cdp.send('Input.insertText', { text: 'ë' });
    await page.keyboard.insertText('x→');  // the arrow is outside the code page: dropped
    // A phone's Backspace may come as the field's deletion alone, with no key of its own.
    await page.evaluate(() => document.activeElement.dispatchEvent(
      new InputEvent('beforeinput', { inputType: 'deleteContentBackward', bubbles: true, cancelable: true })));
    await idle(page);
    await pressEnter(page);
    await idle(page);
    assert.deepEqual(await titles(page), [kMainTitle], 'expected Enter to press OK and close the Name dialog');
    assert.equal(await recordedName(page), 'Zo\xEB', 'expected "Zoë" stored as Windows-1252');
    assert.equal((await typingField(page, kMainTitle)).focused, 'DIV', 'expected the field gone with the dialog');
    await page.close();
  });
}

test('Ctrl+V, Shift+Insert and a phone\'s paste give the Name box the browser\'s text', async () => {
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: browser.server.origin });
  const page = await nameBoxWithTheKeyboard();
  const copy = (text) => page.evaluate((text) => navigator.clipboard.writeText(text), text);
  await copy('Ab');
  await press(page, 'Control+V');
  await copy('Cd\r\nthe second line');  // a one-line box takes the first line
  await press(page, 'Shift+Insert');
  // A phone's paste comes as the paste event alone.
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData('text/plain', 'Ëf→');
    document.activeElement.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  });
  await idle(page);
  await press(page, 'Enter');
  assert.equal(await recordedName(page), 'AbCd\xCBf', 'expected the three pastes in the box, in Windows-1252');
  await page.close();
});

// A phone has no Tab: a tap on the box gives it the keyboard and the field the focus, which opens the phone's
// keyboard; a tap on the field is the box's own click, which puts the caret there.
test('a tap on the Name box gives the page\'s text field the focus, and a tap on the field places the caret', async () => {
  const context = await launchPersistent(mkdtempSync(join(tmpdir(), 'gravola-touch-')), { hasTouch: true });
  const page = await openGame(context, browser.server.origin);
  await press(page, 'Alt+G', 'n');
  assert.ok(await dropToGameOver(page), 'expected the game to end with Down held');
  const canvas = page.locator('.window', { has: page.locator('.title', { hasText: 'Name:' }) }).locator('canvas');
  const area = await canvas.boundingBox();
  const ratio = area.width / (await canvas.evaluate((c) => c.width));
  const [x, y, width, height] = kNameBox;
  // A phone opens its keyboard only for a field focused while the tap is handled, not later.
  await page.evaluate(() => document.addEventListener('pointerdown', () => {
    window.focusedInTap ??= document.activeElement.tagName;
  }));
  await page.touchscreen.tap(area.x + (x + width - 4) * ratio, area.y + (y + height / 2) * ratio);
  await idle(page);
  assert.deepEqual(await typingField(page, 'Name:'), { focused: 'INPUT', inWindow: true, place: kNameBox },
    'expected the tap to put the page\'s text field over the box, with the focus');
  assert.equal(await page.evaluate(() => window.focusedInTap), 'INPUT', 'expected the field focused within the tap');
  // Before the first character: the caret goes to the start of "Anonymous".
  await page.touchscreen.tap(area.x + (x + 1) * ratio, area.y + (y + height / 2) * ratio);
  await idle(page);
  await page.keyboard.insertText('Ç');
  await idle(page);
  await press(page, 'Enter');
  assert.equal(await recordedName(page), '\xC7Anonymous', 'expected the character typed where the tap put the caret');
  await context.close();
});
