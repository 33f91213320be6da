// Where the windows stand on the page: the main window in the middle at the largest whole-number scale that fits,
// every dialog wholly on the page at every screen size players have, and all of it again after a resize, a
// rotation or a zoom in the middle of a game.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  useSite, launchPersistent, openGame, press, idle, advance, titles, dropToGameOver, dropByTouch, clickAt, tapAt,
  touchScreen, windowPlaces, pageBoxes, kGameItem, kNewItem, kHiScoresItem, kHiScoresButton, kAboutItem,
  kAboutButton, kNameButton, kMainTitle
} from './helpers.js';

const server = useSite();


// Phones and tablets are touch screens, with the pad beside or below the game.
const kPhone = { isMobile: true, hasTouch: true };
const kViewports = [
  { width: 360, height: 640, deviceScaleFactor: 1, ...kPhone },
  { width: 360, height: 800, deviceScaleFactor: 3, ...kPhone },
  { width: 390, height: 844, deviceScaleFactor: 3, ...kPhone },
  { width: 412, height: 915, deviceScaleFactor: 2.625, ...kPhone },
  { width: 844, height: 390, deviceScaleFactor: 3, ...kPhone },
  { width: 844, height: 390, deviceScaleFactor: 1, ...kPhone },
  { width: 768, height: 1024, deviceScaleFactor: 2, ...kPhone },
  { width: 640, height: 320, deviceScaleFactor: 1 },
  { width: 1024, height: 768, deviceScaleFactor: 1 },
  { width: 1366, height: 768, deviceScaleFactor: 1 },
  { width: 1440, height: 900, deviceScaleFactor: 1 },
  { width: 1600, height: 900, deviceScaleFactor: 1.5 },
  { width: 1920, height: 1080, deviceScaleFactor: 1 },
  { width: 1920, height: 1080, deviceScaleFactor: 2 },
  { width: 3840, height: 2160, deviceScaleFactor: 1 },
];

const nameOf = ({ width, height, deviceScaleFactor, isMobile }) =>
  `${width}x${height} at ${deviceScaleFactor}x${isMobile ? ' (touch)' : ''}`;

async function openAt(options) {
  const { width, height, ...rest } = options;
  const context = await launchPersistent(await mkdtemp(join(tmpdir(), 'gravola-web-')),
    { ...rest, viewport: { width, height } });
  return { context, page: await openGame(context, server.origin) };
}

// Lets the page take a new size: its observers run before the next frame.
const settle = async (page) => {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await idle(page);
};

