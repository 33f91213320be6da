// Shared by the browser tests: a static server for build/web/site on 127.0.0.1, Debian's Chromium, Firefox ESR and
// WebKitGTK, and the page's test hooks (?test: virtual clock, fixed seed).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize } from 'node:path';
import { before, after } from 'node:test';
import { chromium, firefox } from 'playwright-core';
import { launchWebKit } from './webkit_driver.js';

export const siteDir = process.env.GRAVOLA_SITE ?? new URL('../../build/web/site', import.meta.url).pathname;

// The game window's title as the build made it: its generated header lies beside the site, in the build directory.
export const kMainTitle = (() => {
  const header = join(siteDir, '..', 'generated', 'gravola_version.h');
  const title = readFileSync(header, 'utf8').match(/^#define GRAVOLA_WINDOW_TITLE "(.*)"$/m)?.[1];
  if (!title) throw new Error(`no window title in ${header}`);
  return title;
})();

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.css': 'text/css', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.ico': 'image/x-icon',
  '.png': 'image/png',
};

// Serves the site on a free port of 127.0.0.1, each answer with the extra headers given (or those a function of the
// path gives); resolves to the server, its address in server.origin. server.dir may be changed to serve another
// folder from then on; server.requested lists the files asked for, by their paths ('/index.html' for '/').
export async function serveSite(dir = siteDir, headers = {}) {
  const server = createServer(async (request, response) => {
    let path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    if (path.endsWith('/')) path += 'index.html';
    server.requested.push(path);
    try {
      const body = await readFile(join(server.dir, path));
      const extra = typeof headers === 'function' ? headers(path) : headers;
      response.writeHead(200, { 'Content-Type': kTypes[extname(path)] ?? 'application/octet-stream', ...extra });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  server.dir = dir;
  server.requested = [];
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  server.origin = `http://127.0.0.1:${server.address().port}`;
  return server;
}

const kChromium = { executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--mute-audio'] };
const kViewport = { width: 800, height: 600 };

// Playwright 1.57 waits for the load event of the blank page it opens in a persistent Firefox, which Firefox no
// longer sends for a blank page over WebDriver BiDi: launching would hang. As playwright's later releases do, the
// page counts as loaded once it is made.
{
  const require = createRequire(import.meta.url);
  const bidi = join(dirname(require.resolve('playwright-core/package.json')), 'lib/server/bidi/bidiBrowser.js');
  const { BidiBrowserContext } = require(bidi);
  const createPage = BidiBrowserContext.prototype.doCreateNewPage;
  BidiBrowserContext.prototype.doCreateNewPage = async function () {
    const page = await createPage.call(this);
    for (const event of ['domcontentloaded', 'load']) page.frameManager.frameLifecycleEvent(page.mainFrame()._id, event);
    return page;
  };
}

// How each engine the shared cases run in is launched on a profile of its own, and what it can do. heard(address,
// atOnce) gives the options that play the page's sound through the PulseAudio server at address, letting the page
// sound without a key or click first when atOnce.
export const kEngines = {
  chromium: {
    launch: (userDataDir, options = {}) =>
      chromium.launchPersistentContext(userDataDir, { ...kChromium, viewport: kViewport, ...options }),
    // playwright mutes Chromium unless told otherwise.
    heard: (address, atOnce) => ({
      args: ['--no-sandbox', ...(atOnce ? ['--autoplay-policy=no-user-gesture-required'] : [])],
      ignoreDefaultArgs: ['--mute-audio'], env: { ...process.env, PULSE_SERVER: address },
    }),
    keepsProfile: true,
    httpCache: true,
    heardWhole: true,
    requestEvents: true,  // the page's requests and console messages are heard (page.on)
    fetchesManifestIcons: true,  // it reads the install manifest and fetches its icons
  },
  firefox: {
    launch: (userDataDir, options = {}) => firefox.launchPersistentContext(userDataDir,
      { channel: 'moz-firefox', executablePath: '/usr/bin/firefox-esr', viewport: kViewport, ...options }),
    heard: (address, atOnce) => ({
      env: { ...process.env, PULSE_SERVER: address },
      ...(atOnce && { firefoxUserPrefs: { 'media.autoplay.default': 0, 'media.autoplay.block-webaudio': false } }),
    }),
    keepsProfile: true,
    httpCache: true,
    heardWhole: true,
    requestEvents: true,
    fetchesManifestIcons: false,  // desktop Firefox installs no page
  },
  // WebKitGTK's automation session is ephemeral: what the page stores lasts until the browser closes, and nothing
  // fetched is kept in an HTTP cache. Its sound goes out through GStreamer, which drops the beginning of what a
  // context plays once it runs: a plain tone started half a second after resume() settled is heard for a fifth of
  // its length, one after a suspend and a resume loses some 30 ms, whatever the page does.
  webkit: {
    launch: (userDataDir, { browserArgs = [], ...options } = {}) =>
      launchWebKit({ viewport: kViewport, browserArgs, ...options }),
    heard: (address, atOnce) => ({ env: { PULSE_SERVER: address }, browserArgs: atOnce ? ['--autoplay-policy=allow'] : [] }),
    keepsProfile: false,
    httpCache: false,
    heardWhole: false,
    requestEvents: false,
    fetchesManifestIcons: false,
  },
};

// The engines the shared cases run in: all of them, or those GRAVOLA_ENGINES names (`firefox`, `chromium,webkit`).
export const engines = (process.env.GRAVOLA_ENGINES ?? Object.keys(kEngines).join(',')).split(',').filter(Boolean);
for (const engine of engines) if (!kEngines[engine]) throw new Error(`GRAVOLA_ENGINES: no engine ${engine}`);

// A browser with a profile of its own in userDataDir, so that IndexedDB outlives the browser.
export function launchPersistent(userDataDir, options = {}, engine = 'chromium') {
  return kEngines[engine].launch(userDataDir, options);
}

// The served site around the tests of one file, for tests that launch browsers of their own: site.origin.
export function useSite() {
  const site = {};
  before(async () => {
    site.server = await serveSite();
    site.origin = site.server.origin;
  });
  after(() => site.server?.close());
  return site;
}

// The served site and a browser of this engine on a fresh profile of its own around the tests of one file (or of one
// describe): browser.server, browser.context; browser.restart() closes the browser and opens it again on the same
// profile.
export function useBrowser(engine = 'chromium') {
  const browser = {
    async restart() {
      await browser.context.close();
      browser.context = await launchPersistent(browser.profile, {}, engine);
    },
  };
  before(async () => {
    browser.server = await serveSite();
    browser.profile = mkdtempSync(join(tmpdir(), 'gravola-web-'));
    browser.context = await launchPersistent(browser.profile, {}, engine);
  });
  after(async () => {
    await browser.context?.close();
    browser.server?.close();
  });
  return browser;
}

// Opens the page in test mode and waits for the program's first picture, with the clock standing at zero.
export async function openGame(context, origin, seed = 1, page = undefined) {
  page ??= context.pages()[0] ?? (await context.newPage());
  // The WebKitGTK driver has no page events: a page error there shows only in what it breaks.
  page.on?.('pageerror', (error) => console.error('page error:', error));
  await page.goto(`${origin}/?test&seed=${seed}`);
  await page.waitForFunction(() => window.gravolaTest && document.querySelector('#desktop canvas'));
  await idle(page);
  return page;
}

export const idle = (page) => page.evaluate(() => window.gravolaTest.idle());
export const advance = (page, milliseconds) => page.evaluate((ms) => window.gravolaTest.advance(ms), milliseconds);

// Presses keys ('Alt+G', 'ArrowLeft'...) one after another, letting the program take each.
export async function press(page, ...keys) {
  for (const key of keys) {
    await page.keyboard.press(key);
    await idle(page);
  }
}

// The shown windows' titles, in the order they were made.
export const titles = (page) =>
  page.evaluate(() => [...document.querySelectorAll('.window:not([hidden]) .title')].map((span) => span.textContent));

// The native program's first picture from the headless backend: { width, height, pixels } with pixels as
// base64 of 0x00RRGGBB little-endian words.
export function nativeFirstPicture() {
  const tool = process.env.GRAVOLA_FIRST_PICTURE ??
    new URL('../../build/native/tests/web/gravola_first_picture', import.meta.url).pathname;
  const output = execFileSync(tool, { cwd: mkdtempSync(join(tmpdir(), 'gravola-first-')), maxBuffer: 1 << 24 });
  const lineEnd = output.indexOf(10);
  const [width, height] = output.subarray(0, lineEnd).toString().split(' ').map(Number);
  return { width, height, pixels: output.subarray(lineEnd + 1).toString('base64') };
}

// Compares a window's canvas with a picture inside the page: how many pixels differ, and the first that does.
export const comparePicture = (page, title, picture) =>
  page.evaluate(([title, picture]) => {
    const frame = [...document.querySelectorAll('.window')].find((w) => w.querySelector('.title').textContent === title);
    const canvas = frame.querySelector('canvas');
    if (canvas.width !== picture.width || canvas.height !== picture.height)
      return { size: `${canvas.width}x${canvas.height}`, differing: -1 };
    const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const expected = Uint8Array.from(atob(picture.pixels), (c) => c.charCodeAt(0));
    let differing = 0;
    let first = null;
    for (let index = 0; index < picture.width * picture.height; ++index) {
      const [r, g, b] = [expected[index * 4 + 2], expected[index * 4 + 1], expected[index * 4]];
      if (shown[index * 4] === r && shown[index * 4 + 1] === g && shown[index * 4 + 2] === b) continue;
      if (differing++ === 0)
        first = { x: index % picture.width, y: Math.floor(index / picture.width), expected: [r, g, b],
                  got: [...shown.subarray(index * 4, index * 4 + 3)] };
    }
    return { size: `${canvas.width}x${canvas.height}`, differing, first };
  }, [title, picture]);

// The box around the pixels of one colour below the main window's menu bar: { left, top, right, bottom } or null.
export const boxOfColour = (page, rgb) =>
  page.evaluate((rgb) => {
    const canvas = document.querySelector('.window canvas');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let box = null;
    for (let y = 20; y < canvas.height; ++y)
      for (let x = 0; x < canvas.width; ++x) {
        const at = (y * canvas.width + x) * 4;
        if (data[at] !== rgb[0] || data[at + 1] !== rgb[1] || data[at + 2] !== rgb[2]) continue;
        if (!box) box = { left: x, top: y, right: x, bottom: y };
        box = { left: Math.min(box.left, x), top: Math.min(box.top, y), right: Math.max(box.right, x), bottom: y };
      }
    return box;
  }, rgb);

export const readRecord = (page) => page.evaluate(() => window.gravolaTest.readRecord());

// Holds Down (or what drop holds: { down(), up() }) until the game is over and the Name dialog is up; false if it
// never comes.
export async function dropToGameOver(page, drop = undefined) {
  drop ??= { down: () => page.keyboard.down('ArrowDown'), up: () => page.keyboard.up('ArrowDown') };
  await drop.down();
  let over = false;
  for (let second = 0; second < 600 && !over; ++second) {
    await advance(page, 1000);
    over = (await titles(page)).includes('Name:');
  }
  await drop.up();
  await idle(page);
  return over;
}

// Ends the game at hand with Down held and records the name through the Name dialog: Tab to the box, the name, Enter.
export async function recordName(page, name) {
  if (!(await dropToGameOver(page))) throw new Error('the game never ended with Down held');
  await press(page, 'Tab');
  await page.keyboard.type(name);
  await idle(page);
  await press(page, 'Enter');
}

// A digest of the pixels of the window with this title, computed in the page: equal pictures, equal digests.
export const pictureDigest = (page, title) =>
  page.evaluate((title) => {
    const frame = [...document.querySelectorAll('.window')].find((w) => w.querySelector('.title').textContent === title);
    const canvas = frame.querySelector('canvas');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let hash = 0x811c9dc5;
    for (let index = 0; index < data.length; ++index) hash = Math.imul(hash ^ data[index], 16777619) >>> 0;
    return `${canvas.width}x${canvas.height}:${hash.toString(16)}`;
  }, title);

// Points of the windows, in their own pixels: the menu bar's items, Game's New and Hi-scores' one button.
export const kGameItem = [12, 10];
export const kNewItem = [20, 28];
export const kHiScoresItem = [110, 10];
export const kAboutItem = [175, 10];
export const kHiScoresButton = [160, 52];
export const kAboutButton = [333, 174];
export const kNameButton = [298, 13];

// The middle of a pixel of the window with this title, in the page's CSS pixels, at whatever scale it is shown.
export const pointOf = (page, title, x, y) =>
  page.evaluate(([title, x, y]) => {
    const frame = [...document.querySelectorAll('.window')].find((w) => w.querySelector('.title').textContent === title);
    const canvas = frame.querySelector('canvas');
    const rect = canvas.getBoundingClientRect();
    return { x: rect.left + (x + 0.5) * rect.width / canvas.width, y: rect.top + (y + 0.5) * rect.height / canvas.height };
  }, [title, x, y]);

// Clicks a point of the window with this title, in its own pixels (the menu bar is the main window's top rows).
export async function clickAt(page, title, x, y) {
  const point = await pointOf(page, title, x, y);
  await page.mouse.click(point.x, point.y);
  await idle(page);
}

// Taps a point of the window with this title, in its own pixels, on a touch screen.
export async function tapAt(page, title, x, y) {
  const point = await pointOf(page, title, x, y);
  await page.touchscreen.tap(point.x, point.y);
  await idle(page);
}

// The shown windows' frames in CSS pixels of the page, with the device pixels each window pixel takes:
// [{ title, left, top, right, bottom, scale }].
export const windowPlaces = (page) =>
  page.$$eval('.window:not([hidden])', (frames) => frames.map((frame) => {
    const rect = frame.getBoundingClientRect();
    const canvas = frame.querySelector('canvas');
    return {
      title: frame.querySelector('.title').textContent, left: rect.left, top: rect.top, right: rect.right,
      bottom: rect.bottom, scale: canvas.getBoundingClientRect().width * devicePixelRatio / canvas.width,
    };
  }));

// The page's size and its desktop's box (the page less the page's own controls), in CSS pixels.
export const pageBoxes = (page) =>
  page.evaluate(() => {
    const desktop = document.getElementById('desktop').getBoundingClientRect();
    return {
      width: innerWidth, height: innerHeight, ratio: devicePixelRatio,
      desktop: { left: desktop.left, top: desktop.top, right: desktop.right, bottom: desktop.bottom },
    };
  });

// Fingers on the touch screen through the browser's own touch input, several at once, each by a number of its own:
// down(finger, point), move(finger, point), up(finger); points in the page's CSS pixels.
export async function touchScreen(page) {
  const session = await page.context().newCDPSession(page);
  const fingers = new Map();
  const send = (type, points) => session.send('Input.dispatchTouchEvent',
    { type, touchPoints: [...points].map(([id, point]) => ({ id, x: point.x, y: point.y })) });
  return {
    async down(finger, point) { fingers.set(finger, point); await send('touchStart', fingers); },
    async move(finger, point) { fingers.set(finger, point); await send('touchMove', fingers); },
    // Chromium ends the points a touchEnd lists.
    async up(finger) {
      const point = fingers.get(finger);
      fingers.delete(finger);
      await send('touchEnd', [[finger, point]]);
    },
  };
}

// The middle of the touch pad's button with this name, in CSS pixels; null while the pad is hidden.
export async function padButton(page, name) {
  const box = await page.getByRole('button', { name, exact: true }).boundingBox();
  return box && { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// The pad's Drop held by a finger of its own, for dropToGameOver.
export const dropByTouch = (page, fingers, finger = 9) => ({
  down: async () => fingers.down(finger, await padButton(page, 'Drop')),
  up: () => fingers.up(finger),
});

// Lets the clock run in small steps until the piece of this colour moves; the box it then has.
export async function untilMoved(page, colour, box) {
  for (let step = 0; step < 100; ++step) {
    await advance(page, 20);
    const now = await boxOfColour(page, colour);
    if (JSON.stringify(now) !== JSON.stringify(box)) return now;
  }
  throw new Error('the piece never moved');
}

// The frames of a PCM WAV file: its data chunk's bytes over its block size.
export function wavFrames(bytes) {
  let at = 12;
  let blockAlign = 0;
  while (at + 8 <= bytes.length) {
    const [id, size] = [bytes.toString('latin1', at, at + 4), bytes.readUInt32LE(at + 4)];
    if (id === 'fmt ') blockAlign = bytes.readUInt16LE(at + 20);
    if (id === 'data') return size / blockAlign;
    at += 8 + size + (size & 1);
  }
  throw new Error('no data chunk');
}
