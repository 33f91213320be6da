// Playing the page with a gamepad alone: a fake pad of the standard mapping behind the Gamepad API starts a game from
// the menu, shifts, turns, pauses and resumes, drops to the end and confirms the Name dialog; the page reads pads
// only while one is connected and the page is shown with the keyboard, a pad of another mapping plays nothing and is
// said once to be unsupported, and a pad in use hides the touch pad.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  useSite, launchPersistent, openGame, idle, advance, titles, readRecord, boxOfColour, pictureDigest, dropToGameOver,
  kMainTitle,
} from './helpers.js';

const server = useSite();

const kPiece = [255, 255, 255];  // the first piece of seed 1 is white
// The standard mapping's buttons.
const kSouth = 0, kEast = 1, kBack = 8, kStart = 9, kUp = 12, kDown = 13, kLeft = 14, kRight = 15;

// A pad the page cannot tell from a real one: window.fakePad plugs it in, presses its buttons, moves its stick and
// counts the page's looks at navigator.getGamepads().
function fakePad() {
  const pad = {
    index: 0, id: 'Fake pad (STANDARD GAMEPAD)', connected: true, mapping: 'standard', timestamp: 0,
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })), axes: [0, 0, 0, 0],
  };
  let pads = [null, null, null, null];
  const fake = { looks: 0 };
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    configurable: true, value() { fake.looks += 1; return pads; },
  });
  fake.plug = (mapping = 'standard', id = 'Fake pad (STANDARD GAMEPAD)') => {
    pad.mapping = mapping;
    pad.id = id;
    pads = [pad, null, null, null];
    window.dispatchEvent(new Event('gamepadconnected'));
  };
  fake.unplug = () => { pads = [null, null, null, null]; window.dispatchEvent(new Event('gamepaddisconnected')); };
  fake.button = (index, pressed) => {
    pad.buttons[index] = { pressed, touched: pressed, value: pressed ? 1 : 0 };
    pad.timestamp += 1;
  };
  fake.stick = (x, y) => { pad.axes[0] = x; pad.axes[1] = y; pad.timestamp += 1; };
  window.fakePad = fake;
}

async function openWithPad(contextOptions = {}) {
  const context = await launchPersistent(await mkdtemp(join(tmpdir(), 'gravola-web-')), contextOptions);
  await context.addInitScript(fakePad);
  return { context, page: await openGame(context, server.origin) };
}

// Lets the page take what the pad now holds: two animation frames, then the program's own work.
async function settle(page) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await idle(page);
}

// Lets the page go through animation frames, in which it reads the pads it knows of.
const frames = (page, count) =>
  page.evaluate((count) => new Promise((resolve) => {
    const next = (left) => (left === 0 ? resolve() : requestAnimationFrame(() => next(left - 1)));
    next(count);
  }), count);

const padDo = async (page, action, ...values) => {
  await page.evaluate(([action, values]) => window.fakePad[action](...values), [action, values]);
  await settle(page);
};
const tap = async (page, button) => {
  await padDo(page, 'button', button, true);
  await padDo(page, 'button', button, false);
};
const looks = (page) => page.evaluate(() => window.fakePad.looks);

