// The page around the program: Emscripten's Module settings, the line that says what goes on while it loads or why
// it cannot start, the first visit's hint, the record's Save and Load buttons, and the copy kept for offline play.
var kSiteFiles = ['gravola.js', 'gravola.wasm', 'gravola.data'];
var kPlayedKey = 'gravola.played';  // localStorage: a game was started here once, so the hint is not needed

// The wasm is fetched (index.html asks for it and the packed data at once) and compiled from here, while the
// browser still loads and runs gravola.js; the program's start takes the compiled module.
var wasmCompiled = null;
function compileWasm() {
  var fetched = fetch('gravola.wasm', {credentials: 'same-origin'}).then(function(response) {
    if (!response.ok) throw new Error('gravola.wasm: HTTP ' + response.status);
    return response;
  });
  // A server that gives the wasm another type than application/wasm, or a browser without compileStreaming, cannot
  // have it compiled as it arrives: it is compiled once all of it is there.
  return fetched.then(function(response) {
    var streamed = typeof WebAssembly.compileStreaming === 'function' ?
      WebAssembly.compileStreaming(response.clone()) : Promise.reject(new Error('no compileStreaming'));
    return streamed.catch(function() {
      return response.arrayBuffer().then(function(bytes) { return WebAssembly.compile(bytes); });
    });
  });
}

var Module = {
  instantiateWasm: function(imports, receiveInstance) {
    if (!wasmCompiled) return {};  // the page said already why it cannot start
    wasmCompiled.then(function(module) {
      return WebAssembly.instantiate(module, imports).then(function(instance) { receiveInstance(instance, module); });
    }).catch(function(error) { cannotStart(String(error)); });
    return {};
  },
  print: function(text) { console.log(text); },
  printErr: function(text) { console.warn(text); },
  // The packed data's download is the one the browser reports progress of.
  setStatus: function(text) {
    var progress = /\((\d+)\/(\d+)\)/.exec(text);
    if (progress && Number(progress[2]) > 0 && document.body.dataset.state === 'loading') {
      showStatus('Loading Gravola\u2026 ' + Math.floor(100 * Number(progress[1]) / Number(progress[2])) + ' %');
    }
  },
  monitorRunDependencies: function(left) {
    // Without a status to show, Emscripten starts the program at once instead of a timer tick later.
    if (left === 0) delete Module.setStatus;
  },
  onRuntimeInitialized: function() {
    document.body.dataset.state = 'running';
    document.getElementById('status').hidden = true;
    document.querySelectorAll('#record-controls button').forEach(function(button) { button.disabled = false; });
    // The browser fetches the install files the links name, and the worker keeps the site's files: only once the
    // program has drawn and waits, not in its way.
    setTimeout(function() {
      linkInstallFiles();
      keepForOffline();
    }, 0);
  },
  onAbort: function(what) { cannotStart(String(what)); },
  // The program ended its start before it showed anything (page_pre.js): a packed file it reads would not do.
  stoppedAtStart: function() {
    document.querySelectorAll('#record-controls button').forEach(function(button) { button.disabled = true; });
    sayWhyItCannotStart('the program stopped at its start');
  },
  tellPlayer: function(text) {
    var notice = document.getElementById('notice');
    notice.textContent = text;
    notice.hidden = false;
  },
};

function showStatus(text) {
  var status = document.getElementById('status');
  status.textContent = text;
  status.hidden = false;
}

// One sentence: what went wrong and what to do. The files are asked for again to tell a missing one from a
// damaged one and a server that is gone.
function cannotStart(what) {
  if (document.body.dataset.state === 'failed' || document.body.dataset.state === 'running') return;
  sayWhyItCannotStart(what);
}

function sayWhyItCannotStart(what) {
  document.body.dataset.state = 'failed';
  console.warn('gravola: cannot start: ' + what);
  var status = document.getElementById('status');
  status.setAttribute('role', 'alert');
  if (location.protocol === 'file:') {
    return showStatus('Gravola cannot start from a file opened on this computer: ' +
                      'serve this folder with any web server, e.g. python3 -m http.server.');
  }
  if (typeof WebAssembly !== 'object') {
    return showStatus('Gravola cannot start because this browser has no WebAssembly: open the page in a current browser.');
  }
  showStatus('Gravola cannot start\u2026');
  Promise.all(kSiteFiles.map(function(name) {
    return fetch(name, {method: 'HEAD', cache: 'no-store'}).then(function(response) {
      return response.ok ? null : name;
    });
  })).then(function(missing) {
    missing = missing.filter(Boolean);
    if (missing.length) {
      showStatus('Gravola cannot start because ' + missing.join(' and ') + (missing.length > 1 ? ' are' : ' is') +
                 ' missing on the server: ' +
                 'put the site\'s files back together, then reload the page.');
    } else {
      showStatus('Gravola cannot start because one of its files is damaged or from another build: ' +
                 'put the files of one build together, then reload the page.');
    }
  }, function() {
    showStatus('Gravola cannot reach its server: check the connection, then reload the page.');
  });
}

