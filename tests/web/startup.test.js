// Starting the page: a line while it loads, one sentence when it cannot start (opened from disk, a file missing or
// damaged on the server, the packed data among them), a start where the wasm cannot be compiled as it arrives, play
// and "Play again" under a strict content policy, and the first visit's hint.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { useBrowser, serveSite, siteDir, openGame, press, advance, titles, kMainTitle } from './helpers.js';

const browser = useBrowser();

// The site copied to a folder of its own, changed by change(folder).
function changedSite(change) {
  const folder = mkdtempSync(join(tmpdir(), 'gravola-site-'));
  cpSync(siteDir, folder, { recursive: true });
  change(folder);
  return folder;
}

const statusOf = async (page) => {
  await page.waitForFunction(() => document.body.dataset.state === 'failed' && !/\u2026$/.test(document.getElementById('status').textContent));
  return page.locator('#status').innerText();
};

test('where the page cannot start it says in one sentence what went wrong and what to do', async () => {
  const cases = [
    { name: 'opened from disk', file: true,
      expected: /serve this folder with any web server, e\.g\. python3 -m http\.server\.$/ },
    { name: 'gravola.wasm missing', change: (folder) => rmSync(join(folder, 'gravola.wasm')),
      expected: /gravola\.wasm is missing on the server: put the site's files back together, then reload the page\.$/ },
    { name: 'gravola.data missing', change: (folder) => rmSync(join(folder, 'gravola.data')),
      expected: /gravola\.data is missing on the server/ },
    { name: 'gravola.js missing', change: (folder) => rmSync(join(folder, 'gravola.js')),
      expected: /gravola\.js is missing on the server/ },
    { name: 'a browser without WebAssembly', shared: true, before: () => { delete window.WebAssembly; },
      expected: /because this browser has no WebAssembly: open the page in a current browser\.$/ },
    { name: 'gravola.wasm damaged', change: (folder) => writeFileSync(join(folder, 'gravola.wasm'), 'not wasm'),
      expected: /one of its files is damaged or from another build: put the files of one build together/ },
    { name: 'gravola.data damaged', change: (folder) => writeFileSync(join(folder, 'gravola.data'), 'not data'),
      expected: /one of its files is damaged or from another build: put the files of one build together/ },
    { name: 'gravola.data cut short', change: (folder) => {
      const path = join(folder, 'gravola.data');
      const bytes = readFileSync(path);
      writeFileSync(path, bytes.subarray(0, bytes.length >> 1));
    }, expected: /one of its files is damaged or from another build: put the files of one build together/ },
  ];
  for (const c of cases) {
    const folder = c.file || c.shared ? siteDir : changedSite(c.change);
    const server = c.file ? null : c.shared ? browser.server : await serveSite(folder);
    const page = await browser.context.newPage();
    if (c.before) await page.addInitScript(c.before);
    try {
      await page.goto(c.file ? `file://${folder}/index.html` : `${server.origin}/`);
      const said = await statusOf(page);
      assert.match(said, c.expected, `${c.name}: expected the sentence, got "${said}"`);
      assert.equal((said.match(/[.:] [A-Z]/g) ?? []).length, 0, `${c.name}: expected one sentence, got "${said}"`);
      assert.match(said, /[^.]\.$/, `${c.name}: expected the sentence to end with a full stop, got "${said}"`);
      assert.equal(await page.locator('#status').getAttribute('role'), 'alert', `${c.name}: expected it said aloud`);
    } finally {
      await page.close();
      if (!c.file && !c.shared) {
        server.close();
        rmSync(folder, { recursive: true });
      }
    }
  }
});

test('the game starts where the wasm cannot be compiled as it arrives: served as another type, or no streaming', async () => {
  const cases = [
    { name: 'the wasm served as application/octet-stream',
      headers: (path) => (path.endsWith('.wasm') ? { 'Content-Type': 'application/octet-stream' } : {}) },
    { name: 'a browser without WebAssembly.compileStreaming', before: () => { delete WebAssembly.compileStreaming; } },
  ];
  for (const c of cases) {
    const server = await serveSite(siteDir, c.headers ?? {});
    const page = await browser.context.newPage();
    if (c.before) await page.addInitScript(c.before);
    try {
      await openGame(browser.context, server.origin, 1, page);
      assert.deepEqual(await titles(page), [kMainTitle], `${c.name}: expected the game's window`);
    } finally {
      await page.close();
      server.close();
    }
  }
});

test('while the files load a line says so, and it goes once the game runs', async () => {
  const page = await browser.context.newPage();
  // The packed data held back until the test has seen the line.
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  await page.route('**/gravola.data', async (route) => { await held; await route.continue(); });
  await page.goto(`${browser.server.origin}/?test`);
  await page.waitForSelector('#status:not([hidden])');
  assert.match(await page.locator('#status').innerText(), /^Loading Gravola\u2026/, 'expected the loading line');
  release();
  await page.waitForFunction(() => window.gravolaTest && document.querySelector('#desktop canvas'));
  assert.equal(await page.locator('#status').isHidden(), true, 'expected the line gone once the game runs');
  await page.close();
});

const kPolicy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'";

test('under a strict content policy the page plays, styled, and "Play again" after Exit starts it again', async () => {
  const server = await serveSite(siteDir, { 'Content-Security-Policy': kPolicy });
  const page = await browser.context.newPage();
  const refused = [];
  page.on('console', (message) => { if (/Content Security Policy/.test(message.text())) refused.push(message.text()); });
  try {
    await openGame(browser.context, server.origin, 1, page);
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(0, 128, 128)',
      'expected the page\'s style applied');
    await press(page, 'Alt+G', 'n');
    const before = await page.evaluate(() => window.gravolaTest.rowsPresented());
    await advance(page, 2000);
    assert.ok(await page.evaluate(() => window.gravolaTest.rowsPresented()) > before, 'expected the game to draw');
    await press(page, 'Alt+G', 'x');
    await page.waitForFunction(() => document.body.dataset.state === 'ended');
    await page.locator('#again').click();
    await page.waitForFunction(() => window.gravolaTest && document.body.dataset.state === 'running' &&
                                     document.querySelector('#desktop canvas'));
    assert.deepEqual(await titles(page), [kMainTitle], 'expected the game again after "Play again"');
    assert.deepEqual(refused, [], 'expected nothing refused by the policy');
  } finally {
    await page.close();
    server.close();
  }
});

