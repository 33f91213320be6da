// What a screen reader gets beside the backend's frames, which name each window: the texts and controls of each
// window as elements over its picture (a click on one clicks the control, through the program's input queue), the
// main window's score and level as its description, and the game's changes said in one polite live region, never
// each lock or point. All of it is read from the program (gravola_page_describe of screen_reader.cpp) once it waits
// after a window changed, as the record reader is.
(function() {
  var kAnnouncer = 'game-news';
  var scheduled = false;
  var lastDescription = '';
  var lastGame = null;        // the game as last read
  var recordToTell = false;   // a game ended: what became of the record is told once its Name dialog is gone

  function readProgram() {
    var at = _gravola_page_describe();
    var end = HEAPU8.indexOf(0, at);
    return new TextDecoder('windows-1252').decode(HEAPU8.subarray(at, end));
  }

  // The sentences the page says of a change, short and plain.
  function newsOf(before, now, dialogOpen) {
    var said = [];
    if (!before) return said;
    var over = now.state === 'over';
    // A game starts afresh from a finished one, or over one under way: its score falls to 0, or, where it stood at 0
    // already, its piece is back at the top with no point scored, which only a lock (a point) or a new game does.
    var restarted = now.score < before.score || (now.score === before.score && now.pieceRow < before.pieceRow);
    var newGame = !over && (before.state === 'over' || restarted);
    if (newGame) said.push('A new game.');
    else if (before.state === 'running' && now.state === 'paused') said.push('Game paused.');
    else if (before.state === 'paused' && now.state === 'running') said.push('Game resumed.');
    if (!newGame && !over && now.level > before.level) said.push('Level ' + now.level + '.');
    if (before.state !== 'over' && over) {
      said.push('The game has ended with a score of ' + now.score + '.');
      recordToTell = true;
    }
    if (recordToTell && over && !dialogOpen) {
      recordToTell = false;
      var holder = now.holder.replace(/ +$/, '');
      var by = holder ? ' by ' + holder : '';
      if (now.best === now.score) said.push('A new record: ' + now.score + by + '.');
      else if (now.best > now.score) said.push('The record of ' + now.best + by + ' stands.');
      else said.push('The score of ' + now.score + ' could not be kept as the record.');
    }
    return said;
  }

  function say(sentences) {
    var region = document.getElementById(kAnnouncer);
    if (!region || !sentences.length) return;
    var text = sentences.join(' ');
    // The same words again are a change too, so that a reader says them again.
    region.textContent = region.textContent === text ? text + '\u00a0' : text;
  }

  function mainDescription(game) {
    var status = game.state === 'paused' ? ' Paused.' : game.state === 'over' ? ' Game over.' : '';
    return 'Score ' + game.score + '. Level ' + game.level + '.' + status;
  }

  // A click on an exposed control is a click in the middle of the control, as the mouse would give it.
  function clickControl(id, control) {
    var desktop = GravolaWebDesktop;
    var surface = desktop.surfaces[id];
    if (!surface) return;
    var kinds = GravolaWebEvents.kinds;
    var x = Math.floor((control.left + control.right) / 2) - surface.x;
    var y = Math.floor((control.top + control.bottom) / 2) - surface.y;
    if (desktop.active !== id) desktop.clickedActive(id);
    [kinds.mouseDown, kinds.mouseUp].forEach(function(kind) {
      GravolaWebEvents.push({kind: kind, surface: id, x: x, y: y, button: 1});
    });
  }

  function makeElement(id, control) {
    var element;
    if (control.kind === 'button') {
      element = document.createElement('button');
      element.type = 'button';
    } else if (control.kind === 'box') {
      element = document.createElement('input');
      element.type = 'text';
    } else {
      element = document.createElement('p');
    }
    element.tabIndex = -1;  // the program's dialogs have their own Tab
    element.addEventListener('click', function(event) {
      event.preventDefault();
      clickControl(id, element.control);
    });
    return element;
  }

  function updateElement(surface, element, control, title) {
    element.control = control;
    var style = element.style;
    style.left = (control.left - surface.x) + 'px';
    style.top = (control.top - surface.y) + 'px';
    style.width = (control.right - control.left) + 'px';
    style.height = (control.bottom - control.top) + 'px';
    if (control.kind === 'box') {
      // The reader pads a name to its full length: the spaces after it say nothing.
      var text = control.readOnly === 1 ? control.text.replace(/ +$/, '') : control.text;
      element.value = control.password ? '' : text;
      element.readOnly = control.readOnly === 1;
      element.setAttribute('aria-label', control.label || title);
    } else {
      element.textContent = control.text.replace(/\t+/g, ' ');
    }
    if (control.kind === 'button') element.disabled = control.enabled !== 1;
  }

  // The window's exposed elements, made again only when its controls change in kind; the texts follow in place, so
  // that a reader's place in them stays.
  function showWindow(id, surface, programWindow, game) {
    var spoken = surface.spoken;
    if (!spoken) {
      spoken = surface.spoken = document.createElement('div');
      spoken.className = 'spoken';
      surface.frame.appendChild(spoken);
      spoken.elements = [];
      spoken.kinds = '';
    }
    spoken.style.left = surface.canvas.offsetLeft + 'px';
    spoken.style.top = surface.canvas.offsetTop + 'px';
    var kinds = programWindow.controls.map(function(control) { return control.kind; }).join(' ');
    if (kinds !== spoken.kinds) {
      spoken.textContent = '';
      spoken.kinds = kinds;
      spoken.elements = programWindow.controls.map(function(control) {
        return spoken.appendChild(makeElement(id, control));
      });
    }
    var described = [];
    programWindow.controls.forEach(function(control, index) {
      var element = spoken.elements[index];
      updateElement(surface, element, control, programWindow.title);
      if (control.kind === 'text') {
        element.id = 'window-text-' + id + '-' + index;
        described.push(element.id);
      }
    });
    if (id === GravolaWebDesktop.main) {
      if (!spoken.status) {
        spoken.status = document.createElement('p');
        spoken.status.id = 'window-status-' + id;
      }
      spoken.appendChild(spoken.status);
      spoken.status.textContent = mainDescription(game);
      described.push(spoken.status.id);
    }
    if (described.length) surface.frame.setAttribute('aria-describedby', described.join(' '));
    else surface.frame.removeAttribute('aria-describedby');
  }

  function read() {
    scheduled = false;
    if (GravolaWebEvents.ended) return;
    var text = readProgram();
    if (text === lastDescription) return;
    lastDescription = text;
    var described = JSON.parse(text);
    var desktop = GravolaWebDesktop;
    var shown = 0;
    desktop.surfaces.forEach(function(surface, id) {
      if (!surface || surface.frame.hidden) return;
      // The program's window of this frame: of the same title, its client area where the frame's picture starts.
      var programWindow = described.windows.find(function(candidate) {
        return candidate.title === surface.title.textContent && candidate.clientLeft === surface.x;
      });
      if (programWindow) showWindow(id, surface, programWindow, described.game);
      ++shown;
    });
    say(newsOf(lastGame, described.game, shown > 1));
    lastGame = described.game;
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function() {
    GravolaWebDesktop.watchers.push(function() {
      if (scheduled) return;
      scheduled = true;
      setTimeout(read, 0);
    });
  });
})();
