// The page's sound cues: made at start from the packed recipes, under the program's plain names in its folder, each
// byte for byte the file the native build ships, all of them after the program's first picture; the packed data
// carries no WAV file.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { useBrowser, siteDir, openGame, launchPersistent, wavFrames } from './helpers.js';

const kRepository = new URL('../..', import.meta.url).pathname;
const kNativeCues = process.env.GRAVOLA_SOUNDS ?? join(kRepository, 'build/native/assets');
const kCueNames = ['aha.wav', 'dn.wav', 'down.wav', 'end.wav'];

const browser = useBrowser();

// Where two byte strings first differ and in how many bytes, for a message that shows the size of a fault.
function difference(got, expected) {
  let first = -1;
  let count = Math.abs(got.length - expected.length);
  for (let at = 0; at < Math.min(got.length, expected.length); ++at) {
    if (got[at] === expected[at]) continue;
    if (first < 0) first = at;
    ++count;
  }
  return `${got.length} bytes where ${expected.length} expected, ${count} differing, the first at ${first}`;
}

test('each cue the page made is byte for byte the native build\'s, in the folder where the program opens it', async () => {
  const page = await openGame(browser.context, browser.server.origin);
  for (const name of kCueNames) {
    const base64 = await page.evaluate((cue) => window.gravolaTest.folderFileBase64(cue), name);
    assert.notEqual(base64, null, `expected ${name} in the program's folder, found none`);
    const got = Buffer.from(base64, 'base64');
    const expected = readFileSync(join(kNativeCues, name));
    assert.ok(got.equals(expected), `${name}: expected the native bytes, got ${difference(got, expected)}`);
  }
});

test('no cue is made before the program\'s first picture, every cue once the program waits, and the start cue ' +
     'plays whole where the browser lets the page sound at once', async () => {
  const page = await browser.context.newPage();
  await page.addInitScript(() => {
    const mark = performance.mark.bind(performance);
    performance.mark = (name, ...rest) => {
      if (name === 'gravola-first-picture') window.cuesAtFirstPicture = window.gravolaTest.folderEntries();
      return mark(name, ...rest);
    };
  });
  await openGame(browser.context, browser.server.origin, 1, page);
  const atFirst = (await page.evaluate(() => window.cuesAtFirstPicture)).filter((name) => name.endsWith('.wav'));
  assert.deepEqual(atFirst, [], 'expected no cue made at the first picture');
  const after = (await page.evaluate(() => window.gravolaTest.folderEntries())).filter((name) => name.endsWith('.wav'));
  assert.deepEqual(after, [...kCueNames].sort(), 'expected every cue once the program waits');
  await page.close();

  const allowing = await launchPersistent(mkdtempSync(join(tmpdir(), 'gravola-sounding-')),
    { args: ['--no-sandbox', '--mute-audio', '--autoplay-policy=no-user-gesture-required'] });
  try {
    const sounding = await openGame(allowing, browser.server.origin);
    await sounding.waitForFunction(() => window.gravolaTest.framesPlayed() > 0);
    assert.deepEqual(await sounding.evaluate(() => [window.gravolaTest.cuesStarted(), window.gravolaTest.framesPlayed()]),
      [1, wavFrames(readFileSync(join(kNativeCues, 'aha.wav')))], 'expected the start cue alone played, whole');
  } finally {
    await allowing.close();
  }
});

test('the packed data carries the cues\' recipes and no WAV file', () => {
  const data = readFileSync(join(siteDir, 'gravola.data'));
  const recipes = readFileSync(join(kRepository, 'sounds/cues.txt'));
  assert.ok(data.includes(recipes), 'expected the recipes packed whole');
  assert.equal(data.indexOf('WAVEfmt '), -1, 'expected no WAV file packed');
});
