// Sound as a player hears it from the page: each engine playing through a private PulseAudio server with a null
// sink, what the sink played recorded and each cue heard whole, and the audio resting once nothing plays.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serveSite, openGame, press, advance, engines, kEngines, launchPersistent, wavFrames } from './helpers.js';

const kRepository = new URL('../..', import.meta.url).pathname;
const kChecker = process.env.GRAVOLA_CUE_CHECK ?? join(kRepository, 'build/native/tests/sound/cue_recording_check');
const kCues = process.env.GRAVOLA_SOUNDS ?? join(kRepository, 'build/native/assets');

let server;
let sound;
before(async () => {
  server = await serveSite();
  const folder = mkdtempSync(join(tmpdir(), 'gravola-page-sound-'));
  const [address, pid] = execFileSync('bash', [join(kRepository, 'tests/support/private_pulse.sh'), folder])
    .toString().trim().split('\n');
  sound = { folder, address, pid: Number(pid) };
});
after(() => {
  server?.close();
  if (sound) {
    process.kill(sound.pid);
    rmSync(sound.folder, { recursive: true, force: true });
  }
});

// Records the sink's output while the work runs; resolves to the recording's path.
async function recording(work) {
  const path = join(sound.folder, 'recording.raw');
  const recorder = spawn('parec', ['--device=gravola_sink.monitor', '--format=s16le', '--rate=44100', '--channels=2',
    '--latency-msec=100', '--file-format=raw', path], { env: { ...process.env, PULSE_SERVER: sound.address } });
  // Recording only once the server has the recorder's stream, or a cue played meanwhile would go unheard.
  const streams = () => execFileSync('pactl', ['list', 'short', 'source-outputs'],
    { env: { ...process.env, PULSE_SERVER: sound.address } }).toString().trim();
  for (let tries = 0; tries < 200 && !streams(); ++tries) await new Promise((resolve) => setTimeout(resolve, 50));
  try {
    await work();
  } finally {
    const ended = new Promise((resolve) => recorder.on('exit', resolve));
    recorder.kill('SIGINT');
    await ended;
  }
  return path;
}

// The virtual clock moved on at the real clock's pace, so that the cues follow each other as in a real game.
async function playFor(page, milliseconds) {
  for (let played = 0; played < milliseconds; played += 50) {
    await advance(page, 50);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Launches a browser of this engine playing through the private sound server, letting the page sound without a key
// or click first when atOnce.
const launchHeard = (engine, atOnce = false) =>
  launchPersistent(mkdtempSync(join(tmpdir(), 'gravola-heard-')), kEngines[engine].heard(sound.address, atOnce), engine);

// The ear's verdict on a recording, failing the test with what it heard unless every cue was whole and clean.
function hearWhole(path, expect) {
  const cues = ['aha.wav', 'dn.wav', 'down.wav', 'end.wav'].map((cue) => join(kCues, cue));
  try {
    return execFileSync(kChecker, [path, '44100', '2', ...cues, '--expect', ...expect]).toString();
  } catch (failure) {
    assert.fail(`expected every cue heard whole, heard:\n${failure.stdout}`);
  }
}

for (const engine of engines) {
  describe(`in ${engine}`, () => {
    const notWhole = !kEngines[engine].heardWhole &&
      'WebKitGTK\'s sound output drops the beginning of what plays once the context runs, a plain tone\'s too';

    test('every cue the page plays is heard whole, and the audio rests once nothing plays', { skip: notWhole }, async () => {
      const browser = await launchHeard(engine);
      try {
        // Recorded from before the page opens, so that the start cue is heard from its beginning, if the browser lets
        // the page sound that early.
        let page;
        const path = await recording(async () => {
          page = await openGame(browser, server.origin);
          await press(page, 'Alt+G', 'n');
          await page.keyboard.down('ArrowDown');
          await playFor(page, 3000);
          await page.keyboard.up('ArrowDown');
          await playFor(page, 2000);
        });
        const verdict = hearWhole(path, ['dn.wav=2']);
        assert.match(verdict, /dn\.wav/, 'expected the lock cue heard');
        const rests = await page.evaluate(() => window.gravolaTest.audioRests());
        assert.ok(rests >= 1, `expected the audio to rest after the last cue, got ${rests} rests`);
      } finally {
        await browser.close();
      }
    });

    test('a cue cut by the next, the last lock cue by the end cue, ends without a click', { skip: notWhole }, async () => {
      const browser = await launchHeard(engine);
      try {
        const path = await recording(async () => {
          const page = await openGame(browser, server.origin);
          await press(page, 'Alt+G', 'n');
          // Pieces dropped with Down held fill the well in some 4 s; the lock cue still sounds when, a tick after the
          // last lock, the end's cue cuts it.
          await page.keyboard.down('ArrowDown');
          await playFor(page, 8000);
          await page.keyboard.up('ArrowDown');
          await playFor(page, 1500);
        });
        const verdict = hearWhole(path, ['dn.wav=2', 'end.wav=1']);
        assert.match(verdict, /end\.wav/, 'expected the end cue heard');
      } finally {
        await browser.close();
      }
    });

    test('the start cue plays whole where the browser lets the page sound at once, and a cue after a rest too',
      async (t) => {
        const browser = await launchHeard(engine, true);
        try {
          let page;
          const path = await recording(async () => {
            page = await openGame(browser, server.origin);
            // Played, the cue ends in well under a second and the audio rests a second later; a page that never
            // starts the cue, or never rests, fails here.
            await page.waitForFunction(() => window.gravolaTest.framesPlayed() > 0, null, { timeout: 20000 });
            assert.deepEqual(await page.evaluate(() => [window.gravolaTest.cuesStarted(), window.gravolaTest.framesPlayed()]),
              [1, wavFrames(readFileSync(join(kCues, 'aha.wav')))], 'expected the start cue alone played, whole');
            await page.waitForFunction(() => window.gravolaTest.audioRests() > 0, null, { timeout: 20000 });
            await press(page, 'Alt+G', 'n');
            await page.keyboard.down('ArrowDown');
            await playFor(page, 1500);
            await page.keyboard.up('ArrowDown');
            await playFor(page, 1000);
          });
          assert.ok(await page.evaluate(() => window.gravolaTest.cuesStarted()) > 1, 'expected cues after the rest');
          await t.test('heard whole', { skip: notWhole }, () => hearWhole(path, ['aha.wav=1', 'dn.wav=1']));
        } finally {
          await browser.close();
        }
      });
  });
}