test('a whole game is played with a pad alone: Start and south through the menu, the pad shifts, turns, pauses ' +
     'and drops, and south confirms the Name dialog', async () => {
  const { context, page } = await openWithPad();
  try {
    await padDo(page, 'plug');
    const beforeNew = await boxOfColour(page, kPiece);  // the preview's piece only
    await tap(page, kStart);
    await tap(page, kSouth);
    await tap(page, kSouth);
    const start = await boxOfColour(page, kPiece);
    assert.ok(start && start.top < beforeNew.top,
      `expected a white piece at the top once Start, south and south have chosen New, got ${JSON.stringify(start)}`);

    await tap(page, kLeft);
    const shifted = await boxOfColour(page, kPiece);
    const cell = start.left - shifted.left;
    assert.ok(cell > 4 && shifted.top === start.top, `expected one cell left, got ${JSON.stringify([start, shifted])}`);
    await tap(page, kSouth);
    const turned = await boxOfColour(page, kPiece);
    assert.equal(turned.right - turned.left, shifted.bottom - shifted.top, 'expected south to turn the piece');

    // The stick held right repeats as a key does, after the keyboard's delay.
    await padDo(page, 'stick', 0.9, 0);
    await advance(page, 1000);
    await padDo(page, 'stick', 0.3, 0);  // back inside the press line, still outside the release line: held
    await advance(page, 100);
    await padDo(page, 'stick', 0, 0);
    const repeated = await boxOfColour(page, kPiece);
    assert.ok(repeated.left - turned.left >= 3 * cell,
      `expected the stick held right to repeat: 3 cells or more, got ${(repeated.left - turned.left) / cell}`);
    await advance(page, 600);
    const rested = await boxOfColour(page, kPiece);
    assert.equal(rested.left, repeated.left, 'expected no shift once the stick is let go');

    // The page losing focus with Left held lets go of it: no repeat goes on behind its back.
    await padDo(page, 'button', kLeft, true);
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await settle(page);
    const blurred = await boxOfColour(page, kPiece);
    await advance(page, 1000);
    assert.equal((await boxOfColour(page, kPiece)).left, blurred.left, 'expected no repeat of Left after a blur');
    await padDo(page, 'button', kLeft, false);
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await settle(page);

    // Back is the Pause command; a face button resumes, as any key does.
    await tap(page, kBack);
    const paused = await pictureDigest(page, kMainTitle);
    await advance(page, 3000);
    assert.equal(await pictureDigest(page, kMainTitle), paused, 'expected Back to pause: the picture moved');
    await tap(page, kEast);
    await advance(page, 2000);
    assert.notEqual(await pictureDigest(page, kMainTitle), paused, 'expected east to resume: the picture stood still');

    const drop = { down: () => padDo(page, 'button', kDown, true), up: () => padDo(page, 'button', kDown, false) };
    assert.ok(await dropToGameOver(page, drop), 'expected the game to end with the D-pad held down');
    await tap(page, kSouth);
    assert.deepEqual(await titles(page), [kMainTitle], 'expected south, Enter, to close the Name dialog');
    assert.match(await readRecord(page) ?? '', /^[1-9][0-9]* Anonymous\t$/, 'expected the default name recorded');

    // Hi-scores: east, Escape, leaves it open as the dialog ignores Escape; south, its OK, closes it.
    await tap(page, kStart);
    await tap(page, kRight);
    await tap(page, kRight);
    await tap(page, kSouth);
    assert.deepEqual(await titles(page), [kMainTitle, 'Hi - scores'], 'expected Start, Right, Right, south to open Hi-scores');
    await tap(page, kEast);
    assert.deepEqual(await titles(page), [kMainTitle, 'Hi - scores'], 'expected east to leave Hi-scores open');
    await tap(page, kSouth);
    assert.deepEqual(await titles(page), [kMainTitle], 'expected south to close Hi-scores');

    // Exit, from the Game pop-up: Start, south, the D-pad down to Exit, south.
    await tap(page, kStart);
    await tap(page, kSouth);
    await tap(page, kDown);
    await tap(page, kSouth);
    await page.waitForFunction(() => document.body.dataset.state === 'ended');
  } finally {
    await context.close();
  }
});

test('the page reads no pad until one is connected and stops once it is gone, letting go of what it held',
  async () => {
    const { context, page } = await openWithPad();
    try {
      await frames(page, 10);
      assert.equal(await looks(page), 0, 'expected no look at the Gamepad API with no pad connected');
      await padDo(page, 'plug');
      await tap(page, kStart);
      await tap(page, kSouth);
      await tap(page, kSouth);
      assert.ok(await looks(page) > 0, 'expected the page to read the pad once it is connected');

      // Down held drops fast; the pad pulled out lets go of it, and the piece falls at the game's pace again.
      await padDo(page, 'button', kDown, true);
      const dropping = await boxOfColour(page, kPiece);
      await advance(page, 300);
      const fast = (await boxOfColour(page, kPiece)).top - dropping.top;
      await padDo(page, 'unplug');
      const unplugged = await boxOfColour(page, kPiece);
      await advance(page, 300);
      const slow = (await boxOfColour(page, kPiece)).top - unplugged.top;
      assert.ok(fast > slow, `expected the fall to slow down once the pad is gone: ${fast} then ${slow} pixels in 300 ms`);

      const afterUnplug = await looks(page);
      await frames(page, 10);
      assert.equal(await looks(page), afterUnplug, 'expected no more looks at the Gamepad API once the pad is gone');
    } finally {
      await context.close();
    }
  });

