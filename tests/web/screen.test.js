// What the page puts on screen: each window pixel a whole number of device pixels, and only the rows that changed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { useSite, launchPersistent, openGame, press, advance } from './helpers.js';

const server = useSite();

// Device pixels per window pixel of the main window's canvas, across and down.
const devicePixelsPerPixel = (page) =>
  page.evaluate(() => {
    const canvas = document.querySelector('.window canvas');
    const rect = canvas.getBoundingClientRect();
    return [rect.width * devicePixelRatio / canvas.width, rect.height * devicePixelRatio / canvas.height];
  });

test('each window pixel is a whole number of device pixels, as large as the page allows', async () => {
  const cases = [
    { deviceScaleFactor: 1, viewport: { width: 800, height: 600 }, expected: 1 },
    // 1200 x 900 device pixels: the main window's 200 x 449 frame fits twice over, to the edge.
    { deviceScaleFactor: 1.5, viewport: { width: 800, height: 600 }, expected: 2 },
    { deviceScaleFactor: 2, viewport: { width: 800, height: 600 }, expected: 2 },
    { deviceScaleFactor: 1, viewport: { width: 1400, height: 1000 }, expected: 2 },
  ];
  for (const { expected, ...options } of cases) {
    const context = await launchPersistent(await mkdtemp(join(tmpdir(), 'gravola-web-')), options);
    try {
      const page = await openGame(context, server.origin);
      const [across, down] = await devicePixelsPerPixel(page);
      const name = `at ${options.deviceScaleFactor}x on ${options.viewport.width}x${options.viewport.height}`;
      assert.ok(Math.abs(across - expected) < 1e-6 && Math.abs(down - expected) < 1e-6,
        `${name}: expected ${expected} device pixels a pixel, got ${across} x ${down}`);
    } finally {
      await context.close();
    }
  }
});

test('the page presents only the rows that change, and nothing while nothing does', async () => {
  const context = await launchPersistent(await mkdtemp(join(tmpdir(), 'gravola-web-')));
  try {
    const page = await openGame(context, server.origin);
    const rows = () => page.evaluate(() => window.gravolaTest.rowsPresented());
    const height = await page.evaluate(() => document.querySelector('.window canvas').height);
    const atRest = await rows();
    await advance(page, 3000);
    assert.equal(await rows(), atRest, 'expected no rows presented while the first picture stands');
    await press(page, 'Alt+G', 'n');
    await advance(page, 1000);
    const started = await rows();
    await press(page, 'ArrowLeft');
    const shift = (await rows()) - started;
    assert.ok(shift > 0 && shift < height / 2, `expected a shift to present a few rows of ${height}, got ${shift}`);
  } finally {
    await context.close();
  }
});
