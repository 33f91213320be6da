// The browser backend's typing: while a text box of the program has the keyboard, a text field of the page stands
// unseen over it with the browser's focus, so that a phone's keyboard opens and an input method's text and the
// browser's pastes reach the box, as characters and through the clipboard, as on a desktop.
var GravolaWebTypingLibrary = {
  $GravolaWebTyping__deps: ['$GravolaWebEvents', '$GravolaWebAudio'],
  $GravolaWebTyping: {
    field: null,      // the page's text field, made the first time a box has the keyboard
    surface: -1,      // the surface whose box has the keyboard, or -1 when none has
    window: null,     // that surface's frame and canvas, and what its pointer events do
    box: null,        // where the box lies, in the surface's pixels
    composing: false, // an input method is composing in the field: its text comes once it is done
    clipboard: '',    // the clipboard's text as far as the page knows: the last paste, or the program's own copy
    heldPaste: null,  // a paste key's press, kept until the browser's paste event has given its text
    make: function() {
      var typing = GravolaWebTyping;
      var field = document.createElement('input');
      field.type = 'text';
      field.className = 'typing';
      // The field stays empty: nothing the browser would correct, complete or capitalise.
      field.autocomplete = 'off';
      field.spellcheck = false;
      field.setAttribute('autocapitalize', 'off');
      field.setAttribute('autocorrect', 'off');
      field.setAttribute('enterkeyhint', 'done');
      field.addEventListener('compositionstart', function() { typing.composing = true; });
      field.addEventListener('compositionend', function() {
        typing.composing = false;
        typing.takeText();
      });
      field.addEventListener('input', function(event) {
        if (!typing.composing && !event.isComposing) typing.takeText();
      });
      field.addEventListener('beforeinput', typing.onBeforeInput);
      document.addEventListener('paste', typing.onPaste);
      // Clicks and drags on the field are the box's, and a tap on it opens a phone's keyboard again.
      [['pointerdown', GravolaWebEvents.kinds.mouseDown], ['pointerup', GravolaWebEvents.kinds.mouseUp],
       ['pointermove', GravolaWebEvents.kinds.mouseMove]].forEach(function(pair) {
        field.addEventListener(pair[0], function(event) {
          if (typing.window) typing.window.onPointer(pair[1], event);
          if (pair[1] === GravolaWebEvents.kinds.mouseDown) field.focus({preventScroll: true});
        });
      });
      typing.field = field;
    },
    start: function(surface, window, x, y, width, height) {
      var typing = GravolaWebTyping;
      if (!typing.field) typing.make();
      typing.surface = surface;
      typing.window = window;
      typing.box = {x: x, y: y, width: width, height: height};
      typing.heldPaste = null;
      typing.field.value = '';
      typing.field.setAttribute('aria-label', window.title.textContent);
      window.frame.appendChild(typing.field);
      typing.place();
      typing.focus();
    },
    stop: function() {
      var typing = GravolaWebTyping;
      // The focus the field had goes back to its window, for a screen reader to stay there.
      var frame = typing.field && document.activeElement === typing.field ? typing.window.frame : null;
      typing.surface = -1;
      typing.window = null;
      typing.heldPaste = null;
      typing.composing = false;
      if (typing.field) typing.field.remove();
      if (frame && frame.isConnected) frame.focus({preventScroll: true});
    },
    // Over the box, at whatever size the canvas is shown.
    place: function() {
      var typing = GravolaWebTyping;
      if (typing.surface < 0) return;
      var canvas = typing.window.canvas;
      var ratio = canvas.clientWidth / canvas.width;
      var style = typing.field.style;
      style.left = (canvas.offsetLeft + typing.box.x * ratio) + 'px';
      style.top = (canvas.offsetTop + typing.box.y * ratio) + 'px';
      style.width = (typing.box.width * ratio) + 'px';
      style.height = (typing.box.height * ratio) + 'px';
    },
    // A hidden window's field has no size and cannot take the focus: it takes both when its window is shown.
    focus: function() {
      var typing = GravolaWebTyping;
      if (typing.surface >= 0 && !typing.window.frame.hidden) typing.field.focus({preventScroll: true});
    },
    shown: function(surface) {
      if (surface !== GravolaWebTyping.surface) return;
      GravolaWebTyping.place();
      GravolaWebTyping.focus();
    },
    // What the field took, handed to the box a character each; the field is emptied for the next.
    takeText: function() {
      var typing = GravolaWebTyping;
      var text = typing.field.value;
      typing.field.value = '';
      if (typing.surface < 0 || !text) return;
      GravolaWebAudio.allow();
      Array.from(text).forEach(function(character) {
        if (character < ' ') return;
        GravolaWebEvents.push({kind: GravolaWebEvents.kinds.character, surface: typing.surface, key: character});
      });
    },
    // A phone's Backspace may come as the field's deletion alone, without a key the page can map.
    onBeforeInput: function(event) {
      var typing = GravolaWebTyping;
      if (typing.composing || event.inputType !== 'deleteContentBackward') return;
      event.preventDefault();
      var kinds = GravolaWebEvents.kinds;
      [kinds.keyDown, kinds.keyUp].forEach(function(kind) {
        GravolaWebEvents.push({kind: kind, surface: typing.surface, code: 'Backspace', key: 'Backspace'});
      });
    },
    isPasteKey: function(event) {
      var letterV = event.key === 'v' || event.key === 'V';
      return (letterV && event.ctrlKey && !event.altKey) || (event.code === 'Insert' && event.shiftKey && !event.ctrlKey);
    },
    // True for a key the field takes instead of the program while a box has the keyboard: an input method's (its
    // text comes by the field), and a paste key's press, which waits for the browser's paste event.
    takesKey: function(event, key) {
      var typing = GravolaWebTyping;
      if (typing.surface < 0) return false;
      if (event.isComposing || event.keyCode === 229 || event.key === 'Process') return true;
      var kinds = GravolaWebEvents.kinds;
      if (key.kind === kinds.keyDown && typing.isPasteKey(event)) {
        typing.heldPaste = key;
        return true;
      }
      // No paste came of the press (the browser gave none): the box gets it all the same, and pastes nothing new.
      if (key.kind === kinds.keyUp && typing.heldPaste && typing.heldPaste.code === key.code) typing.releasePaste();
      return false;
    },
    releasePaste: function() {
      var held = GravolaWebTyping.heldPaste;
      GravolaWebTyping.heldPaste = null;
      if (held) GravolaWebEvents.push(held);
    },
    // [departure web-clipboard-read] The browser's paste (Ctrl+V, Shift+Insert, its menu or a phone's) is the only
    // time a page may read the clipboard: the clipboard is the text of the last paste, or of the program's own copy.
    onPaste: function(event) {
      var typing = GravolaWebTyping;
      if (typing.surface < 0) return;
      event.preventDefault();
      typing.clipboard = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
      GravolaWebAudio.allow();
      if (typing.heldPaste) return typing.releasePaste();
      // A paste without a key is the box's own paste command, the character Ctrl+V types.
      GravolaWebEvents.push({kind: GravolaWebEvents.kinds.character, surface: typing.surface, key: '\x16'});
    },
  },

  gravola_web_start_text_input__deps: ['$GravolaWebTyping', '$GravolaWebDesktop'],
  gravola_web_start_text_input: function(surface, x, y, width, height) {
    var desktop = GravolaWebDesktop;
    var shown = desktop.surfaces[surface];
    GravolaWebTyping.start(surface, {
      frame: shown.frame, canvas: shown.canvas, title: shown.title,
      onPointer: function(kind, event) { desktop.onPointer(surface, kind, event); },
    }, x, y, width, height);
  },

  gravola_web_stop_text_input__deps: ['$GravolaWebTyping'],
  gravola_web_stop_text_input: function() {
    GravolaWebTyping.stop();
  },

  gravola_web_clipboard_text__deps: ['$GravolaWebTyping'],
  gravola_web_clipboard_text: function(buffer, size) {
    var text = GravolaWebTyping.clipboard;
    var length = lengthBytesUTF8(text);
    if (buffer && size > length) stringToUTF8(text, buffer, size);
    return length;
  },
};
mergeInto(LibraryManager.library, GravolaWebTypingLibrary);
