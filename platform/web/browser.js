// The browser's side of the web back end: storage, fonts and text drawing, sound, vibration and notices. The C++
// side reaches these through platform/web/BrowserApi.h; everything here runs on the page's one thread.
mergeInto(LibraryManager.library, {
  $BS: {
    saveFolder: '/save',
    storage: {ok: false, syncing: false, again: false, told: false},
    fonts: [],
    textCanvas: null,
    textContext: null,
    audio: {context: null, master: null, limiter: null, buffers: {}, voices: {}, unlocked: false, volume: 1},

    // The last step of the page's sound: each block of the mix goes through the game's own limiter (the same
    // code as on the desktop, in the game's module) before it is heard.
    limitBlock: function(event) {
      var input = event.inputBuffer;
      var output = event.outputBuffer;
      var frames = input.length;
      var left = input.getChannelData(0);
      var right = input.numberOfChannels > 1 ? input.getChannelData(1) : left;
      var at = Module['_breakstack_audio_mix_buffer'](frames) >> 2;
      if (!at) return;
      for (var i = 0; i < frames; ++i) {
        HEAPF32[at + 2 * i] = left[i];
        HEAPF32[at + 2 * i + 1] = right[i];
      }
      Module['_breakstack_audio_limit'](frames);
      // The module's memory may have grown meanwhile; the view is taken again.
      var limited = HEAPF32;
      var outLeft = output.getChannelData(0);
      var outRight = output.numberOfChannels > 1 ? output.getChannelData(1) : null;
      for (var j = 0; j < frames; ++j) {
        outLeft[j] = limited[at + 2 * j];
        if (outRight) outRight[j] = limited[at + 2 * j + 1];
      }
    },

    // One notice for the player at a time, in the page's own banner; each kind of problem is said once.
    notice: function(text) {
      window.breakstackNotices = (window.breakstackNotices || 0) + 1;
      var banner = document.getElementById('notice');
      if (!banner) return;
      banner.textContent = text;
      banner.hidden = false;
      setTimeout(function() { banner.hidden = true; }, 6000);
    },

    storageFailed: function(reason) {
      console.warn('saves: ' + reason);
      BS.storage.ok = false;
      if (BS.storage.told) return;
      BS.storage.told = true;
      BS.notice('Progress cannot be saved in this browser (' + reason + '). The game plays on.');
    },

    sync: function() {
      var s = BS.storage;
      if (!s.ok) return;
      if (s.syncing) {
        s.again = true;
        return;
      }
      s.syncing = true;
      FS.syncfs(false, function(error) {
        s.syncing = false;
        if (error) {
          BS.storageFailed('the browser refused to store the save: ' + (error.message || error));
          return;
        }
        if (s.again) {
          s.again = false;
          BS.sync();
        }
      });
    },

    loadFonts: function(paths) {
      var loads = [];
      paths.forEach(function(path, index) {
        var family = 'breakstack-font-' + index;
        BS.fonts[index] = family;
        try {
          var bytes = FS.readFile(path);
          var face = new FontFace(family, bytes);
          document.fonts.add(face);
          loads.push(face.load().catch(function(error) { console.warn('font ' + path + ': ' + error); }));
        } catch (error) {
          console.warn('font ' + path + ' is not in the page\'s files: ' + error);
        }
      });
      return Promise.all(loads);
    },

    unlockAudio: function() {
      var a = BS.audio;
      if (!a.context || a.unlocked) return;
      a.context.resume().then(function() {
        if (a.unlocked) return;
        a.unlocked = true;
        Module['_breakstack_audio_unlocked']();
      });
    },
  },

  // Mounts the save folder on the browser's IndexedDB, reads it in, loads the font files of `fontPaths` (one per
  // line) and then calls breakstack_begin(storageOk).
  bs_boot__deps: ['$BS', '$FS', '$IDBFS'],
  bs_boot: function(fontPaths) {
    var paths = UTF8ToString(fontPaths).split('\n').filter(function(p) { return p.length > 0; });
    var storageReady = new Promise(function(resolve) {
      try {
        if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('no IndexedDB');
        FS.mkdir(BS.saveFolder);
        FS.mount(IDBFS, {}, BS.saveFolder);
        FS.syncfs(true, function(error) {
          if (error) {
            BS.storageFailed('its storage cannot be read: ' + (error.message || error));
          } else {
            BS.storage.ok = true;
          }
          resolve();
        });
      } catch (error) {
        BS.storageFailed('storage is unavailable: ' + (error.message || error));
        resolve();
      }
    });
    Promise.all([storageReady, BS.loadFonts(paths)]).then(function() {
      Module['_breakstack_begin'](BS.storage.ok ? 1 : 0);
    });
  },

  bs_storage_sync__deps: ['$BS'],
  bs_storage_sync: function() { BS.sync(); },

  bs_storage_pending__deps: ['$BS'],
  bs_storage_pending: function() { return BS.storage.syncing || BS.storage.again ? 1 : 0; },

  bs_notice__deps: ['$BS'],
  bs_notice: function(text) { BS.notice(UTF8ToString(text)); },

  bs_vibrate: function(milliseconds) {
    try {
      if (navigator.vibrate) navigator.vibrate(milliseconds);
    } catch (ignored) {
      // A page that may not vibrate (no motor, a frame without permission) plays on silently.
    }
  },

  bs_page_parameter: function(name, out, capacity) {
    var value = new URLSearchParams(window.location.search).get(UTF8ToString(name));
    if (value === null) return -1;
    stringToUTF8(value, out, capacity);
    return lengthBytesUTF8(value);
  },

  // Draws the text described by `spec` (JSON: size, style, spacing, column, lines of runs with file, colour and
  // text) and reports its picture's size; bs_text_read then copies the pixels.
  bs_text_draw__deps: ['$BS'],
  bs_text_draw: function(spec, size) {
    var s = JSON.parse(UTF8ToString(spec));
    if (!BS.textCanvas) {
      BS.textCanvas = document.createElement('canvas');
      BS.textContext = BS.textCanvas.getContext('2d', {willReadFrequently: true});
    }
    var ctx = BS.textContext;
    var style = (s.style & 2 ? 'italic ' : '') + (s.style & 1 ? 'bold ' : '');
    var fontOf = function(file) {
      var family = BS.fonts[file] || BS.fonts[0] || 'sans-serif';
      return style + s.size + 'px "' + family + '", sans-serif';
    };
    var lines = s.lines.map(function(line) {
      var m = {width: 0, ascent: 0, descent: 0, runs: []};
      ctx.font = fontOf(0);
      var primary = ctx.measureText('Hg');
      m.ascent = primary.fontBoundingBoxAscent;
      m.descent = primary.fontBoundingBoxDescent;
      line.forEach(function(run) {
        ctx.font = fontOf(run.file);
        var metrics = ctx.measureText(run.text);
        m.runs.push({x: m.width, width: metrics.width, run: run, ascent: metrics.fontBoundingBoxAscent});
        m.width += metrics.width;
        m.ascent = Math.max(m.ascent, metrics.fontBoundingBoxAscent);
        m.descent = Math.max(m.descent, metrics.fontBoundingBoxDescent);
      });
      return m;
    });
    var width = 0;
    var height = 0;
    var tops = [];
    lines.forEach(function(m, index) {
      tops.push(height);
      var skip = Math.ceil(m.ascent + m.descent);
      height += index + 1 < lines.length ? Math.round(skip * s.spacing) : skip;
      width = Math.max(width, Math.ceil(m.width));
    });
    if (width <= 0 || height <= 0) {
      HEAP32[size >> 2] = 0;
      HEAP32[(size >> 2) + 1] = 0;
      return;
    }
    BS.textCanvas.width = width;
    BS.textCanvas.height = height;
    ctx.clearRect(0, 0, width, height);
    ctx.textBaseline = 'alphabetic';
    lines.forEach(function(m, index) {
      var x0 = s.column === 0 ? 0 : s.column === 1 ? (width - m.width) / 2 : width - m.width;
      m.runs.forEach(function(r) {
        var c = r.run.color;
        ctx.font = fontOf(r.run.file);
        ctx.fillStyle = 'rgba(' + c[0] + ',' + c[1] + ',' + c[2] + ',' + (c[3] / 255) + ')';
        ctx.fillText(r.run.text, x0 + r.x, tops[index] + m.ascent);
      });
    });
    HEAP32[size >> 2] = width;
    HEAP32[(size >> 2) + 1] = height;
  },

  // The last drawn text's pixels as RGBA rows from the bottom up.
  bs_text_read__deps: ['$BS'],
  bs_text_read: function(out) {
    var w = BS.textCanvas.width;
    var h = BS.textCanvas.height;
    var pixels = BS.textContext.getImageData(0, 0, w, h).data;
    var row = w * 4;
    for (var y = 0; y < h; ++y) {
      HEAPU8.set(pixels.subarray((h - 1 - y) * row, (h - y) * row), out + y * row);
    }
  },

  // Sound: one AudioContext; it starts suspended until the first touch, click or key, as browsers require.
  bs_audio_open__deps: ['$BS'],
  bs_audio_open: function() {
    var a = BS.audio;
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    try {
      a.context = new Context();
    } catch (error) {
      console.warn('sound: ' + error);
      return 0;
    }
    a.master = a.context.createGain();
    a.master.gain.value = a.volume;
    // Voices → master gain (listener volume and headroom) → the game's limiter → the speakers.
    a.limiter = a.context.createScriptProcessor(1024, 2, 2);
    a.limiter.channelCount = 2;
    a.limiter.channelCountMode = 'explicit';
    a.limiter.onaudioprocess = BS.limitBlock;
    a.master.connect(a.limiter);
    a.limiter.connect(a.context.destination);
    if (a.context.state === 'running') {
      a.unlocked = true;
    } else {
      ['touchstart', 'touchend', 'pointerdown', 'mousedown', 'keydown'].forEach(function(kind) {
        window.addEventListener(kind, BS.unlockAudio, {capture: true, passive: true});
      });
    }
    return 1;
  },

  bs_audio_rate__deps: ['$BS'],
  bs_audio_rate: function() { return BS.audio.context ? BS.audio.context.sampleRate : 48000; },

  bs_audio_unlocked__deps: ['$BS'],
  bs_audio_unlocked: function() { return BS.audio.unlocked ? 1 : 0; },

  bs_audio_clip__deps: ['$BS'],
  bs_audio_clip: function(clip, samples, frames, channels, rate) {
    var a = BS.audio;
    if (!a.context || frames <= 0) return;
    var buffer = a.context.createBuffer(channels, frames, rate);
    for (var c = 0; c < channels; ++c) {
      var data = buffer.getChannelData(c);
      for (var i = 0; i < frames; ++i) data[i] = HEAPF32[(samples >> 2) + i * channels + c];
    }
    a.buffers[clip] = buffer;
  },

  bs_audio_play__deps: ['$BS'],
  bs_audio_play: function(voice, clip, offset, volume, pitch, loop) {
    var a = BS.audio;
    var buffer = a.buffers[clip];
    if (!a.context || !a.unlocked || !buffer || offset >= buffer.duration) return;
    var source = a.context.createBufferSource();
    source.buffer = buffer;
    source.loop = loop !== 0;
    source.playbackRate.value = pitch;
    var gain = a.context.createGain();
    gain.gain.value = volume;
    source.connect(gain);
    gain.connect(a.master);
    source.onended = function() {
      if (a.voices[voice] && a.voices[voice].source === source) delete a.voices[voice];
    };
    source.start(0, offset);
    a.voices[voice] = {source: source, gain: gain};
  },

  bs_audio_stop__deps: ['$BS'],
  bs_audio_stop: function(voice) {
    var v = BS.audio.voices[voice];
    if (!v) return;
    delete BS.audio.voices[voice];
    try { v.source.stop(); } catch (ignored) {}
  },

  bs_audio_voice__deps: ['$BS'],
  bs_audio_voice: function(voice, volume, pitch) {
    var v = BS.audio.voices[voice];
    if (!v) return;
    v.gain.gain.value = volume;
    v.source.playbackRate.value = pitch;
  },

  bs_audio_volume__deps: ['$BS'],
  bs_audio_volume: function(volume) {
    var a = BS.audio;
    a.volume = volume;
    if (a.master) a.master.gain.value = volume;
  },

  bs_audio_pause__deps: ['$BS'],
  bs_audio_pause: function(paused) {
    var a = BS.audio;
    if (!a.context || !a.unlocked) return;
    if (paused) a.context.suspend();
    else a.context.resume();
  },
});
