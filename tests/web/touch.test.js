// Playing on a touch screen: a whole game by taps and the pad's Left, Right, Turn and Drop, several fingers at once;
// the pad beside or below the window and out of the way of a real keyboard; no swipe, pinch or long press taking
// the page away from the game.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  useSite, launchPersistent, openGame, idle, advance, titles, readRecord, boxOfColour, tapAt, touchScreen, padButton,
  dropByTouch, dropToGameOver, windowPlaces, kGameItem, kNewItem, kNameButton, kMainTitle
} from './helpers.js';

const server = useSite();

const kPiece = [255, 255, 255];  // the first piece of seed 1 is white
const kPadNames = ['Left', 'Right', 'Turn', 'Drop'];

async function openPhone(width, height) {
  const context = await launchPersistent(await mkdtemp(join(tmpdir(), 'gravola-web-')),
    { viewport: { width, height }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  return { context, page: await openGame(context, server.origin) };
}

// The pad's buttons as the page lays them out: [{ name, left, top, right, bottom }] in CSS pixels.
const padBoxes = (page) =>
  page.$$eval('#pad:not([hidden]) button', (buttons) => buttons.map((button) => {
    const rect = button.getBoundingClientRect();
    return { name: button.textContent, left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom };
  }));

// Waits until the game has drawn the piece of this colour with its left edge at `left` or beyond, at most `timeout`
// milliseconds: the test's assertion after it says what the piece did instead.
const untilLeftAt = (page, colour, left, timeout) =>
  page.waitForFunction(([colour, left]) => {
    const canvas = document.querySelector('.window canvas');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let leftmost = Infinity;
    for (let y = 20; y < canvas.height; ++y)
      for (let x = 0; x < Math.min(leftmost, canvas.width); ++x) {
        const at = (y * canvas.width + x) * 4;
        if (data[at] === colour[0] && data[at + 1] === colour[1] && data[at + 2] === colour[2]) leftmost = x;
      }
    return leftmost >= left && leftmost < Infinity;
  }, [colour, left], { polling: 'raf', timeout }).catch(() => {});

const mainPlace = async (page) => (await windowPlaces(page)).find((place) => place.title === kMainTitle);

test('a whole game is played by touch alone: taps through the menu, the pad shifts, turns and drops', async () => {
  const { context, page } = await openPhone(390, 844);
  try {
    const main = await mainPlace(page);
    const pad = await padBoxes(page);
    assert.deepEqual(pad.map((button) => button.name), kPadNames, 'expected the pad shown on a touch screen');
    for (const button of pad) {
      const size = [button.right - button.left, button.bottom - button.top];
      assert.ok(size[0] >= 48 && size[1] >= 48, `expected ${button.name} at least 48 pixels square, got ${size}`);
      assert.ok(button.top >= main.bottom, `expected ${button.name} below the window standing up: ` +
        `its top ${button.top}, the window's bottom ${main.bottom}`);
    }
    for (const name of kPadNames)
      assert.equal(await page.getByRole('button', { name, exact: true }).count(), 1, `expected a button named ${name}`);

    await tapAt(page, kMainTitle, ...kGameItem);
    await tapAt(page, kMainTitle, ...kNewItem);
    const start = await boxOfColour(page, kPiece);
    assert.ok(start, 'expected a white piece once New is tapped');
    const fingers = await touchScreen(page);
    const tap = async (finger, name) => {
      const point = await padButton(page, name);
      await fingers.down(finger, point);
      await idle(page);
      await fingers.up(finger);
      await idle(page);
    };

    await tap(1, 'Left');
    const shifted = await boxOfColour(page, kPiece);
    const cell = start.left - shifted.left;
    assert.ok(cell > 4 && shifted.top === start.top, `expected one cell left, got ${JSON.stringify([start, shifted])}`);
    await tap(1, 'Turn');
    const turned = await boxOfColour(page, kPiece);
    assert.equal(turned.right - turned.left, shifted.bottom - shifted.top, 'expected the turned piece as wide as it was tall');

    // Drop held while Left is tapped by another finger: the piece shifts and keeps falling fast.
    await fingers.down(1, await padButton(page, 'Drop'));
    await idle(page);
    await tap(2, 'Left');
    const shiftedWhileDropping = await boxOfColour(page, kPiece);
    assert.equal(shiftedWhileDropping.left, turned.left - cell, 'expected Left to shift the piece while Drop is held');
    await advance(page, 300);
    const fallen = await boxOfColour(page, kPiece);
    assert.ok(fallen.top - shiftedWhileDropping.top >= 2 * cell,
      `expected Drop still held after Left's tap: a fast fall of 2 cells or more in 300 ms, got ` +
      `${(fallen.top - shiftedWhileDropping.top) / cell} cells`);
    await fingers.up(1);
    await idle(page);

    // Right held repeats as a key does, and stops on release; it is let go once the game has drawn the piece 3
    // cells right (or after 4 s, as many repeats as Windows' keyboard makes).
    await fingers.down(1, await padButton(page, 'Right'));
    await untilLeftAt(page, kPiece, fallen.left + 3 * cell, 4000);
    await fingers.up(1);
    await idle(page);
    const released = await boxOfColour(page, kPiece);
    assert.ok(released.left - fallen.left >= 3 * cell,
      `expected Right held to repeat: 3 cells or more, got ${(released.left - fallen.left) / cell}`);
    // No event tells that a repeat did not come: the wait is ten repeats long.
    await page.waitForTimeout(300);
    assert.equal((await boxOfColour(page, kPiece)).left, released.left, 'expected no shift after Right is let go');

    // The page losing focus with Left held lets go of it: no repeat goes on behind its back.
    await fingers.down(1, await padButton(page, 'Left'));
    await idle(page);
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    const blurred = await boxOfColour(page, kPiece);
    await page.waitForTimeout(800);  // past the first repeat's half a second
    assert.equal((await boxOfColour(page, kPiece)).left, blurred.left, 'expected no repeat of Left after a blur');
    await fingers.up(1);
    await idle(page);

    assert.ok(await dropToGameOver(page, dropByTouch(page, fingers)), 'expected the game to end with Drop held');
    await tapAt(page, 'Name:', ...kNameButton);
    assert.deepEqual(await titles(page), [kMainTitle], 'expected the Name dialog closed by a tap on OK');
    assert.match(await readRecord(page) ?? '', /^[1-9][0-9]* Anonymous\t$/, 'expected the score recorded');
  } finally {
    await context.close();
  }
});

test('the pad stands beside the window lying down, hides at a real key and comes back at the next touch',
  async () => {
    const { context, page } = await openPhone(844, 390);
    try {
      const main = await mainPlace(page);
      const sides = (await padBoxes(page)).map((button) =>
        `${button.name} ${button.right <= main.left ? 'left' : button.left >= main.right ? 'right' : 'over'}`);
      assert.deepEqual(sides, ['Left left', 'Right left', 'Turn right', 'Drop right'],
        'expected Left and Right left of the window, Turn and Drop right of it');

      await page.keyboard.press('ArrowLeft');
      await idle(page);
      assert.deepEqual(await padBoxes(page), [], 'expected the pad hidden once a real key is pressed');
      const withoutPad = await mainPlace(page);
      assert.ok(withoutPad.scale > main.scale - 1e-6, 'expected the window no smaller without the pad');
      await page.touchscreen.tap(20, 20);
      await idle(page);
      assert.equal((await padBoxes(page)).length, 4, 'expected the pad back at the next touch');
    } finally {
      await context.close();
    }
  });

test('a swipe, a pinch and a long press leave the page where it is and the game on it', async () => {
  const { context, page } = await openPhone(390, 844);
  try {
    // A page before this one in the tab's history, for a swipe to go back to.
    await page.goto(`${server.origin}/?test&seed=2`);
    await openGame(context, server.origin, 1, page);
    await page.evaluate(() => {
      window.stillHere = true;
      window.taken = [];
      for (const type of ['pointercancel', 'contextmenu'])
        document.addEventListener(type, (event) => setTimeout(() => {
          if (type === 'pointercancel' || !event.defaultPrevented) window.taken.push(type);
        }, 0));
      // The last finger's lift, which ends the gestures, and a turn of the page's tasks for what it set off.
      window.lifted = new Promise((resolve) => {
        window.liftLast = () => ['pointerup', 'pointercancel'].forEach((type) => document.addEventListener(type,
          () => setTimeout(resolve, 0), { once: true }));
      });
    });
    const before = await page.evaluate(() => [location.href, history.length]);
    const fingers = await touchScreen(page);
    const drag = async (finger, from, to) => {
      await fingers.down(finger, from);
      for (let step = 1; step <= 10; ++step)
        await fingers.move(finger, { x: from.x + (to.x - from.x) * step / 10, y: from.y + (to.y - from.y) * step / 10 });
    };
    await drag(1, { x: 2, y: 400 }, { x: 380, y: 400 });  // from the left edge: back
    await fingers.up(1);
    await drag(1, { x: 200, y: 5 }, { x: 200, y: 600 });  // down from the top: reload
    await fingers.up(1);
    await fingers.down(1, { x: 150, y: 400 });  // a pinch
    await drag(2, { x: 250, y: 400 }, { x: 380, y: 500 });
    await fingers.up(2);
    await fingers.up(1);
    await fingers.down(1, { x: 10, y: 300 });  // a long press on the desktop: as long as the finger is down
    await page.waitForTimeout(1200);
    await page.evaluate(() => window.liftLast());
    await fingers.up(1);
    await page.evaluate(() => window.lifted);
    const after = await page.evaluate(() => ({
      where: [location.href, history.length], stillHere: window.stillHere === true, scroll: [scrollX, scrollY],
      zoom: visualViewport.scale, selected: getSelection().toString(), taken: window.taken,
    }));
    assert.deepEqual(after, { where: before, stillHere: true, scroll: [0, 0], zoom: 1, selected: '', taken: [] },
      'expected no navigation, reload, scroll, zoom, selection, menu or gesture taken from the game');
  } finally {
    await context.close();
  }
});
