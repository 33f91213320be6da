// Runs before the program: the record's folder as the current directory, the cues made there from their recipes,
// its gravola.ini kept in IndexedDB by the page's own store, and for the tests (?test) a fixed seed, the clock of
// the C library standing at that second; after the program's start, the page told when it could not start.
(function() {
  var parameters = new URLSearchParams(window.location.search);
  if (parameters.has('test')) {
    var seconds = Number(parameters.get('seed') || 1);
    Date.now = function() { return seconds * 1000; };
  }

  var kFolder = '/record';
  var kRecordPath = kFolder + '/gravola.ini';
  var kScratchFolder = '/record-check';  // where a file the page must judge is read through the program's reader
  // The database, store and key that Emscripten's IDBFS used for this folder, so that a record kept by an earlier
  // page is found; the entry keeps IDBFS's shape too.
  var kDatabase = kFolder;
  var kDatabaseVersion = 21;
  var kObjectStore = 'FILE_DATA';
  var kKey = kRecordPath;
  var kChannel = 'gravola-record';
  var kOpenAttempts = 6;
  var kOpenRetryMilliseconds = 10;  // the first wait before an opening is tried again, doubled at each: 310 ms in all
  var kNameCapacity = 256;  // more than the reader keeps of a name
  // The most bytes a stored record may have. The program writes at most 63 ("<score> <name>\t": eleven characters of
  // a score, a space, 50 of a name and a tab), but Load record stores a file the player picks as it is, and the
  // desktop reader takes the score and name from the start of a file of any length, so the bound leaves room for
  // any such gravola.ini a player has and still stops an entry that would take the page seconds or gigabytes to
  // copy. Load record refuses a larger file, so that whatever the page stores reads back.
  var kRecordCapacity = 16 << 20;

  function sameBytes(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (var index = 0; index < a.length; ++index) if (a[index] !== b[index]) return false;
    return true;
  }

  // The record's bytes of a stored entry, copied, or null where the entry holds no byte array of a record's
  // length: a number, an array-like object or a huge array in its place is no record and is replaced at the next
  // save, as an unreadable gravola.ini is by the program's writer. The store and IDBFS before it write Uint8Array.
  function bytesOfEntry(entry) {
    var contents = entry ? entry.contents : null;
    if (!(contents instanceof Uint8Array) || contents.length > kRecordCapacity) return null;
    return contents.slice();
  }

  function readLocal() {
    try { return FS.readFile(kRecordPath); } catch (error) { return null; }
  }

  // [departure web-record-one-file] Only gravola.ini outlives the page: whatever else the program makes in its
  // folder lives in memory for the visit, so a *.tmp beside it (a save in progress, or one a closed page left) is
  // never a record and never stored.
  var record = {
    database: null,
    opening: null,    // callbacks waiting for the database
    failed: false,    // IndexedDB cannot be reached: the record lives on in memory
    stored: null,     // the bytes IndexedDB holds, as far as this page knows
    sent: null,       // the bytes of the last write asked of IndexedDB
    saving: 0,        // writes not yet committed or refused
    toldUnkept: false,
    askedPersist: false,
    channel: null,
  };
  Module.record = record;

  // [departure web-record-unkept] Where the browser refuses to store (a full or blocked store), the save goes on as
  // one that worked for the rest of the visit, the stored record staying as it was; the player is told once, on the
  // page and in the console, that the best score will not outlive the page. A failed save natively shows the old
  // record again at the next look at the file.
  function unkept(error) {
    if (record.toldUnkept) return;
    record.toldUnkept = true;
    var why = error && error.name ? ' (' + error.name + ')' : '';
    console.warn('gravola: this browser cannot store the best score, so it will not be kept' + why);
    if (Module.tellPlayer) {
      Module.tellPlayer('This browser could not store the best score (its storage is full or blocked), ' +
                        'so it is kept only until the page is closed.');
    }
  }

  function withDatabase(then) {
    if (record.database) return then(record.database);
    if (record.failed) return then(null);
    if (record.opening) return record.opening.push(then);
    record.opening = [then];
    var finish = function(database, error) {
      if (!record.opening) return;
      if (database) database.onclose = function() { storeAgainAfterClose(database); };
      record.database = database;
      record.failed = !database;
      if (error) unkept(error);
      var waiting = record.opening;
      record.opening = null;
      waiting.forEach(function(callback) { callback(database); });
    };
    var open = function(attempt) {
      var request;
      try {
        request = indexedDB.open(kDatabase, kDatabaseVersion);
      } catch (error) {
        return finish(null, error);
      }
      request.onupgradeneeded = function() {
        if (!request.result.objectStoreNames.contains(kObjectStore)) request.result.createObjectStore(kObjectStore);
      };
      request.onsuccess = function() { finish(request.result, null); };
      request.onerror = function(event) {
        event.preventDefault();
        // The browser aborts an opening while it still clears the site's data, a moment after it closed the
        // connection: that one is tried again a little later, a few times, before the page gives up on storing.
        if (request.error && request.error.name === 'AbortError' && attempt + 1 < kOpenAttempts) {
          return setTimeout(function() { open(attempt + 1); }, kOpenRetryMilliseconds << attempt);
        }
        finish(null, request.error);
      };
      request.onblocked = function() { finish(null, new DOMException('the database is held', 'InvalidStateError')); };
    };
    open(0);
  }

  // Asks the browser to commit at once, after the last request, rather than when the page's task ends, so that
  // less is left to a close of the page.
  function commitNow(transaction) {
    if (transaction.commit) transaction.commit();
  }

  // Lets a connection go that the browser closed or that failed a transaction: the next transaction opens the store
  // again, as the connection of a page whose site data the player cleared stays closed for good.
  function dropDatabase(database) {
    if (record.database !== database) return;
    record.database = null;
    try { database.close(); } catch (error) {}
  }

  // [departure web-record-cleared] The browser closes the connection when the player clears the site's data while
  // the page runs: the store is empty then, and the record of this visit is written again, so that it outlives the
  // page as before. A gravola.ini removed under a desktop program stays removed until its next best score.
  function storeAgainAfterClose(database) {
    dropDatabase(database);
    record.stored = null;
    if (record.saving === 0) record.sent = null;  // a save on its way is tried again on a new connection
    pushRecord(function() {});
  }

  // One transaction on the record's store; work(store, transaction) issues its requests, ended(error) follows its end.
  // A transaction that fails is tried once more on a new connection, since a closed one fails every transaction.
  function transact(mode, work, ended, isRetry) {
    withDatabase(function(database) {
      if (!database) return ended(new DOMException('no IndexedDB', 'InvalidStateError'));
      var failed = function(error) {
        dropDatabase(database);
        if (isRetry) return ended(error);
        transact(mode, work, ended, true);
      };
      var transaction;
      try {
        transaction = database.transaction([kObjectStore], mode);
        work(transaction.objectStore(kObjectStore), transaction);
      } catch (error) {
        return failed(error);
      }
      var settled = false;
      var settle = function(error) {
        if (settled) return;
        settled = true;
        if (error) failed(error);
        else ended(null);
      };
      transaction.oncomplete = function() { settle(null); };
      // A failed write (a full store, a transaction aborted) ends here, never left waiting.
      transaction.onabort = function() { settle(transaction.error || new DOMException('aborted', 'AbortError')); };
      transaction.onerror = function(event) { event.preventDefault(); };
    });
  }

  function entryOf(bytes) {
    var mode = 33206;  // a regular file, readable and writable by all, as MEMFS makes one
    var timestamp = new Date();
    try {
      var status = FS.stat(kRecordPath);
      mode = status.mode;
      timestamp = status.mtime;
    } catch (error) {}
    return {timestamp: timestamp, mode: mode, contents: bytes};
  }

  // The program's reader on some bytes: {record, score, name} where record is false when it finds no score.
  record.readThroughProgram = function(bytes) {
    var file = kScratchFolder + '/gravola.ini';
    FS.writeFile(file, bytes);
    var folderBytes = lengthBytesUTF8(kScratchFolder) + 1;
    var memory = _malloc(8 + kNameCapacity + folderBytes);
    var scoreAt = memory;
    var lengthAt = memory + 4;
    var nameAt = memory + 8;
    var folderAt = nameAt + kNameCapacity;
    stringToUTF8(kScratchFolder, folderAt, folderBytes);
    HEAP32[lengthAt >> 2] = kNameCapacity;
    var isRecord = _gravola_page_read_record(folderAt, scoreAt, nameAt, lengthAt) === 1;
    var result = {record: isRecord, score: HEAP32[scoreAt >> 2],
                  name: Array.from(HEAPU8.subarray(nameAt, nameAt + HEAP32[lengthAt >> 2]))};
    _free(memory);
    FS.unlink(file);
    return result;
  };

  // True when stored bytes hold a record that a save of local bytes must not replace: a higher score.
  function storedIsBetter(stored, local) {
    var kept = record.readThroughProgram(stored);
    if (!kept.record) return false;
    var candidate = record.readThroughProgram(local);
    return !candidate.record || kept.score > candidate.score;
  }

  // True when another tab's record may replace this tab's: by the file's rule, when its score is at least as high as
  // that of this tab's record, or this tab has none the reader takes.
  function atLeastAsHighAsLocal(bytes) {
    var local = readLocal();
    if (!local) return true;
    var kept = record.readThroughProgram(local);
    if (!kept.record) return true;
    var offered = record.readThroughProgram(bytes);
    return offered.record && offered.score >= kept.score;
  }

  // The program's reader runs once the C++ runtime has started; what needs it before waits until then.
  var programReads = false;
  var untilProgramReads = [];
  function whenProgramReads(work) {
    if (programReads) return work();
    untilProgramReads.push(work);
  }

  // [departure web-close-warning] A close of the page while a write is on its way asks the player first, as the
  // browser may otherwise end the write with the page; a desktop program's save has no such window to close.
  function holdPage(event) {
    event.preventDefault();
    event.returnValue = '';
  }
  var afterSaves = [];  // the program's forcing to disk that found its bytes already on their way
  function beginSave() {
    if (record.saving++ === 0) window.addEventListener('beforeunload', holdPage);
  }
  function endSave() {
    if (--record.saving > 0) return;
    window.removeEventListener('beforeunload', holdPage);
    var waiting = afterSaves;
    afterSaves = [];
    waiting.forEach(function(done) { done(); });
  }

  function askPersist() {
    if (record.askedPersist) return;
    record.askedPersist = true;
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function() {});
  }

  function tellOtherTabs(bytes) {
    if (record.channel) record.channel.postMessage(bytes);
  }

  // Stores the local record unless the stored one is better, in one transaction, so that of two tabs saving at
  // once the better record stays whichever commits last; a tab whose copy was older then takes the stored one.
  // done() follows once IndexedDB has answered, or at once when there is nothing new to store.
  function pushRecord(done) {
    var bytes = readLocal();
    if (!bytes || record.failed) return done();
    if (record.saving > 0 && sameBytes(bytes, record.sent)) return afterSaves.push(done);
    if (sameBytes(bytes, record.sent || record.stored)) return done();
    record.sent = bytes;
    beginSave();
    askPersist();
    var kept = null;
    transact('readwrite', function(store, transaction) {
      kept = null;
      store.get(kKey).onsuccess = function(event) {
        var stored = bytesOfEntry(event.target.result);
        if (stored && storedIsBetter(stored, bytes)) {
          kept = stored;
          return;
        }
        store.put(entryOf(bytes), kKey);
        commitNow(transaction);
      };
    }, function(error) {
      if (error) {
        record.sent = null;
        unkept(error);
      } else if (kept) {
        record.stored = record.sent = kept;
        FS.writeFile(kRecordPath, kept);
      } else {
        record.stored = bytes;
        tellOtherTabs(bytes);
      }
      endSave();
      done();
    });
  }

  // Stores bytes the player chose, whatever the stored record holds. ended(error) follows.
  record.put = function(bytes, ended) {
    beginSave();
    askPersist();
    record.sent = bytes;
    transact('readwrite', function(store, transaction) {
      store.put(entryOf(bytes), kKey);
      commitNow(transaction);
    }, function(error) {
      if (error) {
        record.sent = null;
      } else {
        record.stored = bytes;
        tellOtherTabs(bytes);
      }
      endSave();
      ended(error);
    });
  };

  // The bytes IndexedDB holds (null when none), or the page's own copy where the browser cannot store.
  record.readStored = function(then) {
    var stored = null;
    transact('readonly', function(store) {
      store.get(kKey).onsuccess = function(event) {
        stored = bytesOfEntry(event.target.result);
      };
    }, function(error) { then(error ? readLocal() : stored); });
  };

  record.readLocal = readLocal;
  record.capacity = kRecordCapacity;
  record.writeLocal = function(bytes) { FS.writeFile(kRecordPath, bytes); };

  // The stored record is asked for as the page starts, while the wasm compiles, read alone so that nothing is
  // written on the way to the first picture; whatever else an earlier page kept beside it (the cues it copied, a
  // temporary file of a save cut short) is removed from the store after. The program starts without waiting for
  // it: its first picture shows no record, and what the player does waits until the record is in the folder.
  var atStart = {arrived: false, stored: null, whenArrived: null};
  function loadAtStart() {
    var stored = null;
    var leftovers = [];
    transact('readonly', function(store) {
      store.get(kKey).onsuccess = function(event) {
        stored = bytesOfEntry(event.target.result);
      };
      store.getAllKeys().onsuccess = function(event) {
        leftovers = event.target.result.filter(function(key) { return key !== kKey; });
      };
    }, function(error) {
      if (error && !record.failed) unkept(error);
      atStart.arrived = true;
      atStart.stored = stored;
      if (atStart.whenArrived) atStart.whenArrived();
      if (leftovers.length) {
        transact('readwrite', function(store) {
          leftovers.forEach(function(key) { store.delete(key); });
        }, function() {});
      }
    });
  }
  loadAtStart();

  // The record read at start into the folder, unless this page has a newer one already (another tab's, told on
  // the channel, or one the player loaded); then the player's input goes through.
  function placeStoredRecord() {
    if (atStart.stored && !record.stored && !record.sent) {
      FS.writeFile(kRecordPath, atStart.stored);
      record.stored = atStart.stored;
    }
    GravolaWebEvents.holdInput(false);
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function() {
    var recordFs = Object.assign({}, MEMFS, {
      // The program forcing a file of the folder to disk: the record reaches IndexedDB before it goes on.
      syncfs: function(mount, populate, done) { pushRecord(function() { done(null); }); },
    });
    FS.mkdir(kFolder);
    FS.mount(recordFs, {}, kFolder);
    FS.mkdir(kScratchFolder);
    FS.chdir(kFolder);
    // A new record moved into place is stored at once, whether or not the writer forces the folder to disk after.
    var rename = FS.rename;
    FS.rename = function(oldPath, newPath) {
      rename.call(FS, oldPath, newPath);
      if (PATH_FS.resolve(newPath) === kRecordPath) pushRecord(function() {});
    };
    if (typeof BroadcastChannel === 'function') {
      record.channel = new BroadcastChannel(kChannel);
      // Another tab stored a record: this tab's program reads it at its next look at the file, unless this tab's
      // own is higher, as a broadcast that crossed this tab's better save on its way is.
      record.channel.onmessage = function(event) {
        var bytes = event.data instanceof Uint8Array && event.data.length <= kRecordCapacity ? event.data : null;
        if (!bytes) return;
        whenProgramReads(function() {
          if (!atLeastAsHighAsLocal(bytes)) return;
          record.stored = record.sent = bytes;
          FS.writeFile(kRecordPath, bytes);
        });
      };
    }
    if (atStart.arrived) {
      placeStoredRecord();
    } else {
      GravolaWebEvents.holdInput(true);
      atStart.whenArrived = placeStoredRecord;
    }
    // Once the C++ runtime has started, the program's reader can compare another tab's record with this one's.
    addOnPreMain(function() {
      programReads = true;
      untilProgramReads.splice(0).forEach(function(work) { work(); });
    });
    // The cues are made from the packed recipes once the program runs, none on the way to its first picture. The
    // program looks for the start cue just before that picture: it is not there yet, and the program asks for the
    // default sound instead, which waits for the audio like every cue asked for before it (web_audio.js). Where the
    // browser lets the page sound that early, the audio has the start cue made and played in its place; elsewhere
    // (most browsers, before the first key or click) it is made with the others once the program waits.
    var startCue = {path: null, made: false, missed: false};
    var makeStartCue = function() {
      if (startCue.made) return;
      startCue.made = true;
      _gravola_page_make_start_cue();
    };
    var stat = FS.stat;
    FS.stat = function(path, dontFollow) {
      if (!startCue.made && !startCue.missed) {
        startCue.path = startCue.path || PATH_FS.resolve(kFolder, UTF8ToString(_gravola_page_start_cue_name()));
        startCue.missed = PATH_FS.resolve(path) === startCue.path;
      }
      return stat.call(FS, path, dontFollow);
    };
    GravolaWebAudio.playStartCueInstead = function() {
      if (!startCue.missed || startCue.made || GravolaWebEvents.ended) return false;
      makeStartCue();
      _gravola_page_play_start_cue();
      return true;
    };
    GravolaWebEvents.atFirstWait(function() {
      makeStartCue();
      _gravola_page_make_other_cues();
    });
  });
  // The program stops before its first wait only when it cannot start: in the page, when it cannot read the faces
  // packed in gravola.data (the file damaged, cut short or of another build). The page then says so in its sentence.
  Module.postRun = Module.postRun || [];
  Module.postRun.push(function() {
    if (!GravolaWebEvents.waited && !GravolaWebEvents.ended && Module.stoppedAtStart) Module.stoppedAtStart();
  });
})();