// The page put away and brought back: by another window taking the keyboard, or by its tab hidden.
const kAway = [
  { name: 'the keyboard taken by another window', away: () => window.dispatchEvent(new Event('blur')),
    back: () => window.dispatchEvent(new Event('focus')) },
  { name: 'the tab hidden',
    away: () => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    },
    back: () => {
      delete document.visibilityState;
      document.dispatchEvent(new Event('visibilitychange'));
    } },
];

test('the page asks for no pad while it is put away, and finds the pad plugged in again when it comes back',
  async () => {
    const { context, page } = await openWithPad();
    try {
      await padDo(page, 'plug');
      await tap(page, kStart);
      await tap(page, kSouth);
      await tap(page, kSouth);
      for (const way of kAway) {
        await page.evaluate(way.away);
        await settle(page);
        const away = await looks(page);
        await page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));
        await frames(page, 10);
        assert.equal(await looks(page), away, `${way.name}: expected no look at the Gamepad API while away`);

        await page.evaluate(way.back);
        await settle(page);
        assert.ok(await looks(page) > away, `${way.name}: expected the page to read the pad again once back`);
        const before = await boxOfColour(page, kPiece);
        await tap(page, kLeft);
        const after = await boxOfColour(page, kPiece);
        assert.ok(after.left < before.left, `${way.name}: expected Left on the pad to shift the piece once back, ` +
                                            `got ${JSON.stringify([before, after])}`);
      }
    } finally {
      await context.close();
    }
  });

test('a pad of no standard mapping plays nothing, and the page says once that it is not supported', async () => {
  const { context, page } = await openWithPad();
  try {
    const notice = () => page.$eval('#notice', (line) => (line.hidden ? '' : line.textContent));
    const before = await pictureDigest(page, kMainTitle);
    const odd = ['', 'Fake pad (Vendor: 0f0d Product: 00c1)'];
    await padDo(page, 'plug', ...odd);
    for (const button of [kStart, kSouth, kSouth]) await tap(page, button);
    await advance(page, 1000);
    assert.deepEqual([await titles(page), await pictureDigest(page, kMainTitle)], [[kMainTitle], before],
      'expected the pad\'s buttons to do nothing');
    assert.match(await notice(), /^The gamepad "Fake pad \(Vendor: 0f0d Product: 00c1\)" is not supported: .*\.$/,
      'expected the notice line to say the pad is not supported');

    await page.$eval('#notice', (line) => { line.hidden = true; });
    await padDo(page, 'unplug');
    await padDo(page, 'plug', ...odd);
    await tap(page, kStart);
    assert.equal(await notice(), '', 'expected the page to say it only once');
  } finally {
    await context.close();
  }
});

test('a pad in use hides the touch pad, which comes back at the next touch', async () => {
  const { context, page } = await openWithPad({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                                isMobile: true, hasTouch: true });
  try {
    const shown = () => page.$eval('#pad', (pad) => !pad.hidden);
    assert.ok(await shown(), 'expected the touch pad on a touch screen');
    await padDo(page, 'plug');
    await tap(page, kLeft);
    assert.ok(!(await shown()), 'expected the touch pad hidden once the gamepad is used');
    await page.touchscreen.tap(10, 10);
    await idle(page);
    assert.ok(await shown(), 'expected the touch pad back at a touch');
  } finally {
    await context.close();
  }
});
