// The page's offline copy: after a first visit the page plays with the server gone; a new build replaces the kept
// files as a whole once no page of the old build is open, and a page never runs files of two builds.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serveSite, siteDir, launchPersistent, openGame, press, advance, engines, kEngines } from './helpers.js';

const source = new URL('../..', import.meta.url).pathname;
const keptFiles = /var kFiles = '([^']*)'/.exec(readFileSync(join(siteDir, 'service_worker.js'), 'utf8'))[1].split(' ');

// A copy of the site marked as build `mark` in its page script and in gravola.js, its worker made for it as the
// build makes it; files listed in `from` are taken from another folder (a deployment half done).
function buildOf(mark, from = {}) {
  const folder = mkdtempSync(join(tmpdir(), `gravola-build-${mark}-`));
  cpSync(siteDir, folder, { recursive: true });
  appendFileSync(join(folder, 'page.js'), `\nwindow.gravolaPageBuild = '${mark}';\n`);
  appendFileSync(join(folder, 'gravola.js'), `\nwindow.gravolaProgramBuild = '${mark}';\n`);
  execFileSync('cmake', [`-DSITE_DIR=${folder}`, `-DTEMPLATE=${source}/page/service_worker.js`,
    `-DFILES=${keptFiles.join(',')}`, '-P', `${source}/cmake/web/service_worker.cmake`]);
  for (const [name, other] of Object.entries(from)) cpSync(join(other, name), join(folder, name));
  return folder;
}

// Waits until the page's worker is active and has its files.
const offlineReady = (page) => page.evaluate(async () => {
  const { active } = await navigator.serviceWorker.ready;
  await new Promise((resolve) => {
    const whenActivated = () => active.state === 'activated' && resolve();
    active.addEventListener('statechange', whenActivated);
    whenActivated();
  });
  return (await caches.keys()).filter((name) => name.startsWith('gravola-'));
});

const builds = (page) => page.evaluate(() => [window.gravolaPageBuild, window.gravolaProgramBuild]);
const keptCaches = (page) => page.evaluate(async () => (await caches.keys()).filter((name) => name.startsWith('gravola-')));

// Every page of the context closed, as a player closes the tabs, and then the workers settled: a waiting worker
// active, as it becomes once no page of the old build is open. A blank page, no page of the site, stays open to
// watch the workers through Chromium's devtools, and is where the next visit opens.
async function closeAll(context) {
  const watcher = await context.newPage();
  const session = await context.newCDPSession(watcher);
  const states = new Map();
  const settled = new Promise((resolve) => {
    session.on('ServiceWorker.workerVersionUpdated', ({ versions }) => {
      for (const { versionId, status } of versions) states.set(versionId, status);
      if (states.size && [...states.values()].every((status) => status === 'activated' || status === 'redundant'))
        resolve();
    });
  });
  await session.send('ServiceWorker.enable');
  for (const page of context.pages()) if (page !== watcher) await page.close();
  await settled;
  await session.detach();
}

// How many times the server was asked for each file.
const requestCounts = (server) =>
  server.requested.reduce((counts, path) => ({ ...counts, [path]: (counts[path] ?? 0) + 1 }), {});

