// The page's first picture is the native program's, pixel for pixel, text included.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openGame, nativeFirstPicture, comparePicture, titles, kMainTitle } from './helpers.js';

const browser = useBrowser();

test('the first picture is the native program client area, pixel for pixel', async () => {
  const native = nativeFirstPicture();
  const page = await openGame(browser.context, browser.server.origin);
  assert.deepEqual(await titles(page), [kMainTitle], 'expected the main window alone, with its title');
  const result = await comparePicture(page, kMainTitle, native);
  assert.deepEqual(result, { size: `${native.width}x${native.height}`, differing: 0, first: null },
    'expected no pixel of the page to differ from the native picture');
});
