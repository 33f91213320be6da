// Gamepads in the page: while one is connected, each animation frame reads the Gamepad API and queues every pad
// whose state changed, for the backend to turn into the keys a keyboard player would press (web_gamepad.cpp).
var GravolaWebGamepadLibrary = {
  $GravolaWebGamepad__deps: ['$GravolaWebEvents', '$GravolaWebTouch'],
  $GravolaWebGamepad: {
    eventKind: -1,  // the WebRawEvent kind the backend takes pads' states as, told by it at the start
    polling: false,
    away: false,  // the page has lost the keyboard or is hidden: its pads press nothing
    queued: {},  // by pad index: the state last queued, 'buttons x y'
    // The standard mapping's buttons are bits 0 to 16 of a state; a button half pressed counts as pressed.
    buttonCount: 17,
    pressedAt: 0.5,
    stickRange: 32767,
    start: function(kind) {
      var gamepad = GravolaWebGamepad;
      gamepad.eventKind = kind;
      if (!navigator.getGamepads) return;
      // The browser tells of a pad once a button on it is pressed; from then on it is read until it is gone.
      window.addEventListener('gamepadconnected', gamepad.poll);
      window.addEventListener('gamepaddisconnected', gamepad.poll);
      // A page put away with a button held lets go of it, so that no repeat goes on behind its back; what is still
      // held is pressed again when the page comes back, as the pad is read anew.
      var setAway = function(away) {
        gamepad.away = away;
        if (away) gamepad.releaseAll();
      };
      window.addEventListener('blur', function() { setAway(true); });
      window.addEventListener('focus', function() { setAway(false); });
      document.addEventListener('visibilitychange', function() { setAway(document.visibilityState === 'hidden'); });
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
    // The pads of the standard mapping: how a pad's buttons are numbered is known only for those.
    standardPads: function() {
      var pads = navigator.getGamepads ? navigator.getGamepads() : [];
      return Array.prototype.filter.call(pads, function(pad) {
        return pad && pad.connected && pad.mapping === 'standard';
      });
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
      if (GravolaWebEvents.ended) {
        gamepad.polling = false;
        return;
      }
      var seen = {};
      gamepad.standardPads().forEach(function(pad) {
        seen[pad.index] = true;
        if (gamepad.away) return;
        var state = gamepad.stateOf(pad);
        var key = state.button + ' ' + state.x + ' ' + state.y;
        if (gamepad.queued[pad.index] === key) return;
        gamepad.queued[pad.index] = key;
        // A player on a pad needs no touch pad over the game.
        GravolaWebTouch.show(false);
        gamepad.queue(pad.index, state);
      });
      Object.keys(gamepad.queued).forEach(function(index) {
        if (seen[index] && !gamepad.away) return;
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