// The boxes of the page's own lines and buttons that are shown, in CSS pixels: { name, left, top, right, bottom,
// clipped } (clipped: its text takes more room than its box gives), the hint's among them while it is shown.
const chromeBoxes = (page) =>
  page.$$eval('#hint, #notice, #record-controls button, #pad:not([hidden]) button', (elements) => elements
    .filter((element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility === 'visible')
    .map((element) => {
      const rect = element.getBoundingClientRect();
      return { name: element.id || element.textContent, left: rect.left, top: rect.top, right: rect.right,
               bottom: rect.bottom,
               clipped: element.scrollWidth > element.clientWidth || element.scrollHeight > element.clientHeight };
    }));

const overlap = (a, b) => a.left < b.right - 1e-3 && b.left < a.right - 1e-3 && a.top < b.bottom - 1e-3 &&
  b.top < a.bottom - 1e-3;
const boxText = (box) => `${box.left.toFixed(2)},${box.top.toFixed(2)}-${box.right.toFixed(2)},${box.bottom.toFixed(2)}`;

// What is wrong with where the windows stand, as a list of sentences; empty when all is well. The main window
// must stand wholly in the page's desktop, to the device pixel, in its middle, at a whole-number scale unless even
// 1 is too large; every other window wholly in the desktop; and none over the record's buttons.
async function misplaced(page) {
  const boxes = await pageBoxes(page);
  const desk = boxes.desktop;
  const wrongs = [];
  const pixel = 1 / boxes.ratio + 1e-3;
  const buttons = (await chromeBoxes(page)).filter((box) => /record/.test(box.name));
  for (const place of await windowPlaces(page)) {
    const at = `${place.title} at ${boxText(place)} in ${boxText(desk)}`;
    const device = (value) => value * boxes.ratio;
    const beyond = Math.max(device(desk.left) - device(place.left), device(desk.top) - device(place.top),
      device(place.right) - device(desk.right), device(place.bottom) - device(desk.bottom));
    if (beyond > 1e-3)
      wrongs.push(`${at}: expected wholly inside the page's desktop, got ${beyond.toFixed(3)} device pixels past it`);
    for (const button of buttons.filter((box) => overlap(box, place)))
      wrongs.push(`${at}: expected clear of ${button.name} at ${boxText(button)}`);
    if (place.title !== kMainTitle) continue;
    const offCentre = [
      (place.left + place.right) / 2 - (desk.left + desk.right) / 2,
      (place.top + place.bottom) / 2 - (desk.top + desk.bottom) / 2,
    ];
    if (Math.abs(offCentre[0]) > pixel || Math.abs(offCentre[1]) > pixel)
      wrongs.push(`${at}: expected in the middle, got ${offCentre.map((d) => d.toFixed(2))} off it`);
    const whole = Math.abs(place.scale - Math.round(place.scale)) < 1e-4;
    // At the next whole scale up it would not fit: the scale is the largest.
    const next = Math.floor(place.scale + 1e-4) + 1;
    const width = (place.right - place.left) * boxes.ratio / place.scale;
    const height = (place.bottom - place.top) * boxes.ratio / place.scale;
    const fitsNext = width * next <= (desk.right - desk.left) * boxes.ratio + 1e-3 &&
      height * next <= (desk.bottom - desk.top) * boxes.ratio + 1e-3;
    if ((!whole && place.scale >= 1) || fitsNext)
      wrongs.push(`${at}: expected the largest whole-number scale that fits, got ${place.scale.toFixed(4)}`);
  }
  return wrongs;
}

// What is wrong with the first visit's hint, as a list of sentences: it must be shown whole (no part cut off, no
// ellipsis) inside the page, under no window and beside the touch pad.
async function hintWrongs(page) {
  const boxes = await pageBoxes(page);
  const chrome = await chromeBoxes(page);
  const hint = chrome.find((box) => box.name === 'hint');
  if (!hint) return ['expected the hint shown'];
  const at = `the hint at ${boxText(hint)}`;
  const wrongs = [];
  if (hint.clipped) wrongs.push(`${at}: expected its whole text shown, got it cut`);
  if (hint.left < 0 || hint.top < 0 || hint.right > boxes.width || hint.bottom > boxes.height)
    wrongs.push(`${at}: expected inside the page of ${boxes.width}x${boxes.height}`);
  for (const place of (await windowPlaces(page)).filter((other) => overlap(other, hint)))
    wrongs.push(`${at}: expected clear of ${place.title} at ${boxText(place)}`);
  for (const button of chrome.filter((box) => box !== hint && overlap(box, hint)))
    wrongs.push(`${at}: expected clear of ${button.name} at ${boxText(button)}`);
  return wrongs;
}

const describe = (places) =>
  places.map((p) => `${p.title} ${Math.round(p.left)},${Math.round(p.top)}-${Math.round(p.right)},${Math.round(p.bottom)}` +
    ` x${p.scale.toFixed(2)}`).join('; ');

test('at every screen size each dialog opens wholly on the page, the main window in its middle', async (t) => {
  const wrongs = [];
  for (const options of kViewports) {
    const { context, page } = await openAt(options);
    const name = nameOf(options);
    // A phone's player taps and holds the pad; elsewhere the mouse and the keys.
    const fingers = options.hasTouch ? await touchScreen(page) : null;
    const point = (title, at) => (fingers ? tapAt(page, title, ...at) : clickAt(page, title, ...at));
    try {
      const seen = async (what) => {
        const places = await windowPlaces(page);
        t.diagnostic(`${name}, ${what}: ${describe(places)}`);
        wrongs.push(...(await misplaced(page)).map((wrong) => `${name}, ${what}: ${wrong}`));
        return places;
      };
      const [atStart] = await seen('at start');
      wrongs.push(...(await hintWrongs(page)).map((wrong) => `${name}, at start: ${wrong}`));
      await point(kMainTitle, kHiScoresItem);
      assert.deepEqual(await titles(page), [kMainTitle, 'Hi - scores'], `${name}: expected Hi-scores open`);
      const [afterHint] = await seen('Hi-scores');
      assert.equal(await page.locator('#hint').isVisible(), false, `${name}: expected the hint gone at the first tap`);
      // The hint going moves no window under the player's finger.
      assert.deepEqual(afterHint, atStart, `${name}: expected the main window where it was once the hint went`);
      await point('Hi - scores', kHiScoresButton);
      await point(kMainTitle, kAboutItem);
      assert.deepEqual(await titles(page), [kMainTitle, 'About'], `${name}: expected About open`);
      await seen('About');
      // Its button, pressed where it is seen, closes each dialog: the dialog can be reached.
      await point('About', kAboutButton);
      assert.deepEqual(await titles(page), [kMainTitle], `${name}: expected About closed by its button`);
      await point(kMainTitle, kGameItem);
      await point(kMainTitle, kNewItem);
      assert.ok(await dropToGameOver(page, fingers ? dropByTouch(page, fingers) : undefined),
        `${name}: expected the game to end with Drop held`);
      await seen('Name');
      await point('Name:', kNameButton);
      assert.deepEqual(await titles(page), [kMainTitle], `${name}: expected the Name dialog closed by its OK button`);
    } finally {
      await context.close();
    }
  }
  assert.deepEqual(wrongs, [], 'expected every window where the player can see it');
});

test('a rotation and a resize in the middle of a game keep the windows on the page at the new scale',
  async () => {
    const { context, page } = await openAt({ width: 390, height: 844, deviceScaleFactor: 3, ...kPhone });
    try {
      const steps = [
        ['lying down', { width: 844, height: 390 }],
        ['standing up again', { width: 390, height: 844 }],
        ['a small desktop window', { width: 640, height: 480 }],
        ['a large desktop window', { width: 1400, height: 1000 }],
      ];
      // The first visit's hint follows each size before the game starts.
      for (const [what, size] of steps) {
        await page.setViewportSize(size);
        await settle(page);
        assert.deepEqual([...await hintWrongs(page), ...await misplaced(page)], [],
          `expected the hint and the window in place ${what}`);
      }
      await page.setViewportSize({ width: 390, height: 844 });
      await settle(page);
      await tapAt(page, kMainTitle, ...kGameItem);
      await tapAt(page, kMainTitle, ...kNewItem);
      await advance(page, 1000);
      const scaleOfMain = async () =>
        Math.round((await windowPlaces(page)).find((p) => p.title === kMainTitle).scale * 1000) / 1000;
      const standing = await scaleOfMain();
      const scales = [];
      for (const [what, size] of steps) {
        await page.setViewportSize(size);
        await settle(page);
        assert.deepEqual(await misplaced(page), [], `expected the windows in place ${what}`);
        scales.push(await scaleOfMain());
      }
      // Standing up, the page's bar (the record's buttons) above the desktop and the pad below it leave room for 4.
      assert.deepEqual([standing, ...scales], [4, 2, 4, 3, 6],
        'expected the scale to follow each size: 4 standing (bar above, pad below), 2 lying down, 3 at 640x480, 6 at 1400x1000');

      // About open during a rotation stays on the page.
      await tapAt(page, kMainTitle, ...kAboutItem);
      await page.setViewportSize({ width: 844, height: 390 });
      await settle(page);
      assert.deepEqual(await titles(page), [kMainTitle, 'About'], 'expected About still open');
      assert.deepEqual(await misplaced(page), [], 'expected About and the main window in place after the rotation');
      await tapAt(page, 'About', ...kAboutButton);
    } finally {
      await context.close();
    }
  });

// A browser zoom of z makes the page z times smaller in CSS pixels, each z device pixels: the device pixels the
// page has stay the same, and so does the scale, while every window moves to stay in place.
test('a browser zoom in the middle of a game keeps the windows in place at the same scale', async () => {
  const { context, page } = await openAt({ width: 1400, height: 1000, deviceScaleFactor: 1 });
  try {
    await press(page, 'Alt+G', 'n');
    await advance(page, 1000);
    await clickAt(page, kMainTitle, ...kAboutItem);
    const session = await context.newCDPSession(page);
    for (const zoom of [2, 1.5, 0.5, 1]) {
      await session.send('Emulation.setDeviceMetricsOverride',
        { width: Math.round(1400 / zoom), height: Math.round(1000 / zoom), deviceScaleFactor: zoom, mobile: false });
      await settle(page);
      const places = await windowPlaces(page);
      assert.deepEqual(places.map((p) => [p.title, Math.round(p.scale * 1000) / 1000]), [[kMainTitle, 2], ['About', 2]],
        `expected both windows at scale 2 at a zoom of ${zoom}`);
      assert.deepEqual(await misplaced(page), [], `expected the windows in place at a zoom of ${zoom}`);
    }
  } finally {
    await context.close();
  }
});

test('Ctrl with plus, minus or 0 is left to the browser for its zoom', async () => {
  const { context, page } = await openAt({ width: 800, height: 600, deviceScaleFactor: 1 });
  try {
    // Seen after every listener of the page has had the event.
    await page.evaluate(() => {
      window.zoomKeysKept = [];
      window.addEventListener('keydown', (event) => {
        setTimeout(() => window.zoomKeysKept.push(`${event.code} ${event.defaultPrevented ? 'taken' : 'left'}`), 0);
      }, true);
    });
    for (const key of ['Control+Equal', 'Control+Minus', 'Control+Digit0', 'Control+KeyN']) await press(page, key);
    await page.waitForFunction(() => window.zoomKeysKept.length >= 8);
    const kept = await page.evaluate(() => window.zoomKeysKept.filter((entry) => !entry.startsWith('Control')));
    assert.deepEqual(kept, ['Equal left', 'Minus left', 'Digit0 left', 'KeyN taken'],
      'expected the zoom keys left to the browser and other keys taken by the game');
  } finally {
    await context.close();
  }
});
