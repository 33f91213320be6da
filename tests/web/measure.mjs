// Figures of the browser build, not tests: bytes to transfer (gzipped); a first visit's requests of each file and
// the bytes they took, the offline copy made; the first picture after navigation (median of 5, cold and warm
// cache) beside a bare page that shows a canvas and runs a 55 ms setInterval; the CPU of every Chromium process idle
// before New, with the page focused and with another window having the keyboard, each beside the bare page in the
// same state over the same seconds; playing; and the time of a tick.
//
//   node measure.mjs [SECONDS]   (SECONDS of each CPU measurement, 30 unless told; with GRAVOLA_SOUND_SERVER, a
//                                 PulseAudio server's address, the CPU is measured once more sounding through it)
import { readdirSync, readFileSync } from 'node:fs';
import { mkdtemp, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { serveSite, siteDir, launchPersistent, openGame, press } from './helpers.js';

const seconds = Number(process.argv[2] ?? 30);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const freshProfile = () => mkdtemp(join(tmpdir(), 'gravola-measure-'));

const gzippedSize = (path) => gzipSync(readFileSync(path), { level: 9 }).length;

function transferBytes() {
  return readdirSync(siteDir).reduce((sum, name) => sum + gzippedSize(join(siteDir, name)), 0);
}

// The mark the page sets at its first present, and the bare page once it has drawn its canvas.
const kFirstPictureMark = 'gravola-first-picture';

// Milliseconds from the start of navigation to the first picture.
async function firstPicture(page, navigate) {
  await navigate();
  await page.waitForFunction((mark) => performance.getEntriesByName(mark).length > 0, kFirstPictureMark);
  return page.evaluate((mark) => performance.getEntriesByName(mark)[0].startTime, kFirstPictureMark);
}

// Resolves once the page's service worker is active, its files kept.
const offlineCopyMade = (page) => page.evaluate(async () => {
  const registration = await navigator.serviceWorker.ready;
  while (registration.active.state !== 'activated') await new Promise((resolve) => setTimeout(resolve, 20));
});

// A first visit on a fresh profile, until the offline copy is made: how many times the server was asked for each
// file, and the bytes that took, each answer counted gzipped.
async function firstVisit() {
  const context = await launchPersistent(await freshProfile());
  const page = context.pages()[0];
  server.requested = [];
  await firstPicture(page, () => page.goto(`${server.origin}/`));
  await offlineCopyMade(page);
  const requested = [...server.requested];
  await context.close();
  const counts = {};
  for (const path of requested) counts[path.slice(1)] = (counts[path.slice(1)] ?? 0) + 1;
  const bytes = requested.reduce((sum, path) => sum + gzippedSize(join(siteDir, path)), 0);
  const distinct = Object.keys(counts).reduce((sum, name) => sum + gzippedSize(join(siteDir, name)), 0);
  return { counts, bytes, distinct };
}

// Clock ticks (user and system) of a process and all its descendants, from /proc.
function ticksOfTree(pid) {
  const children = new Map();
  const ticks = new Map();
  for (const entry of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // gone meanwhile
    }
  }
  let sum = 0;
  const pending = [pid];
  while (pending.length) {
    const next = pending.pop();
    sum += ticks.get(next) ?? 0;
    pending.push(...(children.get(next) ?? []));
  }
  return sum;
}

// Percent of a core all of Chromium's processes used over the given seconds.
async function cpuPercent(browserPid, during) {
  const ticksPerSecond = 100;
  const before = ticksOfTree(browserPid);
  await new Promise((resolve) => setTimeout(resolve, during * 1000));
  return ((ticksOfTree(browserPid) - before) / ticksPerSecond / during) * 100;
}

// The pid of the browser process of a persistent context: the chromium whose command line names its profile.
function browserPidOf(profile) {
  for (const entry of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const command = readFileSync(`/proc/${entry}/cmdline`, 'utf8');
      if (command.includes(`--user-data-dir=${profile}`) && !command.includes('--type=')) return Number(entry);
    } catch {
      // gone meanwhile
    }
  }
  throw new Error('no browser process found');
}

// The floor: a page that draws a canvas of the game window's size once and then does nothing but wake every 55 ms,
// as the game's tick does, served by itself.
async function serveBarePage() {
  const folder = await mkdtemp(join(tmpdir(), 'gravola-bare-'));
  await writeFile(join(folder, 'index.html'), '<!DOCTYPE html>\n<title>A bare page</title>\n' +
                  '<canvas width="194" height="425"></canvas>\n<script src="tick.js"></script>\n');
  await writeFile(join(folder, 'tick.js'), 'document.querySelector("canvas").getContext("2d").fillRect(0, 0, 194, 425);\n' +
                  `performance.mark('${kFirstPictureMark}');\nsetInterval(function() {}, 55);\n`);
  return serveSite(folder);
}

