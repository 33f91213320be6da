// The page and the program share the input events by name: a name one side changes and the other does not follow
// stops the program before it listens for input, saying which names differ.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchPersistent, serveSite, siteDir, titles } from './helpers.js';

// The site copied to a folder of its own with one file's bytes changed once, as a build would have them had one
// side renamed a kind or field of the events and the other not.
function siteWithRenamed(file, from, to) {
  const folder = mkdtempSync(join(tmpdir(), 'gravola-names-'));
  cpSync(siteDir, folder, { recursive: true });
  const bytes = readFileSync(join(folder, file));
  const found = [];
  for (let at = bytes.indexOf(from); at >= 0; at = bytes.indexOf(from, at + 1)) found.push(at);
  assert.equal(found.length, 1, `expected ${JSON.stringify(from)} once in the built ${file}, found ${found.length}`);
  writeFileSync(join(folder, file), Buffer.concat([bytes.subarray(0, found[0]), Buffer.from(to),
                                                   bytes.subarray(found[0] + Buffer.byteLength(from))]));
  return folder;
}

test('a kind or field of the events renamed on one side only stops the program, naming both sides', async () => {
  const cases = [
    { name: 'the program renames the kind keyUp', file: 'gravola.wasm', from: 'keyUp\0', to: 'keyUq\0',
      said: ['the program names no event kind keyUp', 'the page knows no event kind keyUq'] },
    { name: 'the page renames the field altGraph', file: 'gravola.js', from: 'altGraph:event.altGraph',
      to: 'altGrapX:event.altGraph',
      said: ['the program names no event field altGrapX', 'the page knows no event field altGraph'] },
  ];
  for (const c of cases) {
    const server = await serveSite(siteWithRenamed(c.file, c.from, c.to));
    const context = await launchPersistent(mkdtempSync(join(tmpdir(), 'gravola-web-')));
    try {
      const page = await context.newPage();
      const errors = [];
      const stopped = new Promise((resolve) => page.on('pageerror', (error) => {
        errors.push(error.message);
        if (/name the input events differently/.test(error.message)) resolve(error.message);
      }));
      await page.goto(`${server.origin}/?test`);
      // Either the program stops, or it shows its window because nothing stopped it; a busy machine may take long.
      const shown = page.waitForSelector('.window:not([hidden]) .title', { timeout: 150000 })
        .then(() => '', () => '');
      const said = await Promise.race([stopped, shown]);
      for (const part of c.said)
        assert.match(said, new RegExp(part), `${c.name}: expected the error to say "${part}", got ${JSON.stringify(errors)}`);
      assert.deepEqual(await titles(page), [], `${c.name}: expected no window shown`);
    } finally {
      await context.close();
      server.close();
    }
  }
});
