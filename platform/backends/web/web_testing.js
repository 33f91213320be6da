// What the browser tests may switch on with the page's address (?test): the virtual clock and a fixed seed, and
// window.gravolaTest to move the clock and read what the page did. Off by default.
var GravolaWebTestingLibrary = {
  $GravolaWebTesting__deps: ['$GravolaWebEvents', '$GravolaWebAudio', '$GravolaWebDesktop', '$FS'],
  $GravolaWebTesting: {
    init: function() {
      var parameters = new URLSearchParams(window.location.search);
      if (!parameters.has('test')) {
        GravolaWebEvents.init(false);
        return;
      }
      GravolaWebEvents.init(true);
      window.gravolaTest = {
        advance: function(milliseconds) { return GravolaWebEvents.advance(Math.round(milliseconds * 1000)); },
        jump: function(milliseconds) { return GravolaWebEvents.jump(Math.round(milliseconds * 1000)); },
        idle: GravolaWebEvents.idle,
        now: GravolaWebEvents.now,
        framesPlayed: function() { return GravolaWebAudio.framesPlayed; },
        cuesStarted: function() { return GravolaWebAudio.cuesStarted; },
        rowsPresented: function() { return GravolaWebDesktop.rowsPresented; },
        audioState: function() { return GravolaWebAudio.context ? GravolaWebAudio.context.state : 'none'; },
        audioRests: function() { return GravolaWebAudio.rests; },
        // The record file of the current directory, or null when there is none.
        readRecord: function() {
          try { return FS.readFile('gravola.ini', {encoding: 'utf8'}); } catch (error) { return null; }
        },
        writeRecord: function(text) { FS.writeFile('gravola.ini', text); },
        // Its bytes, each a number, or null.
        readRecordBytes: function() {
          try { return Array.from(FS.readFile('gravola.ini')); } catch (error) { return null; }
        },
        // A file of the current directory (a cue the page made), its bytes in base64, or null when there is none.
        folderFileBase64: function(name) {
          var bytes;
          try { bytes = FS.readFile(name); } catch (error) { return null; }
          var text = '';
          for (var at = 0; at < bytes.length; at += 0x8000) {
            text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
          }
          return btoa(text);
        },
        folderEntries: function() {
          return FS.readdir('.').filter(function(name) { return name !== '.' && name !== '..'; }).sort();
        },
        // The record as IndexedDB holds it, each byte a character (or null); what the program's reader makes of
        // the folder's gravola.ini; bytes stored as they are, given in base64, with no check, as a test plants them.
        storedRecord: function() {
          return new Promise(function(resolve) {
            Module.record.readStored(function(bytes) { resolve(bytes ? String.fromCharCode.apply(null, bytes) : null); });
          });
        },
        readThroughProgram: function() {
          var bytes = Module.record.readLocal();
          return bytes ? Module.record.readThroughProgram(bytes) : null;
        },
        plantStoredRecord: function(base64) {
          var bytes = Uint8Array.from(atob(base64), function(character) { return character.charCodeAt(0); });
          return new Promise(function(resolve, reject) {
            Module.record.put(bytes, function(error) { if (error) reject(error); else resolve(); });
          });
        },
      };
    },
  },
};
mergeInto(LibraryManager.library, GravolaWebTestingLibrary);
