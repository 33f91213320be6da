// The record's store in the browser: it holds gravola.ini alone, and what earlier pages left beside it (copied cues,
// a save's temporary file) is never read and is removed; a write IndexedDB refuses (a full store, an aborted
// transaction) ends the save as a failed save does natively and never hangs the Name dialog; an entry that holds no
// byte array of a record's length is no record; a store the browser cleared and closed while the page runs is opened
// again and holds the record again; a stored record of any bytes reads as the native reader reads the same file; the
// first picture never waits for the store, and what the player does waits for the stored record.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  useBrowser, launchPersistent, openGame, press, idle, titles, readRecord, dropToGameOver, recordName, clickAt,
  pointOf, pictureDigest, kHiScoresItem, kHiScoresButton, kMainTitle
} from './helpers.js';

const browser = useBrowser();

const storedRecord = (page) => page.evaluate(() => window.gravolaTest.storedRecord());

// The keys of the record's database, and entries put there in the shape Emscripten's IDBFS gave them.
const storedKeys = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const opening = indexedDB.open('/record');
  opening.onsuccess = () => {
    const keys = opening.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
    keys.onsuccess = () => { opening.result.close(); resolve(keys.result.sort()); };
    keys.onerror = reject;
  };
  opening.onerror = reject;
}));
const plantEntries = (page, entries) => page.evaluate((entries) => new Promise((resolve, reject) => {
  const opening = indexedDB.open('/record');
  opening.onsuccess = () => {
    const transaction = opening.result.transaction('FILE_DATA', 'readwrite');
    for (const [key, text] of Object.entries(entries)) {
      transaction.objectStore('FILE_DATA').put(
        { timestamp: new Date(), mode: 33206, contents: new TextEncoder().encode(text) }, key);
    }
    transaction.oncomplete = () => { opening.result.close(); resolve(); };
    transaction.onabort = reject;
  };
  opening.onerror = reject;
}), entries);

test('the store holds gravola.ini alone: what an earlier page left beside it is never read and is removed', async () => {
  const page = await openGame(browser.context, browser.server.origin);
  await press(page, 'Alt+G', 'n');
  await recordName(page, 'Kept');
  const kept = await readRecord(page);
  assert.deepEqual(await storedKeys(page), ['/record/gravola.ini'], 'expected no cue or temporary file stored');
  await plantEntries(page, { '/record/gravola.ini.1f-0.tmp': '999999 Half	', '/record/dn.wav': 'RIFF' });
  await openGame(browser.context, browser.server.origin, 1, page);
  assert.equal(await readRecord(page), kept, 'expected the record, never the temporary file');
  const folder = await page.evaluate(() => window.gravolaTest.folderEntries?.() ?? null);
  assert.deepEqual(folder, ['aha.wav', 'dn.wav', 'down.wav', 'end.wav', 'gravola.ini'],
    'expected no temporary file in the program\'s folder and the packed cues there');
  assert.deepEqual(await storedKeys(page), ['/record/gravola.ini'], 'expected the leftovers removed at start');
  await press(page, 'Alt+G', 'n');
  await recordName(page, 'Again');
  assert.match(await readRecord(page), /^[0-9]+ Again\t$/, 'expected the next save to work as before');
});

// What a new tab of the same browser finds stored.
async function recordOfNewTab(context) {
  const page = await openGame(context, browser.server.origin, 1, await context.newPage());
  const found = await readRecord(page);
  await page.close();
  return found;
}

