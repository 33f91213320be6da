// Runs the browser tests a few files at a time, each file in a process of its own, and a file that failed once more
// alone; `node --test` alone starts every file, and so every file's browsers, at once, and Debian 12's node 18 lacks
// its --test-concurrency.
//
//   node run_tests.mjs [FILE.test.js...]   (no file: every *.test.js here; GRAVOLA_TEST_JOBS files at once, 4 unless
//                                           told; GRAVOLA_ENGINES picks the engines of the shared cases)
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { run } from 'node:test';
import { tap } from 'node:test/reporters';

const here = new URL('.', import.meta.url).pathname;
const named = process.argv.slice(2);
const files = named.length ? named : readdirSync(here).filter((name) => name.endsWith('.test.js')).sort()
  .map((name) => join(here, name));
const concurrency = Number(process.env.GRAVOLA_TEST_JOBS ?? 4);
if (!(concurrency >= 1)) throw new Error(`GRAVOLA_TEST_JOBS: expected a number of files at once, got ${concurrency}`);

// One round over the files, its TAP on standard output; resolves to the files in which a test failed.
function round(roundFiles, roundConcurrency) {
  const failed = new Set();
  return new Promise((resolve) => {
    const stream = run({ files: roundFiles, concurrency: roundConcurrency, timeout: 180000 })
      .on('test:fail', (failure) => failed.add(failure.file));
    const output = stream.compose(tap);
    output.on('end', () => resolve([...failed].filter(Boolean)));
    output.pipe(process.stdout, { end: false });
  });
}

// A browser under test may itself crash or stall now and then (WebKitGTK's web process faults in its own code, and
// the kernel logs it), which no change of the page's would mend: a file that failed runs once more, alone, and
// only a file that fails again fails the run. Each retry is said, so that a fault that comes and goes is seen.
const failed = await round(files, concurrency);
if (failed.length) {
  console.log(`# ${failed.length} file(s) failed, run once more alone: ${failed.join(' ')}`);
  const failedAgain = await round(failed, 1);
  for (const file of failed.filter((name) => !failedAgain.includes(name)))
    console.log(`# ${file} passed when run again alone: a failure that comes and goes`);
  if (failedAgain.length) process.exitCode = 1;
}
