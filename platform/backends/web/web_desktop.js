// The browser backend's desktop: each surface a canvas in a window frame with the caption bar the backend draws,
// all at one whole-number scale of device pixels, with the keys and clicks queued for the program.
var GravolaWebDesktopLibrary = {
  $GravolaWebDesktop__deps: ['$GravolaWebEvents', '$GravolaWebAudio', '$GravolaWebTyping'],
  $GravolaWebDesktop: {
    element: null,
    surfaces: [],
    active: -1,
    raised: 0,
    scale: 0,  // device pixels a surface pixel takes, fixed by the first surface, the main window
    framesShown: 0,
    rowsPresented: 0,  // for the tests: what the program put on screen, in rows
    // Keys the browser keeps for itself: reload, full screen, its developer tools.
    browserKeys: ['F5', 'F11', 'F12'],
    // Keys a phone's keyboard names without saying where they stand (no code): their names are the codes of the
    // desktop keyboard's keys that mean the same.
    namedKeys: ['Enter', 'Backspace', 'Tab', 'Escape', 'Delete', 'Home', 'End', 'ArrowLeft', 'ArrowRight', 'ArrowUp',
                'ArrowDown'],
    start: function() {
      var desktop = GravolaWebDesktop;
      desktop.element = document.getElementById('desktop');
      if (!desktop.element) return false;
      var kinds = GravolaWebEvents.kinds;
      document.addEventListener('keydown', function(event) { desktop.onKey(event, kinds.keyDown); });
      document.addEventListener('keyup', function(event) { desktop.onKey(event, kinds.keyUp); });
      window.addEventListener('blur', desktop.onFocusChange);
      window.addEventListener('focus', desktop.onFocusChange);
      document.addEventListener('visibilitychange', desktop.onFocusChange);
      window.addEventListener('resize', desktop.place);
      window.addEventListener('resize', GravolaWebTyping.place);
      return true;
    },
    onKey: function(event, kind) {
      var desktop = GravolaWebDesktop;
      if (desktop.browserKeys.indexOf(event.code) >= 0 || event.metaKey) return;
      // Only a page with the keyboard hears keys, whatever its focus events said.
      if (!GravolaWebEvents.keyboard) desktop.takeKeyboard(true);
      var key = {
        kind: kind, surface: desktop.active, repeat: event.repeat,
        code: event.code || (desktop.namedKeys.indexOf(event.key) >= 0 ? event.key : ''), key: event.key,
        numLock: event.getModifierState('NumLock'), control: event.ctrlKey, alt: event.altKey,
        altGraph: event.getModifierState('AltGraph'),
      };
      if (GravolaWebTyping.takesKey(event, key)) return;
      event.preventDefault();
      GravolaWebAudio.allow();
      GravolaWebEvents.push(key);
    },
    // The page in front with the browser's focus is the program's window with the keyboard on a desktop.
    onFocusChange: function() {
      GravolaWebDesktop.takeKeyboard(document.visibilityState !== 'hidden' && document.hasFocus());
    },
    takeKeyboard: function(has) {
      var desktop = GravolaWebDesktop;
      if (has) GravolaWebEvents.gainKeyboard(desktop.active);
      else GravolaWebEvents.loseKeyboard(desktop.active);
      // The active window's caption turns grey while another tab or program has the keyboard.
      desktop.element.classList.toggle('away', !has);
    },
    // The surface pixel under a pointer event, on the surface's canvas.
    pixelOf: function(surface, event) {
      var rect = surface.canvas.getBoundingClientRect();
      return {
        x: Math.floor((event.clientX - rect.left) * surface.canvas.width / rect.width),
        y: Math.floor((event.clientY - rect.top) * surface.canvas.height / rect.height),
      };
    },
    onPointer: function(id, kind, event) {
      var desktop = GravolaWebDesktop;
      var surface = desktop.surfaces[id];
      var button = event.button === 0 ? 1 : event.button === 2 ? 2 : 0;
      if (kind !== 4 && button === 0) return;
      event.preventDefault();
      GravolaWebAudio.allow();
      if (kind === 2 && desktop.active !== id) desktop.clickedActive(id);
      var pixel = desktop.pixelOf(surface, event);
      GravolaWebEvents.push({kind: kind, surface: id, x: pixel.x, y: pixel.y, button: button});
    },
    // A click on another window gives it the keyboard, as the desktop's focus moving does.
    clickedActive: function(id) {
      var desktop = GravolaWebDesktop;
      var kinds = GravolaWebEvents.kinds;
      if (desktop.active >= 0) GravolaWebEvents.push({kind: kinds.focusLost, surface: desktop.active});
      GravolaWebEvents.push({kind: kinds.focusGained, surface: id});
      desktop.activate(id);
    },
    makeSurface: function(width, height, x, y, title, owner, dialog, closeBox) {
      var desktop = GravolaWebDesktop;
      var id = desktop.surfaces.length;
      var frame = document.createElement('div');
      frame.className = 'window' + (dialog ? ' dialog' : '');
      frame.hidden = true;
      var caption = document.createElement('div');
      caption.className = 'caption';
      var titleText = document.createElement('span');
      titleText.className = 'title';
      titleText.textContent = title;
      caption.appendChild(titleText);
      var close = document.createElement('button');
      close.className = 'close';
      close.tabIndex = -1;
      close.hidden = !closeBox;
      close.addEventListener('click', function() {
        if (!desktop.surfaces[id].enabled) return;
        GravolaWebAudio.allow();
        GravolaWebEvents.push({kind: 5, surface: id});
      });
      caption.appendChild(close);
      var canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      canvas.addEventListener('pointerdown', function(event) { desktop.onPointer(id, 2, event); });
      canvas.addEventListener('pointerup', function(event) { desktop.onPointer(id, 3, event); });
      canvas.addEventListener('pointermove', function(event) { desktop.onPointer(id, 4, event); });
      canvas.addEventListener('contextmenu', function(event) { event.preventDefault(); });
      frame.appendChild(caption);
      frame.appendChild(canvas);
      desktop.element.appendChild(frame);
      var surface = {frame: frame, caption: caption, title: titleText, canvas: canvas,
                     context: canvas.getContext('2d'), x: x, y: y, owner: owner, enabled: true};
      desktop.surfaces.push(surface);
      if (desktop.scale === 0) desktop.scale = desktop.chooseScale(width, height);
      desktop.place();
      return id;
    },
    // The largest whole number of device pixels per surface pixel at which the main window and its frame fit.
    chooseScale: function(width, height) {
      var ratio = window.devicePixelRatio || 1;
      var fit = Math.min(window.innerWidth * ratio / (width + 16), window.innerHeight * ratio / (height + 40));
      return Math.max(1, Math.floor(fit));
    },
    // The desktop in surface pixels, scaled as a whole and moved so that the main window stands in the middle.
    place: function() {
      var desktop = GravolaWebDesktop;
      var main = desktop.surfaces[0];
      if (!main) return;
      var zoom = desktop.scale / (window.devicePixelRatio || 1);
      var left = Math.round((window.innerWidth / zoom - main.canvas.width) / 2 - main.x);
      var top = Math.round((window.innerHeight / zoom - main.canvas.height) / 2 - main.y);
      desktop.element.style.transform = 'scale(' + zoom + ')';
      desktop.element.style.left = '0px';
      desktop.element.style.top = '0px';
      desktop.surfaces.forEach(function(surface) {
        if (!surface) return;
        surface.frame.style.left = (surface.x + left) + 'px';
        surface.frame.style.top = (surface.y + top) + 'px';
      });
    },
    activate: function(id) {
      var desktop = GravolaWebDesktop;
      desktop.active = id;
      desktop.surfaces.forEach(function(surface, index) {
        if (surface) surface.frame.classList.toggle('active', index === id);
      });
      desktop.raise(id);
    },
    // Raises a window and then the windows it owns, which stay above it.
    raise: function(id) {
      var desktop = GravolaWebDesktop;
      desktop.surfaces[id].frame.style.zIndex = ++desktop.raised;
      desktop.surfaces.forEach(function(surface, index) {
        if (surface && surface.owner === id && !surface.frame.hidden) desktop.raise(index);
      });
    },
  },

  gravola_web_start__deps: ['$GravolaWebDesktop', '$GravolaWebTesting'],
  gravola_web_start: function() {
    GravolaWebTesting.init();
    return GravolaWebDesktop.start() ? 1 : 0;
  },

  gravola_web_create_surface__deps: ['$GravolaWebDesktop'],
  gravola_web_create_surface: function(width, height, x, y, title, owner, dialog, closeBox) {
    return GravolaWebDesktop.makeSurface(width, height, x, y, UTF8ToString(title), owner, dialog, closeBox);
  },

  gravola_web_destroy_surface__deps: ['$GravolaWebDesktop'],
  gravola_web_destroy_surface: function(id) {
    var desktop = GravolaWebDesktop;
    desktop.surfaces[id].frame.remove();
    desktop.surfaces[id] = null;
    if (desktop.active === id) desktop.active = -1;
  },

  gravola_web_show_surface__deps: ['$GravolaWebDesktop', '$GravolaWebTyping'],
  gravola_web_show_surface: function(id, shown) {
    GravolaWebDesktop.surfaces[id].frame.hidden = !shown;
    if (shown) GravolaWebTyping.shown(id);
  },

  gravola_web_activate_surface__deps: ['$GravolaWebDesktop'],
  gravola_web_activate_surface: function(id) {
    if (!GravolaWebDesktop.surfaces[id].frame.hidden) GravolaWebDesktop.activate(id);
  },

  gravola_web_enable_surface__deps: ['$GravolaWebDesktop'],
  gravola_web_enable_surface: function(id, enabled) {
    var surface = GravolaWebDesktop.surfaces[id];
    surface.enabled = !!enabled;
    surface.frame.classList.toggle('disabled', !enabled);
  },

  gravola_web_set_title__deps: ['$GravolaWebDesktop'],
  gravola_web_set_title: function(id, title) {
    GravolaWebDesktop.surfaces[id].title.textContent = UTF8ToString(title);
    if (id === 0) document.title = UTF8ToString(title);
  },

  gravola_web_present__deps: ['$GravolaWebDesktop', '$GravolaWebAudio'],
  gravola_web_present: function(id, rgba, width, height, firstRow, lastRow) {
    var desktop = GravolaWebDesktop;
    var surface = desktop.surfaces[id];
    if (surface.canvas.width !== width || surface.canvas.height !== height) {
      surface.canvas.width = width;
      surface.canvas.height = height;
      desktop.place();
    }
    var rows = lastRow - firstRow;
    desktop.rowsPresented += rows;
    var pixels = new Uint8ClampedArray(HEAPU8.subarray(rgba, rgba + width * rows * 4));
    surface.context.putImageData(new ImageData(pixels, width, rows), 0, firstRow);
    // The audio context takes a while to make: only once the first picture is up.
    if (desktop.framesShown++ === 0) {
      performance.mark('gravola-first-picture');
      setTimeout(GravolaWebAudio.create, 0);
    }
  },

  gravola_web_work_area__deps: ['$GravolaWebDesktop'],
  gravola_web_work_area: function(width, height) {
    HEAP32[width >> 2] = window.innerWidth;
    HEAP32[height >> 2] = window.innerHeight;
  },

  // The browser's own alert stands in for the layer's message box.
  gravola_web_show_message: function(caption, text) {
    window.alert(UTF8ToString(caption) + '\n\n' + UTF8ToString(text));
  },

  gravola_web_set_clipboard__deps: ['$GravolaWebTyping'],
  gravola_web_set_clipboard: function(text) {
    var copied = UTF8ToString(text);
    GravolaWebTyping.clipboard = copied;
    if (navigator.clipboard) navigator.clipboard.writeText(copied).catch(function() {});
  },

  gravola_web_console: function(text) {
    console.warn(UTF8ToString(text));
  },

  gravola_web_ended__deps: ['$GravolaWebDesktop', '$GravolaWebEvents'],
  gravola_web_ended: function(exitCode) {
    GravolaWebEvents.end();
    GravolaWebDesktop.element.hidden = true;
    document.body.dataset.state = 'ended';
    var ended = document.getElementById('ended');
    if (ended) ended.hidden = false;
  },
};
mergeInto(LibraryManager.library, GravolaWebDesktopLibrary);