// Entries in place of the record that hold no byte array of a record's length, each named by what the page makes.
const kNoRecordEntries = {
  'a negative number': 'negative',
  'a BigInt': 'bigint',
  'a number beyond any array': 'huge-number',
  'an array-like object of a billion bytes': 'array-like',
  'a byte array larger than any record': 'oversized',
};
const plantContents = (page, kind) => page.evaluate((kind) => new Promise((resolve, reject) => {
  const oversized = () => {
    const bytes = new Uint8Array(window.Module.record.capacity + 1).fill(0x20);
    bytes.set(new TextEncoder().encode('999 Big'));
    return bytes;
  };
  const contents = { negative: () => -1, bigint: () => 5n, 'huge-number': () => 5e9,
                     'array-like': () => ({ length: 1e9 }), oversized }[kind]();
  const opening = indexedDB.open('/record');
  opening.onsuccess = () => {
    const transaction = opening.result.transaction('FILE_DATA', 'readwrite');
    transaction.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33206, contents }, '/record/gravola.ini');
    transaction.oncomplete = () => { opening.result.close(); resolve(); };
    transaction.onabort = reject;
  };
  opening.onerror = reject;
}), kind);

test('a stored entry that holds no byte array of a record\'s length is no record, and the next save replaces it', async () => {
  const context = await launchPersistent(mkdtempSync(join(tmpdir(), 'gravola-poisoned-')));
  try {
    let page = await openGame(context, browser.server.origin);
    const said = [];
    page.on('console', (message) => { if (/gravola:/.test(message.text())) said.push(message.text()); });
    for (const [what, kind] of Object.entries(kNoRecordEntries)) {
      await plantContents(page, kind);
      page = await openGame(context, browser.server.origin, 1, page);
      assert.equal(await readRecord(page), null, `${what}: expected no record in the program's folder`);
      assert.equal(await storedRecord(page), null, `${what}: expected Save record to find no record`);
      await press(page, 'Alt+G', 'n');
      await recordName(page, 'Fresh');
      const saved = await readRecord(page);
      assert.match(saved ?? '', /^[0-9]+ Fresh\t$/, `${what}: expected the game's record`);
      assert.equal(await recordOfNewTab(context), saved, `${what}: expected the entry replaced by the record`);
    }
    assert.deepEqual(said, [], 'expected the store never to fail');
    assert.equal(await page.locator('#notice').isHidden(), true, 'expected nothing said on the page');
  } finally {
    await context.close();
  }
});

// The connection of the page closed as the browser closes it when the player clears the site's data.
async function clearSiteData(page) {
  await page.evaluate(() => {
    window.recordClosed = new Promise((resolve) => {
      window.Module.record.database.addEventListener('close', () => resolve(), { once: true });
    });
  });
  const session = await page.context().newCDPSession(page);
  await session.send('Storage.clearDataForOrigin', { origin: new URL(page.url()).origin, storageTypes: 'indexeddb' });
  await session.detach();
  await page.evaluate(() => window.recordClosed);
}

test('after the site\'s storage is cleared the page stores its record again, and every later save', async () => {
  const context = await launchPersistent(mkdtempSync(join(tmpdir(), 'gravola-cleared-')));
  try {
    const page = await openGame(context, browser.server.origin);
    await press(page, 'Alt+G', 'n');
    await recordName(page, 'Before');
    for (const name of ['After', 'Later']) {
      // A record the next game beats, so that its save writes.
      const low = '1 Low\t';
      await page.evaluate((text) => window.gravolaTest.writeRecord(text), low);
      await clearSiteData(page);
      await page.waitForFunction(() => window.Module.record.saving === 0);
      assert.equal(await recordOfNewTab(context), low, `${name}: expected the record stored again after the clear`);
      await press(page, 'Alt+G', 'n');
      await recordName(page, name);
      const saved = await readRecord(page);
      assert.match(saved ?? '', new RegExp(`^[0-9]+ ${name}\t$`), `${name}: expected the game's record`);
      assert.equal(await recordOfNewTab(context), saved, `${name}: expected the save after the clear stored`);
    }
    assert.equal(await page.locator('#notice').isHidden(), true, 'expected no word of storage that failed');
  } finally {
    await context.close();
  }
});

// Rejects when the promise has not settled within the time.
const within = (promise, milliseconds, what) =>
  Promise.race([promise, new Promise((_, reject) => setTimeout(() => reject(new Error(what)), milliseconds))]);

