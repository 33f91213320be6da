// Gamepads in the page: while the page is shown and has the keyboard, it listens for pads, and while one is
// connected each animation frame reads the Gamepad API and queues every pad whose state changed, for the backend to
// turn into the keys a keyboard player would press (web_gamepad.cpp).
var GravolaWebGamepadLibrary = {
  $GravolaWebGamepad__deps: ['$GravolaWebEvents', '$GravolaWebTouch'],
  $GravolaWebGamepad: {
    eventKind: -1,  // the WebRawEvent kind the backend takes pads' states as, told by it at the start
    polling: false,
    listening: false,
    away: false,  // the page has lost the keyboard or is hidden: it neither reads pads nor listens for them
    queued: {},  // by pad index: the state last queued, 'buttons x y'
    told: {},  // by pad id: the pads of another mapping the player was told are not supported
    // The standard mapping's buttons are bits 0 to 16 of a state; a button half pressed counts as pressed.
    buttonCount: 17,
    pressedAt: 0.5,
    stickRange: 32767,
    start: function(kind) {
      var gamepad = GravolaWebGamepad;
      gamepad.eventKind = kind;
      if (!navigator.getGamepads) return;
      // A browser samples the pads for as long as a page listens for them, pad or no pad: the page listens only
      // while it is shown and has the keyboard, as a player on a pad has it. Put away with a button held, it lets
      // go of it, so that no repeat goes on behind its back; coming back, it reads the pads anew, so that those
      // plugged in meanwhile or still held are found again.
      var focused = document.hasFocus();
      var follow = function(starting) {
        gamepad.setAway(!focused || document.visibilityState === 'hidden', starting === true);
      };
      window.addEventListener('blur', function() {
        focused = false;
        follow();
      });
      window.addEventListener('focus', function() {
        focused = true;
        follow();
      });
      document.addEventListener('visibilitychange', follow);
      follow(true);
    },
    // At the start no pad is known yet: the browser shows one only once a button on it is pressed, and tells of
    // it then. Coming back, the pads it showed before tell of nothing: they are looked for once.
    setAway: function(away, starting) {
      var gamepad = GravolaWebGamepad;
      gamepad.away = away;
      if (away) gamepad.releaseAll();
      if (away === !gamepad.listening) return;
      gamepad.listening = !away;
      var listen = away ? window.removeEventListener : window.addEventListener;
      listen.call(window, 'gamepadconnected', gamepad.poll);
      listen.call(window, 'gamepaddisconnected', gamepad.poll);
      if (!away && !starting) gamepad.poll();
    },
    releaseAll: function() {
      var gamepad = GravolaWebGamepad;
      Object.keys(gamepad.queued).forEach(function(index) { gamepad.queue(Number(index), {button: -1, x: 0, y: 0}); });
      gamepad.queued = {};
    },
    poll: function() {
      var gamepad = GravolaWebGamepad;
      if (gamepad.polling) return;
      gamepad.polling = true;
      requestAnimationFrame(gamepad.frame);
    },
    // The pads of the standard mapping: how a pad's buttons are numbered is known only for those. Of another pad
    // the player is told once, in the page's notice line, rather than left pressing buttons that do nothing.
    standardPads: function() {
      var gamepad = GravolaWebGamepad;
      var pads = Array.prototype.filter.call(navigator.getGamepads ? navigator.getGamepads() : [], function(pad) {
        return pad && pad.connected;
      });
      pads.forEach(function(pad) {
        if (pad.mapping === 'standard' || gamepad.told[pad.id]) return;
        gamepad.told[pad.id] = true;
        if (Module.tellPlayer) {
          Module.tellPlayer('The gamepad "' + pad.id + '" is not supported: the browser does not map its buttons ' +
                            'in the standard layout, so play with the keyboard or another pad.');
        }
      });
      return pads.filter(function(pad) { return pad.mapping === 'standard'; });
    },
    stateOf: function(pad) {
      var gamepad = GravolaWebGamepad;
      var buttons = 0;
      for (var index = 0; index < gamepad.buttonCount && index < pad.buttons.length; ++index) {
        var button = pad.buttons[index];
        if (button.pressed || button.value >= gamepad.pressedAt) buttons |= 1 << index;
      }
      var axis = function(index) {
        var value = pad.axes.length > index ? pad.axes[index] : 0;
        return Math.round(Math.max(-1, Math.min(1, value)) * gamepad.stickRange);
      };
      return {button: buttons, x: axis(0), y: axis(1)};
    },
    queue: function(index, state) {
      GravolaWebEvents.push({kind: GravolaWebGamepad.eventKind, surface: index, button: state.button, x: state.x,
                             y: state.y});
    },
    frame: function() {
      var gamepad = GravolaWebGamepad;
      if (GravolaWebEvents.ended || gamepad.away) {
        gamepad.polling = false;
        return;
      }
      var seen = {};
      gamepad.standardPads().forEach(function(pad) {
        seen[pad.index] = true;
        var state = gamepad.stateOf(pad);
        var key = state.button + ' ' + state.x + ' ' + state.y;
        if (gamepad.queued[pad.index] === key) return;
        gamepad.queued[pad.index] = key;
        // A player on a pad needs no touch pad over the game.
        GravolaWebTouch.show(false);
        gamepad.queue(pad.index, state);
      });
      Object.keys(gamepad.queued).forEach(function(index) {
        if (seen[index]) return;
        delete gamepad.queued[index];
        gamepad.queue(Number(index), {button: -1, x: 0, y: 0});
      });
      // Nothing is read, and nothing wakes, once the last pad is gone.
      gamepad.polling = Object.keys(seen).length > 0;
      if (gamepad.polling) requestAnimationFrame(gamepad.frame);
    },
  },

  gravola_web_gamepad_start__deps: ['$GravolaWebGamepad'],
  gravola_web_gamepad_start: function(kind) {
    GravolaWebGamepad.start(kind);
  },

  gravola_web_main_window_waiting__deps: ['$GravolaWebDesktop'],
  gravola_web_main_window_waiting: function() {
    var desktop = GravolaWebDesktop;
    var main = desktop.main >= 0 ? desktop.surfaces[desktop.main] : null;
    return main && !main.enabled ? 1 : 0;
  },
};
mergeInto(LibraryManager.library, GravolaWebGamepadLibrary);