// Until the program runs, an error anywhere (the packed data refused by the server, gravola.js not loaded, which
// only a listener in the capture phase hears) stops the start.
window.addEventListener('error', function(event) {
  if (event.target !== window && !(event.target instanceof HTMLScriptElement)) return;
  if (document.body.dataset.state === 'loading') cannotStart(event.message || 'a script would not load');
}, true);

// gravola.js follows this script in the page, so that the browser fetches both at once; where it cannot run, it
// ends in cannotStart through onAbort or the error above.
function start() {
  if (location.protocol === 'file:' || typeof WebAssembly !== 'object') return cannotStart(location.protocol);
  wasmCompiled = compileWasm();
  // Its failure is told once the program's start asks for the module, not as an unhandled rejection before.
  wasmCompiled.catch(function() {});
  showStatus('Loading Gravola\u2026');
}

// The first visit's hint, gone at the first key or click that starts the player off.
function showHintOnFirstVisit() {
  var played = false;
  try { played = localStorage.getItem(kPlayedKey) !== null; } catch (error) {}
  if (played) return;
  var hint = document.getElementById('hint');
  hint.hidden = false;
  var started = function(event) {
    if (event.target.closest && event.target.closest('#record-controls, #notice')) return;
    // Its room is kept (page.css) until the page's size changes and the windows move anyway.
    hint.classList.add('gone');
    window.addEventListener('resize', function() { hint.hidden = true; }, {once: true});
    try { localStorage.setItem(kPlayedKey, '1'); } catch (error) {}
    document.removeEventListener('keydown', started, true);
    document.removeEventListener('pointerdown', started, true);
  };
  document.addEventListener('keydown', started, true);
  document.addEventListener('pointerdown', started, true);
}

// Save gives the file exactly as stored; Load takes a file only when the program's reader finds a record in it.
function saveRecord() {
  Module.record.readStored(function(bytes) {
    if (!bytes) return Module.tellPlayer('There is no record to save yet: it is made when a game ends with a best score.');
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    link.download = 'gravola.ini';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 0);
  });
}

function loadRecord(file) {
  // A file larger than a stored record may be would hold no record at the next start, so it holds none here.
  var tooLarge = file.size > Module.record.capacity;
  (tooLarge ? Promise.resolve(null) : file.arrayBuffer()).then(function(buffer) {
    var bytes = buffer && new Uint8Array(buffer);
    var read = bytes ? Module.record.readThroughProgram(bytes) : {record: false};
    if (!read.record) {
      return Module.tellPlayer(file.name + ' holds no Gravola record, which starts with a score, ' +
                               'so the stored record is unchanged.');
    }
    var name = new TextDecoder('windows-1252').decode(new Uint8Array(read.name)).split('\0')[0].trimEnd();
    Module.record.put(bytes, function(error) {
      Module.record.writeLocal(bytes);
      if (!error) Module.tellPlayer('The record ' + read.score + (name ? ' by ' + name : '') + ' is loaded.');
      else Module.tellPlayer('The record is loaded for this visit only: this browser could not store it.');
    });
  }, function() {
    Module.tellPlayer(file.name + ' could not be read, so the stored record is unchanged.');
  });
}

// The favicon and the manifest (with its icons) for installing the page.
var kInstallFiles = [['icon', 'favicon.ico'], ['manifest', 'gravola.webmanifest']];
function linkInstallFiles() {
  kInstallFiles.forEach(function(pair) {
    var link = document.createElement('link');
    link.rel = pair[0];
    link.href = pair[1];
    document.head.appendChild(link);
  });
}