// The page as when another window has the keyboard: Playwright otherwise lets every page believe it has it.
async function takeFocus(page, taken) {
  const session = await page.context().newCDPSession(page);
  await session.send('Emulation.setFocusEmulationEnabled', { enabled: !taken });
  await session.detach();
}

const kSettleSeconds = 5;

// CPU of all of Chromium idle before New, beside the bare page in a browser of its own over the same seconds, with
// the keyboard and without it, and playing, on fresh profiles launched with these options.
async function measureCpu(label, options) {
  const profile = await freshProfile();
  const context = await launchPersistent(profile, options);
  const page = context.pages()[0];
  await firstPicture(page, () => page.goto(`${server.origin}/`));
  const pid = browserPidOf(profile);
  const bareProfile = await freshProfile();
  const bareContext = await launchPersistent(bareProfile, options);
  const barePage = bareContext.pages()[0];
  await barePage.goto(`${bareServer.origin}/`);
  const barePid = browserPidOf(bareProfile);
  // Both browsers' own start on a fresh profile is over before the seconds counted.
  await new Promise((resolve) => setTimeout(resolve, kSettleSeconds * 1000));
  for (const unfocused of [false, true]) {
    const state = unfocused ? ', another window having the keyboard' : '';
    if (unfocused) {
      await Promise.all([takeFocus(page, true), takeFocus(barePage, true)]);
      await new Promise((resolve) => setTimeout(resolve, 1000));
    }
    const [idle, bare] = await Promise.all([cpuPercent(pid, seconds), cpuPercent(barePid, seconds)]);
    console.log(`CPU of all Chromium processes, % of a core, idle before New${state}${label} (${seconds} s): ` +
                `${idle.toFixed(2)}; a bare page with a 55 ms setInterval, the same seconds: ${bare.toFixed(2)}; ` +
                `gravola idle / bare page: ${(idle / bare).toFixed(2)}`);
  }
  await bareContext.close();
  await takeFocus(page, false);
  await page.keyboard.press('Alt+G');
  await page.keyboard.press('n');
  console.log(`CPU of all Chromium processes, % of a core, playing${label} (${seconds} s): ${(await cpuPercent(pid, seconds)).toFixed(2)}`);
  await context.close();
}

const server = await serveSite();
const bareServer = await serveBarePage();
try {
  console.log(`bytes to transfer, gzipped, all files: ${transferBytes()}`);
  const visit = await firstVisit();
  console.log(`first visit, requests of each file: ${Object.entries(visit.counts).map(([name, count]) => `${name} ${count}`).join(', ')}`);
  console.log(`first visit, bytes transferred, each answer gzipped: ${visit.bytes} (the files asked for, once each: ${visit.distinct})`);

  const [cold, coldBare] = [[], []];
  for (let run = 0; run < 5; ++run) {
    for (const [times, origin] of [[cold, server.origin], [coldBare, bareServer.origin]]) {
      const context = await launchPersistent(await freshProfile());
      const page = context.pages()[0];
      times.push(await firstPicture(page, () => page.goto(`${origin}/`)));
      await context.close();
    }
  }
  const [warm, warmBare] = [[], []];
  for (const [times, origin] of [[warm, server.origin], [warmBare, bareServer.origin]]) {
    const context = await launchPersistent(await freshProfile());
    const page = context.pages()[0];
    await firstPicture(page, () => page.goto(`${origin}/`));
    if (origin === server.origin) {
      // Warm as a player's later visits are: from the offline copy.
      await offlineCopyMade(page);
    }
    for (let run = 0; run < 5; ++run) times.push(await firstPicture(page, () => page.reload()));
    await context.close();
  }
  const against = (game, bare) =>
    `${median(game).toFixed(0)} (bare page ${median(bare).toFixed(0)}, ratio ${(median(game) / median(bare)).toFixed(2)})`;
  console.log(`first picture after navigation, ms, median of 5: cold ${against(cold, coldBare)}, ` +
              `warm ${against(warm, warmBare)}`);

  await measureCpu('', {});
  const soundServer = process.env.GRAVOLA_SOUND_SERVER;
  if (soundServer) {
    // Playwright mutes Chromium unless told otherwise.
    await measureCpu(', with a sound device', { args: ['--no-sandbox'], ignoreDefaultArgs: ['--mute-audio'],
      env: { ...process.env, PULSE_SERVER: soundServer } });
  }

  // On the virtual clock the page runs 100 ticks of a game as fast as it can: wasm, presents and the page's wake-ups.
  const tickContext = await launchPersistent(await freshProfile());
  const tickPage = await openGame(tickContext, server.origin);
  await press(tickPage, 'Alt+G', 'n');
  const elapsed = await tickPage.evaluate(async () => {
    const start = performance.now();
    await window.gravolaTest.advance(100 * 54.925);
    return performance.now() - start;
  });
  console.log(`one tick of a game, wasm and present, ms (mean of 100): ${(elapsed / 100).toFixed(3)}`);
  await tickContext.close();
} finally {
  server.close();
  bareServer.close();
}
