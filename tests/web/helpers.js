// Shared by the browser tests: a static server for build/web/site on 127.0.0.1, Debian's Chromium through
// playwright-core, and the page's test hooks (?test: virtual clock, fixed seed).
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

export const siteDir = process.env.GRAVOLA_SITE ?? new URL('../../build/web/site', import.meta.url).pathname;

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// Serves the site on a free port of 127.0.0.1; resolves to the server, its address in server.origin.
export async function serveSite(dir = siteDir) {
  const server = createServer(async (request, response) => {
    let path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    if (path.endsWith('/')) path += 'index.html';
    try {
      const body = await readFile(join(dir, path));
      response.writeHead(200, { 'Content-Type': kTypes[extname(path)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  server.origin = `http://127.0.0.1:${server.address().port}`;
  return server;
}

const kChromium = { executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--mute-audio'] };

// A browser with a profile of its own in userDataDir, so that IndexedDB outlives the browser.
export function launchPersistent(userDataDir, options = {}) {
  return chromium.launchPersistentContext(userDataDir, { ...kChromium, viewport: { width: 800, height: 600 }, ...options });
}

// Opens the page in test mode and waits for the program's first picture, with the clock standing at zero.
export async function openGame(context, origin, seed = 1) {
  const page = context.pages()[0] ?? (await context.newPage());
  page.on('pageerror', (error) => console.error('page error:', error));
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
  page.$$eval('.window:not([hidden]) .title', (spans) => spans.map((span) => span.textContent));