// The site's files kept by a service worker, so that a later visit plays with no network. The worker takes them
// from the browser's cache, where this visit put them, so it starts once the browser has fetched the install files
// just linked (or has let them be for a while): started before, it would fetch them a second time.
var kInstallFilesWaitMilliseconds = 3000;
function keepForOffline() {
  if (!('serviceWorker' in navigator)) return;
  var register = function() {
    navigator.serviceWorker.register('service_worker.js').catch(function(error) {
      console.warn('gravola: the page will not play offline: ' + error);
    });
  };
  if (navigator.serviceWorker.controller || typeof PerformanceObserver !== 'function') return register();
  var waited = kInstallFiles.map(function(pair) { return new URL(pair[1], location.href).href; });
  var registered = false;
  var observer = new PerformanceObserver(function() {
    var fetched = performance.getEntriesByType('resource').map(function(entry) { return entry.name; });
    if (waited.every(function(address) { return fetched.indexOf(address) >= 0; })) registerOnce();
  });
  var registerOnce = function() {
    if (registered) return;
    registered = true;
    observer.disconnect();
    register();
  };
  observer.observe({type: 'resource', buffered: true});
  setTimeout(registerOnce, kInstallFilesWaitMilliseconds);
}

// The scripts stand at the end of the body, so the page's elements are there already.
document.getElementById('again').addEventListener('click', function() { location.reload(); });
// A pointer's click leaves the keys the game's; one by the keyboard (Enter or Space, detail 0) keeps the focus in
// the bar, where the player is.
document.getElementById('save-record').addEventListener('click', function(event) {
  if (event.detail > 0) this.blur();
  saveRecord();
});
var recordFile = document.getElementById('record-file');
document.getElementById('load-record').addEventListener('click', function(event) {
  if (event.detail > 0) this.blur();
  recordFile.click();
});

// The keyboard alone reaches the bar's buttons: Tab or Shift+Tab in the game's window with no dialog open, or F6,
// brings the browser's focus to the first or the last of them (the desktop asks here, web_desktop.js); Tab and
// Shift+Tab go between them, and Escape, F6, or Tab past either end give the keys back to where they were.
var focusBeforeBar = null;
Module.leaveDesktop = function(backwards) {
  var buttons = barButtons();
  if (!buttons.length) return false;
  focusBeforeBar = document.activeElement;
  buttons[backwards ? buttons.length - 1 : 0].focus();
  return true;
};
function barButtons() {
  return Array.prototype.filter.call(document.querySelectorAll('#record-controls button'), function(button) {
    return !button.disabled && button.offsetParent !== null;
  });
}
function leaveBar() {
  var back = focusBeforeBar;
  focusBeforeBar = null;
  if (back && back !== document.body && back.isConnected) back.focus({preventScroll: true});
  else document.activeElement.blur();
}
document.getElementById('bar').addEventListener('keydown', function(event) {
  var buttons = barButtons();
  var at = buttons.indexOf(document.activeElement);
  if (at < 0 || event.ctrlKey || event.altKey || event.metaKey) return;
  var pastTheEnd = event.key === 'Tab' && (event.shiftKey ? at === 0 : at === buttons.length - 1);
  if (event.key !== 'Escape' && event.key !== 'F6' && !pastTheEnd) return;
  event.preventDefault();
  leaveBar();
});
recordFile.addEventListener('change', function() {
  if (recordFile.files.length) loadRecord(recordFile.files[0]);
  recordFile.value = '';
});
// A page standing up (a phone, a tablet) has no room beside the main window: there the desktop starts below the
// page's bar, however tall its lines make it. Lying down, the main window stands in the middle of the whole page's
// height with room on either side: the bar's lines and buttons keep to that room (page.css, from the main window's
// place measured here), and the desktop's padding keeps the other windows below the bar (web_desktop.js).
function keepWindowsClearOfBar() {
  var bar = document.getElementById('bar');
  var desktop = document.getElementById('desktop');
  var standing = window.matchMedia ? window.matchMedia('(orientation: portrait)') : null;
  var follow = function() {
    var below = standing && standing.matches;
    desktop.style.top = (below ? bar.offsetHeight : 0) + 'px';
    desktop.style.paddingTop = (below ? 0 : bar.offsetHeight) + 'px';
  };
  // The main window is the first of the desktop's windows that is no dialog; the backend moves it by its style.
  var measureRoom = function() {
    var main = desktop.querySelector('.window:not(.dialog):not([hidden])');
    if (!main) return;
    var frame = main.getBoundingClientRect();
    var page = bar.getBoundingClientRect();
    bar.style.setProperty('--room-left', Math.max(0, frame.left - page.left) + 'px');
    bar.style.setProperty('--room-right', Math.max(0, page.right - frame.right) + 'px');
  };
  new MutationObserver(measureRoom).observe(desktop, {subtree: true, childList: true, attributes: true,
                                                      attributeFilter: ['style', 'hidden']});
  if (window.ResizeObserver) new ResizeObserver(follow).observe(bar);
  if (standing) standing.addEventListener('change', follow);
  follow();
}

start();
keepWindowsClearOfBar();
showHintOnFirstVisit();
