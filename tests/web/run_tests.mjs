// Runs the browser tests a few files at a time, each file in a process of its own; `node --test` alone starts every
// file, and so every file's browsers, at once, and Debian 12's node 18 lacks its --test-concurrency.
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

run({ files, concurrency, timeout: 180000 })
  .on('test:fail', () => { process.exitCode = 1; })
  .compose(tap)
  .pipe(process.stdout);
