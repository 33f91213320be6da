// The browser backend's sound: each loaded cue an AudioBuffer, one playing at a time, the context suspended once
// none has played for a while so that an idle page costs the machine nothing for sound.
var GravolaWebAudioLibrary = {
  $GravolaWebAudio: {
    context: null,
    sounds: [],
    source: null,
    allowed: false,   // a key or click has let the page play sound
    waiting: -1,      // a cue asked for before the context was made
    tryingStartCue: false,  // the start cue is being asked for as the context is made, whether or not it runs yet
    framesPlayed: 0,  // frames of cues that played to their end, for the tests
    cuesStarted: 0,
    // A cue's end event comes when the graph has rendered it, while its last part is still on its way out: the
    // context rests only after that has drained and no cue has come for a while, so that a cue is never clipped
    // and cues in quick succession are not split by a suspend and a resume.
    restTimer: 0,
    restAfterMilliseconds: 1000,
    rests: 0,  // times the context was suspended for want of sound, for the tests
    // Set by page_pre.js: true when it had the program play the start cue in place of the sound waiting, which the
    // program asked for only because the start cue was not made yet.
    playStartCueInstead: function() { return false; },
    create: function() {
      var audio = GravolaWebAudio;
      var Context = window.AudioContext || window.webkitAudioContext;
      if (audio.context || !Context) return;
      var context = new Context();
      audio.context = context;
      // [departure web-start-cue] A page may sound only once the browser allows it, mostly after the first key or
      // click: the start cue plays at once when it does and is skipped otherwise; every later cue plays. Chromium
      // makes a context it lets sound running, Firefox and WebKitGTK make it suspended and run it a moment after
      // resume(): the start cue waits for the context to run, and is dropped if a key or click came first, as it
      // does where the browser lets the page sound only then.
      var waiting = audio.waiting;
      audio.waiting = -1;
      if (waiting >= 0) {
        audio.tryingStartCue = true;
        if (!audio.playStartCueInstead()) audio.play(waiting);
        audio.tryingStartCue = false;
      } else if (!audio.allowed) {
        context.suspend();
      }
    },
    // The first key or click lets a page play sound.
    allow: function() {
      var audio = GravolaWebAudio;
      if (audio.allowed) return;
      audio.allowed = true;
      if (!audio.context) audio.create();
    },
    bufferOf: function(sound) {
      if (!sound.buffer) {
        sound.buffer = GravolaWebAudio.context.createBuffer(sound.channels.length, sound.frames, sound.rate);
        sound.channels.forEach(function(samples, channel) { sound.buffer.copyToChannel(samples, channel); });
      }
      return sound.buffer;
    },
    play: function(id) {
      var audio = GravolaWebAudio;
      var sound = audio.sounds[id];
      var startAt = audio.stop();
      if (!audio.context) {
        audio.waiting = id;
        return;
      }
      if (!audio.allowed && audio.context.state !== 'running' && !audio.tryingStartCue) return;
      var source = audio.context.createBufferSource();
      source.buffer = audio.bufferOf(sound);
      source.fader = audio.context.createGain();
      source.connect(source.fader);
      source.fader.connect(audio.context.destination);
      source.beforeKeyOrClick = !audio.allowed;
      source.onended = function() {
        if (!source.stopped) audio.framesPlayed += sound.frames;
        if (audio.source !== source) return;
        audio.source = null;
        audio.restSoon();
      };
      clearTimeout(audio.restTimer);
      audio.source = source;
      // A context that rested, or was just made, runs only a moment after resume(): Firefox plays a cue started
      // before that from wherever its clock has got to by then, its beginning lost. The cue starts once the
      // context runs, unless the next cue or a stop cut it meanwhile: then it is never heard, as a cue cut at once
      // would not be.
      audio.context.resume().then(function() {
        var unwanted = source.beforeKeyOrClick && audio.allowed;
        if (source.stopped || unwanted) {
          if (unwanted && audio.source === source) audio.stop();
          return;
        }
        source.started = true;
        ++audio.cuesStarted;
        source.start(Math.max(startAt, audio.context.currentTime));
      }, function() {});
    },
    // [departure web-cut-cue-ramp] A cue cut off by the next, or by a stop, fades out over 4 ms, where Windows stops
    // it dead: stopped dead, a loud cue steps at once to silence, a click. 4 ms steps less from sample to sample
    // than the cues do and delays the next cue by less than a player can tell; below 2 ms the fade is a tick of its
    // own. Returns when the fade is over, for the next cue to start then (0, at once, when nothing played).
    cutRampSeconds: 0.004,
    stop: function() {
      var audio = GravolaWebAudio;
      var source = audio.source;
      if (!source) return 0;
      source.stopped = true;
      audio.source = null;
      if (!source.started) {
        audio.restSoon();
        return 0;
      }
      var now = audio.context.currentTime;
      var end = now + audio.cutRampSeconds;
      source.fader.gain.setValueAtTime(1, now);
      source.fader.gain.linearRampToValueAtTime(0, end);
      source.stop(end);
      audio.restSoon();
      return end;
    },
    restSoon: function() {
      var audio = GravolaWebAudio;
      var context = audio.context;
      var drainSeconds = (context.outputLatency || 0) + (context.baseLatency || 0);
      clearTimeout(audio.restTimer);
      audio.restTimer = setTimeout(function() {
        if (audio.source) return;
        ++audio.rests;
        context.suspend();
      }, drainSeconds * 1000 + audio.restAfterMilliseconds);
    },
  },

  // Takes frames of float samples, interleaved when there are two channels.
  gravola_web_load_sound__deps: ['$GravolaWebAudio'],
  gravola_web_load_sound: function(samples, frames, rate, channels) {
    var interleaved = HEAPF32.subarray(samples >> 2, (samples >> 2) + frames * channels);
    var split = [];
    for (var channel = 0; channel < channels; ++channel) {
      var samplesOfChannel = new Float32Array(frames);
      for (var frame = 0; frame < frames; ++frame) samplesOfChannel[frame] = interleaved[frame * channels + channel];
      split.push(samplesOfChannel);
    }
    var sounds = GravolaWebAudio.sounds;
    var id = sounds.indexOf(null);
    if (id < 0) id = sounds.length;
    sounds[id] = {channels: split, frames: frames, rate: rate, buffer: null};
    return id;
  },

  gravola_web_play_sound__deps: ['$GravolaWebAudio'],
  gravola_web_play_sound: function(id) {
    if (!GravolaWebAudio.sounds[id]) return 0;
    if (!window.AudioContext && !window.webkitAudioContext) return 0;
    GravolaWebAudio.play(id);
    return 1;
  },

  gravola_web_stop_sound__deps: ['$GravolaWebAudio'],
  gravola_web_stop_sound: function() {
    GravolaWebAudio.waiting = -1;
    GravolaWebAudio.stop();
  },

  gravola_web_unload_sound__deps: ['$GravolaWebAudio'],
  gravola_web_unload_sound: function(id) {
    GravolaWebAudio.sounds[id] = null;
  },
};
mergeInto(LibraryManager.library, GravolaWebAudioLibrary);
