// The touch pad: Left, Right, Turn and Drop buttons outside the game's windows on a touch screen, each press given
// to the program as the arrow key a keyboard player would press, Left and Right repeating while held.
var GravolaWebTouchLibrary = {
  $GravolaWebTouch__deps: ['$GravolaWebEvents', '$GravolaWebAudio', '$GravolaWebDesktop'],
  $GravolaWebTouch: {
    pad: null,
    // Windows' default keyboard repeat (delay setting 1, speed 31): the first repeat after half a second, then
    // about thirty a second.
    repeatDelay: 500,
    repeatInterval: 33,
    // Grouped for two thumbs: the shifts under the left one, turn and drop under the right.
    groups: [
      {side: 'left', buttons: [{name: 'Left', code: 'ArrowLeft', repeats: true},
                               {name: 'Right', code: 'ArrowRight', repeats: true}]},
      {side: 'right', buttons: [{name: 'Turn', code: 'ArrowUp', repeats: false},
                                {name: 'Drop', code: 'ArrowDown', repeats: false}]},
    ],
    held: [],  // the buttons a finger holds
    ended: false,  // the program has ended: no pad any more
    start: function() {
      var touch = GravolaWebTouch;
      var pad = touch.pad = document.createElement('div');
      pad.id = 'pad';
      pad.hidden = true;
      touch.groups.forEach(function(group) {
        var row = document.createElement('div');
        row.className = 'pad-group ' + group.side;
        group.buttons.forEach(function(entry) { row.appendChild(touch.makeButton(entry)); });
        pad.appendChild(row);
      });
      pad.addEventListener('contextmenu', function(event) { event.preventDefault(); });
      document.body.appendChild(pad);
      document.addEventListener('pointerdown', function(event) {
        if (event.pointerType === 'touch') touch.show(true);
      }, true);
      document.addEventListener('keydown', function(event) {
        if (touch.fromRealKeyboard(event)) touch.show(false);
      }, true);
      // A page put away with a finger still on a button never hears that finger lift: let go of every button, so
      // that no repeat goes on behind the page's back.
      window.addEventListener('blur', touch.releaseAll);
      document.addEventListener('visibilitychange', function() {
        if (document.visibilityState === 'hidden') touch.releaseAll();
      });
      if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) touch.show(true);
    },
    releaseAll: function() {
      GravolaWebTouch.held.slice().forEach(GravolaWebTouch.release);
    },
    // A phone's own keyboard, typing into a text field or composing, is not a keyboard to play with.
    fromRealKeyboard: function(event) {
      var target = event.target;
      var typing = target && (target.tagName === 'INPUT' || target.tagName === 'TEXTAREA' || target.isContentEditable);
      return event.isTrusted && !typing && !event.isComposing && event.key !== 'Unidentified' && event.keyCode !== 229;
    },
    makeButton: function(entry) {
      var touch = GravolaWebTouch;
      var button = document.createElement('button');
      button.className = 'pad-button';
      button.textContent = entry.name;
      button.tabIndex = -1;  // the keyboard's focus stays where the program has it
      var hold = {entry: entry, button: button, pointer: null, timer: 0};
      button.addEventListener('pointerdown', function(event) {
        // No focus moves, no mouse events follow, nothing is selected.
        event.preventDefault();
        if (hold.pointer !== null) return;
        if (button.setPointerCapture) button.setPointerCapture(event.pointerId);
        touch.press(hold, event.pointerId);
      });
      var release = function(event) {
        if (event.pointerId === hold.pointer) touch.release(hold);
      };
      ['pointerup', 'pointercancel', 'lostpointercapture'].forEach(function(type) {
        button.addEventListener(type, release);
      });
      return button;
    },
    key: function(kind, code, repeat) {
      GravolaWebEvents.push({kind: kind, surface: GravolaWebDesktop.active, code: code, key: code, repeat: repeat});
    },
    press: function(hold, pointer) {
      var touch = GravolaWebTouch;
      GravolaWebAudio.allow();
      hold.pointer = pointer;
      hold.button.classList.add('held');
      touch.held.push(hold);
      touch.key(GravolaWebEvents.kinds.keyDown, hold.entry.code, false);
      if (!hold.entry.repeats) return;
      var repeat = function() {
        touch.key(GravolaWebEvents.kinds.keyDown, hold.entry.code, true);
        hold.timer = setTimeout(repeat, touch.repeatInterval);
      };
      hold.timer = setTimeout(repeat, touch.repeatDelay);
    },
    release: function(hold) {
      var touch = GravolaWebTouch;
      if (hold.pointer === null) return;
      clearTimeout(hold.timer);
      hold.pointer = null;
      hold.button.classList.remove('held');
      touch.held = touch.held.filter(function(other) { return other !== hold; });
      touch.key(GravolaWebEvents.kinds.keyUp, hold.entry.code, false);
    },
    // Shows or hides the pad; the desktop gives or takes back the room it needs.
    show: function(shown) {
      var touch = GravolaWebTouch;
      if (!touch.pad || touch.pad.hidden === !shown || (shown && touch.ended)) return;
      if (!shown) touch.releaseAll();
      touch.pad.hidden = !shown;
      document.body.classList.toggle('touch', shown);
      GravolaWebDesktop.place();
    },
    end: function() {
      GravolaWebTouch.show(false);
      GravolaWebTouch.ended = true;
    },
  },
};
mergeInto(LibraryManager.library, GravolaWebTouchLibrary);