// Ways IndexedDB refuses a write, made to happen in the page's next load. A full store lets the write's request
// succeed and aborts the transaction at its commit with QuotaExceededError (Chromium's quota override of the
// developer tools is not kept to for small writes, so the abort is made here in the same shape, in a browser
// without IDBTransaction.commit, which would let no abort follow).
const kRefusals = [
  { name: 'a full store, the transaction aborted at its commit with QuotaExceededError', async apply(page) {
    await page.addInitScript(() => {
      delete IDBTransaction.prototype.commit;
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function(...args) {
        const transaction = this.transaction;
        const request = put.apply(this, args);
        request.addEventListener('success', () => {
          Object.defineProperty(transaction, 'error', { value: new DOMException('The quota has been exceeded.', 'QuotaExceededError') });
          transaction.abort();
        });
        return request;
      };
    });
  } },
  { name: 'a transaction aborted as soon as its write is asked', async apply(page) {
    await page.addInitScript(() => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function(...args) {
        const request = put.apply(this, args);
        this.transaction.abort();
        return request;
      };
    });
  } },
];

test('a write the store refuses never hangs the Name dialog, keeps the stored record and is said once', async () => {
  for (const refusal of kRefusals) {
    const context = await launchPersistent(mkdtempSync(join(tmpdir(), 'gravola-full-')));
    try {
      const page = await openGame(context, browser.server.origin);
      const said = [];
      const finishGame = async (name) => {
        await press(page, 'Alt+G', 'n');
        assert.ok(await dropToGameOver(page), `${refusal.name}: expected the game to end`);
        await press(page, 'Tab');
        await page.keyboard.type(name);
        await idle(page);
        await within(press(page, 'Enter'), 10000, `${refusal.name}: the Name dialog hung after Enter`);
      };
      await finishGame('First');
      const kept = await readRecord(page);
      assert.match(kept ?? '', /^[0-9]+ First\t$/, `${refusal.name}: expected the first record stored`);

      await refusal.apply(page);
      page.on('console', (message) => { if (/will not be kept/.test(message.text())) said.push(message.text()); });
      await openGame(context, browser.server.origin, 1, page);
      for (const name of ['Second', 'Third']) {
        await finishGame(name);
        assert.deepEqual(await titles(page), [kMainTitle], `${refusal.name}: expected the game to go on`);
        assert.equal(await storedRecord(page), kept, `${refusal.name}: expected the stored record as it was`);
        assert.match(await readRecord(page) ?? '', new RegExp(`^[0-9]+ ${name}\t$`),
          `${refusal.name}: expected the record kept for the visit`);
      }
      assert.equal(said.length, 1, `${refusal.name}: expected one console line, got ${JSON.stringify(said)}`);
      assert.match(await page.locator('#notice').innerText(), /could not store the best score/,
        `${refusal.name}: expected the page to say so`);
    } finally {
      await context.close();
    }
  }
});

// Deterministic bytes of every value, as a damaged file has.
function noise(length) {
  const bytes = Buffer.alloc(length);
  let state = 12345;
  for (let index = 0; index < length; ++index) {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    bytes[index] = state >>> 24;
  }
  return bytes;
}

const kStoredRecords = [
  { name: 'random bytes', bytes: noise(4096) },
  { name: 'random bytes after a score', bytes: Buffer.concat([Buffer.from('42 '), noise(300)]) },
  { name: '10 MB', bytes: Buffer.concat([Buffer.from('7 Big '), Buffer.alloc(10 << 20, 'x')]) },
  { name: 'CR LF line ends', bytes: Buffer.from('120 Bob\r\n') },
  { name: 'a 10,000-digit score', bytes: Buffer.from(`${'9'.repeat(10000)} Long\t`) },
  { name: 'a name with a zero and a byte 26', bytes: Buffer.from('5 A\0B\x1aC\t', 'latin1') },
  { name: 'no score', bytes: Buffer.from('Bob\t') },
];

