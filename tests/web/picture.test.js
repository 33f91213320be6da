// The page's first picture is the native program's, pixel for pixel, text included.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serveSite, launchPersistent, openGame, nativeFirstPicture, comparePicture, titles } from './helpers.js';

let server;
let context;
before(async () => {
  server = await serveSite();
  context = await launchPersistent(await mkdtemp(join(tmpdir(), 'gravola-web-')));
});
after(async () => {
  await context?.close();
  server?.close();
});

test('the first picture is the native program client area, pixel for pixel', async () => {
  const native = nativeFirstPicture();
  const page = await openGame(context, server.origin);
  assert.deepEqual(await titles(page), ['GRAVOLA v 1.01'], 'expected the main window alone, with its title');
  const result = await comparePicture(page, 'GRAVOLA v 1.01', native);
  assert.deepEqual(result, { size: `${native.width}x${native.height}`, differing: 0, first: null },
    'expected no pixel of the page to differ from the native picture');
});
