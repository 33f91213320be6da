// The browser backend's clock and input queue: every key, click and timer reaches the program through this queue,
// and the program's wait (an Asyncify import) sleeps until an event or its deadline comes.
var GravolaWebEventsLibrary = {
  $GravolaWebEvents: {
    // The kinds of event the page queues and the fields of the raw event it writes, by name: the program tells
    // each kind's number and each field's offset and size (web_backend.cpp) before the page listens for input,
    // and stops when its names and the page's differ (namesDisagreeing).
    kinds: {},
    fields: {},
    kindNames: ['keyDown', 'keyUp', 'mouseDown', 'mouseUp', 'mouseMove', 'close', 'focusGained', 'focusLost',
                'character'],
    // A queued event as the raw event's fields: the numbers go as ints, the strings as UTF-8 cut to their size.
    fieldsOf: function(event) {
      return {kind: event.kind | 0, surface: event.surface | 0, x: event.x | 0, y: event.y | 0,
              button: event.button | 0, repeat: event.repeat ? 1 : 0, numLock: event.numLock ? 1 : 0,
              control: event.control ? 1 : 0, alt: event.alt ? 1 : 0, altGraph: event.altGraph ? 1 : 0,
              code: event.code || '', key: event.key || ''};
    },
    // What differs between the names the program told and the page's own, each said as a sentence.
    namesDisagreeing: function() {
      var events = GravolaWebEvents;
      var problems = [];
      var compare = function(what, told, used) {
        used.forEach(function(name) {
          if (told[name] === undefined) problems.push('the program names no ' + what + ' ' + name);
        });
        Object.keys(told).forEach(function(name) {
          if (used.indexOf(name) < 0) problems.push('the page knows no ' + what + ' ' + name);
        });
      };
      compare('event kind', events.kinds, events.kindNames);
      var written = events.fieldsOf({});
      compare('event field', events.fields, Object.keys(written));
      Object.keys(events.fields).forEach(function(name) {
        var field = events.fields[name];
        if (typeof written[name] === 'number' && (field.size !== 4 || field.offset % 4 !== 0)) {
          problems.push('the event field ' + name + ' is no int the page can write');
        }
      });
      return problems;
    },
    queue: [],
    waiter: null,
    timer: 0,
    origin: 0,
    // The tests' virtual clock: it stands still until a test moves it on (see web_testing.js).
    virtual: false,
    virtualNow: 0,
    virtualTarget: 0,
    idleWaiters: [],
    init: function(virtualClock) {
      GravolaWebEvents.origin = performance.now();
      GravolaWebEvents.virtual = virtualClock;
    },
    now: function() {
      if (GravolaWebEvents.virtual) return GravolaWebEvents.virtualNow;
      return Math.floor((performance.now() - GravolaWebEvents.origin) * 1000);
    },
    // Every key and character the program gets passes here, from the keyboard, the page's text field or its
    // touch pad alike; none while the page does not have the keyboard, as a window without it gets none.
    push: function(event) {
      var events = GravolaWebEvents;
      if (typeof event.kind !== 'number') throw new Error('gravola: an event of a kind the program did not name');
      if (!events.keyboard && events.isTyping(event.kind)) return;
      if (event.kind === events.kinds.keyDown) {
        if (!events.held[event.code]) event.repeat = false;  // a key let go at a focus loss comes down anew
        events.held[event.code] = true;
      } else if (event.kind === events.kinds.keyUp) {
        if (!events.held[event.code]) return;  // the desktop let it go already, as SDL drops such a release
        delete events.held[event.code];
      }
      events.queue.push(event);
      events.wake(1);
    },
    held: {},  // the keys the program was told went down and not yet up, by code
    isTyping: function(kind) {
      var kinds = GravolaWebEvents.kinds;
      return kind === kinds.keyDown || kind === kinds.keyUp || kind === kinds.character;
    },
    keyboard: true,  // whether the page has the keyboard: it starts with it, as a program's new window does
    // The page loses the keyboard to another tab or program, the surface with it as a window on a desktop. Every
    // key held is let go as the native backend does: SDL releases them all, the backend drops those releases (on
    // Windows they go to the window with the focus), and the layer forgets every key it believes held on the
    // focus-lost event; a key's own release, now or after the return, is dropped too. Soft drop, say, stays on
    // until Down goes down and up again in the main window, as in the native program.
    loseKeyboard: function(surface) {
      var events = GravolaWebEvents;
      if (!events.keyboard) return;
      events.held = {};
      if (surface >= 0) events.push({kind: events.kinds.focusLost, surface: surface});
      events.keyboard = false;
    },
    gainKeyboard: function(surface) {
      var events = GravolaWebEvents;
      if (events.keyboard) return;
      events.keyboard = true;
      if (surface >= 0) events.push({kind: events.kinds.focusGained, surface: surface});
    },
    // While the page holds input (the stored record is not yet in the program's folder), what comes waits in the
    // queue, and the program sleeps on through its timers; it is taken once the page lets it through.
    inputHeld: false,
    holdInput: function(held) {
      var events = GravolaWebEvents;
      events.inputHeld = held;
      if (!held && events.waiter && !events.pendingWake) events.wake(events.queue.length ? 1 : 0);
    },
    wake: function(value) {
      var waiter = GravolaWebEvents.waiter;
      if (!waiter) return;
      clearTimeout(GravolaWebEvents.timer);
      GravolaWebEvents.waiter = null;
      waiter(value);
    },
    // Wakes the program later, never from inside the call that put it to sleep.
    pendingWake: false,
    wakeSoon: function(value) {
      GravolaWebEvents.pendingWake = true;
      Promise.resolve().then(function() {
        GravolaWebEvents.pendingWake = false;
        GravolaWebEvents.wake(value);
      });
    },
    // Work the page does once the program first waits, after its first picture: in a task of its own, so that the
    // browser shows the picture first, and before the program may wake (page_pre.js makes the later cues there).
    firstWaitWork: [],
    atFirstWait: function(work) {
      GravolaWebEvents.firstWaitWork.push(work);
    },
    // Work done the next time the program waits, before anything can wake it: what the page does of a change the
    // program made, once the program is done making it.
    nextWaitWork: [],
    atNextWait: function(work) {
      GravolaWebEvents.nextWaitWork.push(work);
    },
    waited: false,  // the program has waited once, so it has started: page_pre.js tells a start that failed
    sleep: function(deadline, wakeUp) {
      var events = GravolaWebEvents;
      events.waited = true;
      if (events.firstWaitWork.length) {
        var work = events.firstWaitWork;
        events.firstWaitWork = [];
        setTimeout(function() {
          work.forEach(function(job) { job(); });
          events.sleep(deadline, wakeUp);
        }, 0);
        return;
      }
      var jobs = events.nextWaitWork;
      events.nextWaitWork = [];
      jobs.forEach(function(job) { job(); });
      events.waiter = wakeUp;
      if (events.queue.length && !events.inputHeld) return events.wakeSoon(1);
      if (events.virtual) return events.sleepVirtual(deadline);
      if (deadline >= 0) {
        var milliseconds = Math.max(0, Math.ceil((deadline - events.now()) / 1000));
        events.timer = setTimeout(function() { events.wake(0); }, milliseconds);
      }
    },
    // On the virtual clock a deadline within the time the test allowed comes at once; past it the program idles.
    sleepVirtual: function(deadline) {
      var events = GravolaWebEvents;
      if (deadline >= 0 && deadline <= events.virtualTarget) {
        events.virtualNow = Math.max(events.virtualNow, deadline);
        return events.wakeSoon(0);
      }
      events.virtualNow = Math.max(events.virtualNow, events.virtualTarget);
      var idle = events.idleWaiters;
      events.idleWaiters = [];
      idle.forEach(function(resolve) { resolve(); });
    },
    ended: false,  // the program has returned from WinMain and waits for nothing any more
    isIdle: function() {
      var events = GravolaWebEvents;
      return events.ended ||
             (events.waiter !== null && events.queue.length === 0 && !events.pendingWake && !events.inputHeld);
    },
    end: function() {
      GravolaWebEvents.ended = true;
      var idle = GravolaWebEvents.idleWaiters;
      GravolaWebEvents.idleWaiters = [];
      idle.forEach(function(resolve) { resolve(); });
    },
    // Resolves once the program waits with nothing queued and nothing due.
    idle: function() {
      return new Promise(function(resolve) {
        if (GravolaWebEvents.isIdle()) resolve();
        else GravolaWebEvents.idleWaiters.push(resolve);
      });
    },
    // Moves the virtual clock on; resolves once the program has done what fell due and waits again.
    advance: function(microseconds) {
      var events = GravolaWebEvents;
      events.virtualTarget = Math.max(events.virtualTarget, events.virtualNow) + microseconds;
      // A wake-up takes the wait again with its deadline, which may now be due.
      if (events.waiter && !events.pendingWake) events.wake(0);
      return events.idle();
    },
    // Moves the virtual clock on while the program sleeps through it, as the browser keeps a hidden tab's timers
    // from firing, then wakes it once; resolves once it waits again.
    jump: function(microseconds) {
      var events = GravolaWebEvents;
      events.virtualNow = Math.max(events.virtualTarget, events.virtualNow) + microseconds;
      events.virtualTarget = events.virtualNow;
      if (events.waiter && !events.pendingWake) events.wake(0);
      return events.idle();
    },
  },

  gravola_web_now__deps: ['$GravolaWebEvents'],
  gravola_web_now: function() {
    return GravolaWebEvents.now();
  },

  gravola_web_wait__deps: ['$GravolaWebEvents', '$Asyncify'],
  gravola_web_wait: function(deadline) {
    return Asyncify.handleSleep(function(wakeUp) { GravolaWebEvents.sleep(deadline, wakeUp); });
  },

  gravola_web_name_event_kind__deps: ['$GravolaWebEvents'],
  gravola_web_name_event_kind: function(name, kind) {
    GravolaWebEvents.kinds[UTF8ToString(name)] = kind;
  },

  gravola_web_name_event_field__deps: ['$GravolaWebEvents'],
  gravola_web_name_event_field: function(name, offset, size) {
    GravolaWebEvents.fields[UTF8ToString(name)] = {offset: offset, size: size};
  },

  gravola_web_check_event_names__deps: ['$GravolaWebEvents'],
  gravola_web_check_event_names: function() {
    var problems = GravolaWebEvents.namesDisagreeing();
    if (problems.length) throw new Error('gravola: the page and the program name the input events differently: ' +
                                         problems.join('; '));
  },

  // Fills a WebRawEvent (web_imports.h) with the next queued event, each field where the program said it lies.
  gravola_web_take_event__deps: ['$GravolaWebEvents'],
  gravola_web_take_event: function(pointer) {
    var events = GravolaWebEvents;
    if (events.inputHeld) return 0;
    var event = events.queue.shift();
    if (!event) return 0;
    var values = events.fieldsOf(event);
    Object.keys(events.fields).forEach(function(name) {
      var field = events.fields[name];
      if (typeof values[name] === 'number') HEAP32[(pointer + field.offset) >> 2] = values[name];
      else stringToUTF8(values[name], pointer + field.offset, field.size);
    });
    return 1;
  },
};
mergeInto(LibraryManager.library, GravolaWebEventsLibrary);
