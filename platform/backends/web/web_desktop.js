// The browser backend's desktop: each surface a canvas in a window frame with the caption bar the backend draws,
// at a whole-number scale of device pixels that follows the page's size and zoom, with the keys and clicks queued
// for the program.
var GravolaWebDesktopLibrary = {
  $GravolaWebDesktop__deps: ['$GravolaWebEvents', '$GravolaWebAudio', '$GravolaWebTyping'],
  $GravolaWebDesktop: {
    element: null,
    surfaces: [],
    active: -1,
    raised: 0,
    main: -1,  // the first window of its own: the page centres it, and the others keep their place to it
    scale: 0,  // device pixels a surface pixel takes: the largest whole number at which the main window fits
    reportedArea: null,  // the work area the layer was last told, in surface pixels
    framesShown: 0,
    rowsPresented: 0,  // for the tests: what the program put on screen, in rows
    // What follows the windows from outside the backend (the page's reader of what they say to a screen reader,
    // screen_reader.js): each is called after a window changes, while the program still runs, and reads the windows
    // through the program once it waits.
    watchers: [],
    changed: function() {
      GravolaWebDesktop.watchers.forEach(function(watcher) { watcher(); });
    },
    // A modal dialog's caption flashes when its owner is clicked: so many changes of its look, so far apart.
    flashChanges: 6,
    flashMilliseconds: 70,
    // [departure web-browser-keys] Keys the page leaves to the browser, which the program never hears: reload, full
    // screen and the developer tools here, the zoom keys (isZoomKey) and every key with Cmd or the Windows key held
    // (onKey); the keys a browser keeps from every page (Ctrl+W, Ctrl+T, Ctrl+N, Ctrl+Tab) never come to it.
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
      // The browser's zoom keys stay the browser's: they reach neither the program nor onKey's preventDefault.
      ['keydown', 'keyup'].forEach(function(type) {
        window.addEventListener(type, function(event) {
          if (desktop.isZoomKey(event)) event.stopPropagation();
        }, true);
      });
      window.addEventListener('blur', desktop.onFocusChange);
      window.addEventListener('focus', desktop.onFocusChange);
      // The browser's focus on a control of the page's own (its bar's buttons) takes the keyboard from the program,
      // as another window would on a desktop; back on the page's body or a window, the program has it again. Where
      // the focus goes on a blur is known only after it.
      document.addEventListener('focusin', desktop.onFocusChange);
      document.addEventListener('focusout', function() { Promise.resolve().then(desktop.onFocusChange); });
      document.addEventListener('visibilitychange', desktop.onFocusChange);
      // A resize, a rotation, the browser's zoom and the page's own controls coming or going all move the windows,
      // and the text field with them.
      window.addEventListener('resize', desktop.place);
      window.addEventListener('resize', GravolaWebTyping.place);
      if (window.ResizeObserver) new ResizeObserver(function() { desktop.place(); }).observe(desktop.element);
      desktop.watchPixelRatio();
      desktop.element.addEventListener('contextmenu', function(event) { event.preventDefault(); });
      return true;
    },
    isZoomKey: function(event) {
      return (event.ctrlKey || event.metaKey) && !event.altKey &&
             ['Equal', 'Minus', 'Digit0', 'NumpadAdd', 'NumpadSubtract', 'Numpad0'].indexOf(event.code) >= 0;
    },
    // A window moved to a screen of another density keeps its size in CSS pixels: no resize comes, only the
    // change of a media query on the current ratio.
    watchPixelRatio: function() {
      var desktop = GravolaWebDesktop;
      if (!window.matchMedia) return;
      var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      query.addEventListener('change', function changed() {
        query.removeEventListener('change', changed);
        desktop.place();
        desktop.watchPixelRatio();
      });
    },
    // Whether the browser's focus on this element leaves the keys to the program: on the page's body or in a window.
    isDesktopTarget: function(element) {
      return !element || element === document.body || element === document.documentElement ||
             GravolaWebDesktop.element.contains(element);
    },
    // [departure web-tab-to-page] Tab and Shift+Tab in the main window with no dialog over it, and F6 anywhere, move
    // the browser's focus out of the desktop to the page's own controls, where the page has some (Module.leaveDesktop
    // of page.js takes the focus and says so): a player on the keyboard alone reaches them no other way. The program
    // never hears those keys; on Windows Tab in the game's window would resume a paused game, as any key does.
    leavesDesktop: function(event) {
      var desktop = GravolaWebDesktop;
      if (event.ctrlKey || event.altKey || typeof Module.leaveDesktop !== 'function') return false;
      var active = desktop.surfaces[desktop.active];
      var tabInMain = event.code === 'Tab' && desktop.active === desktop.main && active && active.enabled;
      if (event.code !== 'F6' && !tabInMain) return false;
      return Module.leaveDesktop(event.shiftKey) === true;
    },
    onKey: function(event, kind) {
      var desktop = GravolaWebDesktop;
      if (desktop.browserKeys.indexOf(event.code) >= 0 || event.metaKey) return;
      // A key aimed at a control of the page's own is that control's.
      if (!desktop.isDesktopTarget(event.target)) return;
      if (kind === GravolaWebEvents.kinds.keyDown && desktop.leavesDesktop(event)) {
        event.preventDefault();
        return;
      }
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
      var desktop = GravolaWebDesktop;
      desktop.takeKeyboard(document.visibilityState !== 'hidden' && document.hasFocus() &&
                           desktop.isDesktopTarget(document.activeElement));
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
      var kinds = GravolaWebEvents.kinds;
      if (kind !== kinds.mouseMove && button === 0) return;
      event.preventDefault();
      GravolaWebAudio.allow();
      if (kind === kinds.mouseDown && desktop.active !== id) desktop.clickedActive(id);
      var pixel = desktop.pixelOf(surface, event);
      GravolaWebEvents.push({kind: kind, surface: id, x: pixel.x, y: pixel.y, button: button});
    },
    // A click on another window gives it the keyboard, as the desktop's focus moving does. A window that waits for
    // a modal dialog stays inactive: the dialog keeps the keyboard, or gets it, and its caption flashes, as on
    // Windows.
    clickedActive: function(id) {
      var desktop = GravolaWebDesktop;
      var kinds = GravolaWebEvents.kinds;
      var target = desktop.surfaces[id].enabled ? id : desktop.enabledOwnedBy(id);
      if (target < 0) return;
      if (target !== desktop.active) {
        if (desktop.active >= 0) GravolaWebEvents.push({kind: kinds.focusLost, surface: desktop.active});
        GravolaWebEvents.push({kind: kinds.focusGained, surface: target});
        desktop.activate(target);
      }
      if (target !== id) desktop.flash(target);
    },
    // The shown window that a disabled window waits for: an enabled one it owns, or one they own in turn; -1 if none.
    enabledOwnedBy: function(id) {
      var desktop = GravolaWebDesktop;
      for (var index = 0; index < desktop.surfaces.length; ++index) {
        var surface = desktop.surfaces[index];
        if (!surface || surface.owner !== id || surface.frame.hidden) continue;
        var found = surface.enabled ? index : desktop.enabledOwnedBy(index);
        if (found >= 0) return found;
      }
      return -1;
    },
    // Turns a window's active look off and on again a few times, ending as it should look.
    flash: function(id) {
      var desktop = GravolaWebDesktop;
      var surface = desktop.surfaces[id];
      clearInterval(surface.flashing);
      var changes = 0;
      surface.flashing = setInterval(function() {
        var done = ++changes >= desktop.flashChanges || desktop.surfaces[id] !== surface;
        surface.frame.classList.toggle('active', desktop.active === id && (done || changes % 2 === 0));
        if (done) clearInterval(surface.flashing);
      }, desktop.flashMilliseconds);
    },
    // [departure web-captions] No window manager draws captions on a page: each window is a frame made here, its
    // caption bar with the title and close box and its border drawn in the classic grey look by page.css.
    makeSurface: function(width, height, x, y, title, owner, dialog, closeBox) {
      var desktop = GravolaWebDesktop;
      var id = desktop.surfaces.length;
      var frame = document.createElement('div');
      frame.className = 'window' + (dialog ? ' dialog' : '');
      frame.hidden = true;
      // To a screen reader each window is named by its title: a dialog as a dialog (modal while its owner waits for
      // it), a main window as an application, which takes its keys itself; the picture says nothing to it.
      frame.setAttribute('role', dialog ? 'dialog' : 'application');
      frame.tabIndex = -1;  // it takes the browser's focus when it comes in front (focusActive), never by Tab
      var ownerSurface = desktop.surfaces[owner];
      if (dialog && ownerSurface && !ownerSurface.enabled) frame.setAttribute('aria-modal', 'true');
      var caption = document.createElement('div');
      caption.className = 'caption';
      var titleText = document.createElement('span');
      titleText.className = 'title';
      titleText.id = 'window-title-' + id;
      titleText.textContent = title;
      frame.setAttribute('aria-labelledby', titleText.id);
      caption.appendChild(titleText);
      // A click on the caption activates the window, as on a desktop, and leaves the browser's focus where it is.
      caption.addEventListener('pointerdown', function(event) {
        if (event.button !== 0 || event.target === close) return;
        event.preventDefault();
        GravolaWebAudio.allow();
        if (desktop.active !== id) desktop.clickedActive(id);
      });
      var close = document.createElement('button');
      close.className = 'close';
      close.tabIndex = -1;
      close.setAttribute('aria-label', 'Close');
      close.hidden = !closeBox;
      close.addEventListener('click', function() {
        if (!desktop.surfaces[id].enabled) return;
        GravolaWebAudio.allow();
        GravolaWebEvents.push({kind: GravolaWebEvents.kinds.close, surface: id});
      });
      caption.appendChild(close);
      var canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      canvas.setAttribute('aria-hidden', 'true');
      canvas.addEventListener('pointerdown', function(event) { desktop.onPointer(id, GravolaWebEvents.kinds.mouseDown, event); });
      canvas.addEventListener('pointerup', function(event) { desktop.onPointer(id, GravolaWebEvents.kinds.mouseUp, event); });
      canvas.addEventListener('pointermove', function(event) { desktop.onPointer(id, GravolaWebEvents.kinds.mouseMove, event); });
      canvas.addEventListener('contextmenu', function(event) { event.preventDefault(); });
      // A finger's tap goes to the nearest element that takes clicks: without a click listener of its own the
      // canvas is none, and a tap on the menu bar's About lands on the close box beside it.
      canvas.addEventListener('click', function() {});
      frame.appendChild(caption);
      frame.appendChild(canvas);
      desktop.element.appendChild(frame);
      var surface = {frame: frame, caption: caption, title: titleText, canvas: canvas,
                     context: canvas.getContext('2d'), x: x, y: y, owner: owner, enabled: true, scale: 0};
      desktop.surfaces.push(surface);
      surface.insets = desktop.insetsOf(surface);
      var mainGone = desktop.main < 0 || !desktop.surfaces[desktop.main];
      if (owner < 0 && !dialog && mainGone) desktop.main = id;
      surface.centred = id !== desktop.main && desktop.isCentred(surface);
      desktop.place();
      desktop.changed();
      return id;
    },
    // The frame around a canvas in surface pixels, from the page's style: border and padding, and the caption bar.
    insetsOf: function(surface) {
      var frame = getComputedStyle(surface.frame);
      var caption = getComputedStyle(surface.caption);
      var side = function(name) {
        return (parseFloat(frame['border' + name + 'Width']) || 0) + (parseFloat(frame['padding' + name]) || 0);
      };
      var captionHeight = (parseFloat(caption.height) || 0) + (parseFloat(caption.marginTop) || 0) +
                          (parseFloat(caption.marginBottom) || 0);
      return {left: side('Left'), right: side('Right'), top: side('Top') + captionHeight, bottom: side('Bottom')};
    },
    frameSize: function(surface) {
      var insets = surface.insets;
      return {width: surface.canvas.width + insets.left + insets.right,
              height: surface.canvas.height + insets.top + insets.bottom};
    },
    // Whether the program put a window in the middle of the work area it was told (as a dialog it centres), rather
    // than at a place of its own choosing: its frame's middle is the work area's, give or take the rounding and the
    // difference between the layer's caption bar and the page's.
    isCentred: function(surface) {
      var area = GravolaWebDesktop.reportedArea;
      if (!area) return false;
      var insets = surface.insets;
      var across = surface.x + surface.canvas.width / 2 - area.width / 2;
      var down = surface.y + surface.canvas.height / 2 - (insets.top - insets.bottom) / 2 - area.height / 2;
      return Math.abs(across) <= 2 && Math.abs(down) <= 2;
    },
    // The whole device pixels of the page's desktop (its edges may fall inside one), how far its corner falls
    // before the first of them, and the device pixels at its top that only the main window may take: its padding,
    // where the page's own controls stand (page.js).
    areaOf: function() {
      var ratio = window.devicePixelRatio || 1;
      var element = GravolaWebDesktop.element;
      var rect = element.getBoundingClientRect();
      var first = function(edge) { return Math.ceil(edge * ratio - 1e-6); };
      var last = function(edge) { return Math.floor(edge * ratio + 1e-6); };
      var padding = parseFloat(getComputedStyle(element).paddingTop) || 0;
      return {ratio: ratio, width: last(rect.right) - first(rect.left), height: last(rect.bottom) - first(rect.top),
              offX: rect.left * ratio - first(rect.left), offY: rect.top * ratio - first(rect.top),
              mainOnly: Math.min(last(rect.bottom) - first(rect.top), Math.ceil(padding * ratio - 1e-6))};
    },
    // [departure web-whole-number-scale] Device pixels per surface pixel at which a frame fits the area: the largest
    // whole number up to most, so that each pixel is a square of device pixels; place() chooses it again whenever
    // the page's size, zoom or pixel ratio changes, where a desktop keeps a window at one screen pixel a pixel.
    fitScale: function(size, area, most) {
      var fit = Math.min(area.width / size.width, area.height / size.height);
      var whole = Math.floor(fit + 1e-9);
      if (whole >= 1) return Math.min(most, whole);
      // [departure web-fractional-scale] Where even one device pixel a pixel is too large (a small phone lying
      // down), the window takes the fraction that fits, still drawn pixel by pixel with no smoothing, so that some
      // rows and columns of it are left out.
      return Math.min(most, fit);
    },
    // [departure web-window-place] Places every window: the main window in the middle of the page at the largest
    // scale at which it fits, wherever the program put it; the windows the program centred in the middle, the
    // others where they stand to the main window. A window too large for the page at that scale takes the largest
    // at which it fits, about the same middle, and every window is kept wholly on the page, on whole device
    // pixels; every window but the main one stands below the room the page keeps at its top for its controls.
    place: function() {
      var desktop = GravolaWebDesktop;
      var main = desktop.surfaces[desktop.main];
      if (!main) return;
      var area = desktop.areaOf();
      if (area.width <= 0 || area.height <= 0) return;
      var mainSize = desktop.frameSize(main);
      var scale = desktop.scale = desktop.fitScale(mainSize, area, Infinity);
      var originX = (area.width - mainSize.width * scale) / 2 - (main.x - main.insets.left) * scale;
      var originY = (area.height - mainSize.height * scale) / 2 - (main.y - main.insets.top) * scale;
      var below = {width: area.width, height: area.height - area.mainOnly};
      desktop.surfaces.forEach(function(surface) {
        if (!surface) return;
        var size = desktop.frameSize(surface);
        var own = surface === main ? scale : desktop.fitScale(size, below, scale);
        var width = size.width * own;
        var height = size.height * own;
        var highest = surface === main ? 0 : area.mainOnly;
        var left = (area.width - width) / 2;
        var top = highest + (area.height - highest - height) / 2;
        if (!surface.centred && surface !== main) {
          left = originX + (surface.x - surface.insets.left + size.width / 2) * scale - width / 2;
          top = originY + (surface.y - surface.insets.top + size.height / 2) * scale - height / 2;
        }
        // Rounded first, then kept on the page, so that no rounding takes a fraction of a device pixel past an edge.
        left = Math.max(0, Math.min(Math.round(left), Math.floor(area.width - width + 1e-6)));
        top = Math.max(highest, Math.min(Math.round(top), Math.floor(area.height - height + 1e-6)));
        surface.scale = own;
        surface.frame.style.left = (left - area.offX) / area.ratio + 'px';
        surface.frame.style.top = (top - area.offY) / area.ratio + 'px';
        surface.frame.style.transform = 'scale(' + own / area.ratio + ')';
      });
    },
    // The visible desktop in surface pixels at the main window's scale: the screen the layer's windows stand on.
    workArea: function() {
      var desktop = GravolaWebDesktop;
      desktop.place();
      var area = desktop.areaOf();
      var scale = desktop.scale > 0 ? desktop.scale : 1;
      desktop.reportedArea = {width: Math.floor(area.width / scale + 1e-9), height: Math.floor(area.height / scale + 1e-9)};
      return desktop.reportedArea;
    },
    activate: function(id) {
      var desktop = GravolaWebDesktop;
      desktop.active = id;
      desktop.surfaces.forEach(function(surface, index) {
        if (surface) surface.frame.classList.toggle('active', index === id);
      });
      desktop.raise(id);
      desktop.focusSoon();
    },
    // The browser's focus follows the active window where it stood on the page's body or on another window, so
    // that a screen reader reads a window as it comes in front and leaves the keys of an application to it. The
    // page's text field and the page's own controls keep the focus they have.
    // Once the program waits: a focus moved lays the page out at once, which in the middle of the program's start
    // would come before its first picture, and where the program activates several windows in a row only the last
    // matters.
    focusPending: false,
    focusSoon: function() {
      var desktop = GravolaWebDesktop;
      if (desktop.focusPending) return;
      desktop.focusPending = true;
      GravolaWebEvents.atNextWait(function() {
        desktop.focusPending = false;
        desktop.focusActive();
      });
    },
    focusActive: function() {
      var desktop = GravolaWebDesktop;
      var surface = desktop.surfaces[desktop.active];
      var focused = document.activeElement;
      var onWindow = !focused || focused === document.body || focused.classList.contains('window');
      if (surface && !surface.frame.hidden && onWindow && focused !== surface.frame) {
        surface.frame.focus({preventScroll: true});
      }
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

  gravola_web_start__deps: ['$GravolaWebDesktop', '$GravolaWebTesting', '$GravolaWebTouch'],
  gravola_web_start: function() {
    GravolaWebTesting.init();
    if (!GravolaWebDesktop.start()) return 0;
    GravolaWebTouch.start();
    return 1;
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
    desktop.changed();
  },

  gravola_web_show_surface__deps: ['$GravolaWebDesktop', '$GravolaWebTyping'],
  gravola_web_show_surface: function(id, shown) {
    GravolaWebDesktop.surfaces[id].frame.hidden = !shown;
    if (shown) GravolaWebTyping.shown(id);
    if (shown && GravolaWebDesktop.active === id) GravolaWebDesktop.focusSoon();
    GravolaWebDesktop.changed();
  },

  gravola_web_activate_surface__deps: ['$GravolaWebDesktop'],
  gravola_web_activate_surface: function(id) {
    if (!GravolaWebDesktop.surfaces[id].frame.hidden) GravolaWebDesktop.activate(id);
    GravolaWebDesktop.changed();
  },

  gravola_web_enable_surface__deps: ['$GravolaWebDesktop'],
  gravola_web_enable_surface: function(id, enabled) {
    var desktop = GravolaWebDesktop;
    var surface = desktop.surfaces[id];
    surface.enabled = !!enabled;
    surface.frame.classList.toggle('disabled', !enabled);
    // The dialogs it owns are modal while it waits for them.
    desktop.surfaces.forEach(function(owned) {
      if (!owned || owned.owner !== id || owned.frame.getAttribute('role') !== 'dialog') return;
      if (enabled) owned.frame.removeAttribute('aria-modal');
      else owned.frame.setAttribute('aria-modal', 'true');
    });
    desktop.changed();
  },

  gravola_web_set_title__deps: ['$GravolaWebDesktop'],
  gravola_web_set_title: function(id, title) {
    GravolaWebDesktop.surfaces[id].title.textContent = UTF8ToString(title);
    if (id === 0) document.title = UTF8ToString(title);
    GravolaWebDesktop.changed();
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
    desktop.changed();
  },

  gravola_web_work_area__deps: ['$GravolaWebDesktop'],
  gravola_web_work_area: function(width, height) {
    var area = GravolaWebDesktop.workArea();
    HEAP32[width >> 2] = area.width;
    HEAP32[height >> 2] = area.height;
  },

  // [departure web-message-box] The browser's own alert stands in for the layer's message box, in the browser's
  // look, with its one OK button.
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

  gravola_web_ended__deps: ['$GravolaWebDesktop', '$GravolaWebEvents', '$GravolaWebTouch'],
  gravola_web_ended: function(exitCode) {
    GravolaWebEvents.end();
    GravolaWebTouch.end();
    GravolaWebDesktop.element.hidden = true;
    document.body.dataset.state = 'ended';
    var ended = document.getElementById('ended');
    if (ended) ended.hidden = false;
  },
};
mergeInto(LibraryManager.library, GravolaWebDesktopLibrary);