test('the first visit shows how to start, outside the game window, until the player starts', async () => {
  const page = await openGame(browser.context, browser.server.origin);
  const hint = page.locator('#hint');
  assert.equal(await hint.isVisible(), true, 'expected the hint on the first visit');
  assert.match(await hint.innerText(), /Game > New/, 'expected the hint to name Game > New');
  const [hintBox, windowBox] = [await hint.boundingBox(), await page.locator('.window').first().boundingBox()];
  const apart = hintBox.y + hintBox.height <= windowBox.y || hintBox.x + hintBox.width <= windowBox.x;
  assert.ok(apart, `expected the hint above or beside the window, got ${JSON.stringify([hintBox, windowBox])}`);
  await press(page, 'Alt+G', 'n');
  assert.equal(await hint.isVisible(), false, 'expected the hint gone once a game started');
  await openGame(browser.context, browser.server.origin);
  assert.equal(await page.locator('#hint').isVisible(), false, 'expected no hint on the next visit');
});

// A PNG's width and height, from its header.
const pngSize = (bytes) => [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];

test('the page is installable: a manifest with the game\'s icons at 192 and 512 pixels, and a favicon', async () => {
  const page = await openGame(browser.context, browser.server.origin);
  await page.waitForSelector('link[rel="manifest"]', { state: 'attached' });
  const links = await page.evaluate(() => Object.fromEntries(
    [...document.querySelectorAll('link[rel="manifest"], link[rel="icon"]')].map((link) => [link.rel, link.href])));
  const manifest = JSON.parse(readFileSync(join(siteDir, new URL(links.manifest).pathname)));
  assert.deepEqual(
    { name: manifest.name, short_name: manifest.short_name, display: manifest.display, background: manifest.background_color },
    { name: 'Gravola', short_name: 'Gravola', display: 'standalone', background: '#008080' }, 'expected the manifest\'s fields');
  // The native desktop icons are the same pixel map at 32 pixels; each icon pixel is a square of one map pixel.
  const native = readFileSync(new URL('../../build/native/assets/gravola-32.png', import.meta.url));
  for (const icon of manifest.icons) {
    const [width, height] = pngSize(readFileSync(join(siteDir, icon.src)));
    assert.equal(`${width}x${height}`, icon.sizes, `expected ${icon.src} to be ${icon.sizes}`);
    assert.equal(icon.type, 'image/png', `expected ${icon.src} to be a PNG`);
    const same = await page.evaluate(async ([src, nativeBase64]) => {
      const decode = async (blob) => {
        const bitmap = await createImageBitmap(blob);
        const canvas = new OffscreenCanvas(32, 32);
        const context = canvas.getContext('2d');
        context.imageSmoothingEnabled = false;
        context.drawImage(bitmap, 0, 0, 32, 32);
        return Array.from(context.getImageData(0, 0, 32, 32).data);
      };
      const shown = await decode(await (await fetch(src)).blob());
      const nativeBytes = Uint8Array.from(atob(nativeBase64), (c) => c.charCodeAt(0));
      const expected = await decode(new Blob([nativeBytes], { type: 'image/png' }));
      return shown.every((value, index) => value === expected[index]);
    }, [icon.src, native.toString('base64')]);
    assert.ok(same, `expected ${icon.src} to be the native icon's picture, scaled`);
  }
  assert.match(links.icon, /favicon\.ico$/, 'expected a favicon');
  assert.deepEqual([...readFileSync(join(siteDir, 'favicon.ico')).subarray(0, 4)], [0, 0, 1, 0], 'expected an icon file');
});
