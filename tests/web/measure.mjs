// Figures of the browser build, not tests: bytes to transfer (gzipped), the first picture after navigation (median
// of 5, cold and warm cache), the CPU of every Chromium process idle before New, beside a bare page that does
// nothing but a 55 ms setInterval measured over the same seconds, and playing, and the time of a tick.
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

function transferBytes() {
  return readdirSync(siteDir).reduce((sum, name) => sum + gzipSync(readFileSync(join(siteDir, name)), { level: 9 }).length, 0);
}

// Milliseconds from the start of navigation to the program's first picture.
async function firstPicture(page, navigate) {
  await navigate();
  await page.waitForFunction(() => performance.getEntriesByName('gravola-first-picture').length > 0);
  return page.evaluate(() => performance.getEntriesByName('gravola-first-picture')[0].startTime);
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

// The floor of an idle page: one that does nothing but wake every 55 ms, as the game's tick does, served by itself.
async function serveBarePage() {
  const folder = await mkdtemp(join(tmpdir(), 'gravola-bare-'));
  await writeFile(join(folder, 'index.html'), '<!DOCTYPE html>\n<title>A bare page</title>\n<script src="tick.js"></script>\n');
  await writeFile(join(folder, 'tick.js'), 'setInterval(function() {}, 55);\n');
  return serveSite(folder);
}

const kSettleSeconds = 5;

// CPU of all of Chromium idle before New, beside the bare page in a browser of its own over the same seconds, and
// playing, on fresh profiles launched with these options.
async function measureCpu(label, options) {
  const profile = await freshProfile();
  const context = await launchPersistent(profile, options);
  const page = context.pages()[0];
  await firstPicture(page, () => page.goto(`${server.origin}/`));
  const pid = browserPidOf(profile);
  const bareProfile = await freshProfile();
  const bareContext = await launchPersistent(bareProfile, options);
  await bareContext.pages()[0].goto(`${bareServer.origin}/`);
  // Both browsers' own start on a fresh profile is over before the seconds counted.
  await new Promise((resolve) => setTimeout(resolve, kSettleSeconds * 1000));
  const [idle, bare] = await Promise.all([cpuPercent(pid, seconds), cpuPercent(browserPidOf(bareProfile), seconds)]);
  await bareContext.close();
  console.log(`CPU of all Chromium processes, % of a core, idle before New${label} (${seconds} s): ${idle.toFixed(2)}`);
  console.log(`CPU of all Chromium processes, % of a core, a bare page with a 55 ms setInterval${label} (the same ` +
              `${seconds} s): ${bare.toFixed(2)}; gravola idle / bare page: ${(idle / bare).toFixed(2)}`);
  await page.keyboard.press('Alt+G');
  await page.keyboard.press('n');
  console.log(`CPU of all Chromium processes, % of a core, playing${label} (${seconds} s): ${(await cpuPercent(pid, seconds)).toFixed(2)}`);
  await context.close();
}

const server = await serveSite();
const bareServer = await serveBarePage();
try {
  console.log(`bytes to transfer, gzipped, all files: ${transferBytes()}`);

  const cold = [];
  for (let run = 0; run < 5; ++run) {
    const context = await launchPersistent(await freshProfile());
    const page = context.pages()[0];
    cold.push(await firstPicture(page, () => page.goto(`${server.origin}/`)));
    await context.close();
  }
  const profile = await freshProfile();
  const context = await launchPersistent(profile);
  const page = context.pages()[0];
  await firstPicture(page, () => page.goto(`${server.origin}/`));
  const warm = [];
  for (let run = 0; run < 5; ++run) warm.push(await firstPicture(page, () => page.reload()));
  console.log(`first picture after navigation, ms, median of 5: cold ${median(cold).toFixed(0)}, warm ${median(warm).toFixed(0)}`);

  await context.close();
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
