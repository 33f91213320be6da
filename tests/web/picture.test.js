// The page's first picture is the native program's, pixel for pixel, text included, in every engine.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openGame, nativeFirstPicture, comparePicture, titles, kMainTitle, engines } from './helpers.js';

for (const engine of engines) {
  describe(`in ${engine}`, () => {
    const browser = useBrowser(engine);

    test('the first picture is the native program client area, pixel for pixel', async () => {
      const native = nativeFirstPicture();
      const page = await openGame(browser.context, browser.server.origin);
      assert.deepEqual(await titles(page), [kMainTitle], 'expected the main window alone, with its title');
      const result = await comparePicture(page, kMainTitle, native);
      assert.deepEqual(result, { size: `${native.width}x${native.height}`, differing: 0, first: null },
        'expected no pixel of the page to differ from the native picture');
    });
  });
}
