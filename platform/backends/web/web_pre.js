// Runs before the program: the record's IndexedDB folder as the current directory, filled before WinMain, the cues
// beside it, and for the tests (?test) a fixed seed, the clock of the C library standing at that second.
(function() {
  var parameters = new URLSearchParams(window.location.search);
  if (parameters.has('test')) {
    var seconds = Number(parameters.get('seed') || 1);
    Date.now = function() { return seconds * 1000; };
  }
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function() {
    var folder = '/record';
    FS.mkdir(folder);
    FS.mount(IDBFS, {}, folder);
    FS.chdir(folder);
    // When the browser cannot store (quota, storage blocked) the record lives on in memory, said once.
    var toldUnkept = false;
    var storedSync = IDBFS.syncfs;
    IDBFS.syncfs = function(mount, populate, done) {
      storedSync.call(IDBFS, mount, populate, function(error) {
        if (error && !toldUnkept) {
          toldUnkept = true;
          console.warn('gravola: this browser cannot store the best score, so it will not be kept');
        }
        done(null);
      });
    };
    addRunDependency('record');
    FS.syncfs(true, function() { removeRunDependency('record'); });
    // The packed cues are there once every run dependency is met, the record's and the package's alike.
    addOnInit(function() {
      FS.readdir('/cues').forEach(function(name) {
        if (name !== '.' && name !== '..') FS.writeFile(folder + '/' + name, FS.readFile('/cues/' + name));
      });
    });
  });
})();