// The first visit and the offline copy, in each engine.
for (const engine of engines) {
  test(`in ${engine}: the first visit fetches each file once, and after it the page plays with the server gone`,
    async (t) => {
      const server = await serveSite();
      const context = await launchPersistent(mkdtempSync(join(tmpdir(), 'gravola-offline-')), {}, engine);
      try {
        const page = await openGame(context, server.origin);
        assert.equal((await offlineReady(page)).length, 1, 'expected one kept build after the first visit');
        const counts = requestCounts(server);
        const skip = !kEngines[engine].httpCache &&
          'WebKitGTK\'s automation session has no HTTP cache: even the page\'s own fetches reach the server each time';
        await t.test('each kept file fetched once', { skip }, () => {
          const kept = ['service_worker.js', ...keptFiles].map((name) => `/${name}`);
          assert.deepEqual(Object.fromEntries(kept.map((path) => [path, counts[path]])),
            Object.fromEntries(kept.map((path) => [path, 1])), 'expected each kept file fetched once on the first visit');
          assert.deepEqual(Object.entries(counts).filter(([, count]) => count > 1), [], 'expected no file fetched twice');
        });
        server.closeAllConnections();
        await new Promise((resolve) => server.close(resolve));
        // Every file the page or its manifest names comes from the kept copy: nothing fails and nothing is logged
        // as an error, up to the manifest's icon, which a browser that installs pages asks for once the page links
        // the manifest (the others are done once the game plays).
        const watched = kEngines[engine].requestEvents;
        const failures = [];
        let iconAskedFor = null;
        if (watched && kEngines[engine].fetchesManifestIcons) {
          iconAskedFor = new Promise((resolve) => {
            const ended = (request) => { if (/\/gravola-\d+\.png$/.test(request.url())) resolve(); };
            page.on('requestfinished', ended);
            page.on('requestfailed', ended);
          });
        }
        if (watched) {
          page.on('requestfailed', (request) => failures.push(`${request.url()} failed: ${request.failure()?.errorText}`));
          page.on('console', (message) => { if (message.type() === 'error') failures.push(message.text()); });
        }
        await openGame(context, server.origin, 1, page);
        await t.test('an offline start fetches every file and logs no error',
          { skip: !watched && 'the WebDriver client hears no requests or console messages' }, async () => {
            await iconAskedFor;
            assert.deepEqual(failures, [], 'expected an offline start to fetch every file and log no error');
          });
        await press(page, 'Alt+G', 'n');
        const before = await page.evaluate(() => window.gravolaTest.rowsPresented());
        await advance(page, 2000);
        assert.ok(await page.evaluate(() => window.gravolaTest.rowsPresented()) > before, 'expected the game to play offline');
      } finally {
        await context.close();
        server.close();
      }
    });
}

test('a new build replaces the kept files whole, and a deployment half done is never kept', async () => {
  const [a, b] = [buildOf('A'), buildOf('B')];
  const halfDone = buildOf('C', { 'gravola.wasm': b, 'page.js': b });
  const server = await serveSite(a);
  const context = await launchPersistent(mkdtempSync(join(tmpdir(), 'gravola-builds-')));
  const visit = async () => {
    const page = await openGame(context, server.origin);
    await offlineReady(page);
    return page;
  };
  try {
    let page = await visit();
    assert.deepEqual(await builds(page), ['A', 'A'], 'expected build A on the first visit');
    const [keptA] = await keptCaches(page);

    await closeAll(context);
    server.dir = halfDone;
    for (let visitCount = 0; visitCount < 2; ++visitCount) {
      page = await visit();
      assert.deepEqual(await builds(page), ['A', 'A'], 'expected build A kept while the server has mixed files');
      await closeAll(context);
    }

    server.dir = b;
    page = await visit();
    assert.deepEqual(await builds(page), ['A', 'A'], 'expected the open visit to stay on build A throughout');
    await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      const found = new Promise((resolve) => registration.addEventListener('updatefound', resolve, { once: true }));
      await registration.update();
      await found;
      const worker = registration.installing;
      await new Promise((resolve, reject) => worker.addEventListener('statechange', () => {
        if (worker.state === 'installed') resolve();
        if (worker.state === 'redundant') reject(new Error('build B\'s worker failed to install'));
      }));
    });
    await closeAll(context);
    page = await visit();
    assert.deepEqual(await builds(page), ['B', 'B'], 'expected build B once every page of A was closed');
    const kept = await keptCaches(page);
    assert.equal(kept.length, 1, `expected one kept build, got ${JSON.stringify(kept)}`);
    assert.notEqual(kept[0], keptA, 'expected the kept files to be build B\'s');
  } finally {
    await context.close();
    server.close();
  }
});