// What the native reader makes of the bytes as gravola.ini: { record, score, name } with the name's bytes in hex.
function nativeReading(bytes) {
  const tool = process.env.GRAVOLA_READ_RECORD ??
    new URL('../../build/native/tests/web/gravola_read_record', import.meta.url).pathname;
  const folder = mkdtempSync(join(tmpdir(), 'gravola-read-'));
  writeFileSync(join(folder, 'gravola.ini'), bytes);
  const [record, score, name] = execFileSync(tool, { cwd: folder }).toString().trim().split(' ');
  return { record: record === '1', score: Number(score), name };
}

test('a stored record of any bytes reaches the program unchanged and reads as the native reader reads it', async () => {
  for (const c of kStoredRecords) {
    let page = await openGame(browser.context, browser.server.origin);
    await page.evaluate((base64) => window.gravolaTest.plantStoredRecord(base64), c.bytes.toString('base64'));
    page = await openGame(browser.context, browser.server.origin, 1, page);
    const digest = await page.evaluate(async () => {
      const bytes = window.Module.record.readLocal();
      return Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', bytes)),
                        (byte) => byte.toString(16).padStart(2, '0')).join('');
    });
    assert.equal(digest, createHash('sha256').update(c.bytes).digest('hex'), `${c.name}: expected the same bytes in the folder`);
    const reading = await page.evaluate(() => {
      const read = window.gravolaTest.readThroughProgram();
      return { record: read.record, score: read.score,
               name: read.name.map((byte) => byte.toString(16).padStart(2, '0')).join('') };
    });
    assert.deepEqual(reading, nativeReading(c.bytes), `${c.name}: expected the page to read as the native reader`);
    await press(page, 'Alt+G', 'n');
    assert.ok(await dropToGameOver(page), `${c.name}: expected a game to play to its end over the record`);
  }
});

// IndexedDB's answer to the page's opening of the record's database held back until window.releaseStore(): the
// request the page gets stands for the browser's own, its handlers called only once released.
function holdStoreOpening() {
  const open = IDBFactory.prototype.open;
  let released = false;
  const held = [];
  window.releaseStore = () => {
    released = true;
    held.splice(0).forEach((call) => call());
  };
  IDBFactory.prototype.open = function(...names) {
    const request = open.apply(this, names);
    const standIn = { get result() { return request.result; }, get error() { return request.error; } };
    for (const name of ['onsuccess', 'onerror', 'onupgradeneeded', 'onblocked']) {
      request[name] = (event) => {
        const call = () => standIn[name]?.(event);
        if (released || name === 'onupgradeneeded') call();
        else held.push(call);
      };
    }
    return standIn;
  };
}

test('the first picture comes while the store still opens, and a click meanwhile waits for the stored record', async () => {
  const main = kMainTitle;
  const kPlanted = '4321 Held\t';
  let page = await openGame(browser.context, browser.server.origin);
  await page.evaluate((base64) => window.gravolaTest.plantStoredRecord(base64), Buffer.from(kPlanted).toString('base64'));
  page = await openGame(browser.context, browser.server.origin, 1, page);
  await clickAt(page, main, ...kHiScoresItem);
  const shown = await pictureDigest(page, 'Hi - scores');
  await page.close();

  page = await browser.context.newPage();
  await page.addInitScript(holdStoreOpening);
  await page.goto(`${browser.server.origin}/?test&seed=1`);
  await page.waitForFunction(() => performance.getEntriesByName('gravola-first-picture').length > 0);
  assert.equal(await readRecord(page), null, 'expected the first picture before the stored record came');
  const item = await pointOf(page, main, ...kHiScoresItem);
  await page.mouse.click(item.x, item.y);
  await page.evaluate(() => window.gravolaTest.advance(1000));
  assert.deepEqual(await titles(page), [main], 'expected the click to wait for the stored record');
  await page.evaluate(() => window.releaseStore());
  await idle(page);
  assert.equal(await readRecord(page), kPlanted, 'expected the stored record in the folder');
  assert.deepEqual(await titles(page), [main, 'Hi - scores'], 'expected the click taken once the record came');
  assert.equal(await pictureDigest(page, 'Hi - scores'), shown, 'expected Hi-scores to show the stored record');
  await clickAt(page, 'Hi - scores', ...kHiScoresButton);
  await page.close();
});
