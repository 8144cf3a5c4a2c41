// The page's side of the browser build: the command line from the address, the player's
// progress kept in IndexedDB, and the figures the browser test reads.
(function () {
  var status = document.getElementById('status');
  var notice = document.getElementById('notice');
  function tell(text) {
    notice.textContent = text;
    notice.style.display = 'block';
  }

  // Page parameters. ?script=X (repeatable) runs the game headless on a script and keeps its
  // trace in window.pinflow.run: each X is a file of the packed content (solutions/level01.jsonl)
  // or, when it starts with "{", one script line itself; they run in the order given.
  // ?seed=N and ?fps=1 as on the command line.
  var params = new URLSearchParams(window.location.search);
  var args = [];
  var parts = params.getAll('script');
  var headless = parts.length > 0;
  var scriptText = null;
  function readScript() {
    var text = '';
    for (var i = 0; i < parts.length; i++) {
      var p = parts[i];
      if (p[0] === '{') { text += p + '\n'; continue; }
      // Only a file of the packed content: the page reads nothing elsewhere.
      if (!/^[A-Za-z0-9_.\/-]+$/.test(p) || p[0] === '/' || p.split('/').indexOf('..') >= 0)
        throw new Error('"' + p + '" is not a file of the game');
      text += FS.readFile('/content/' + p, { encoding: 'utf8' });
      if (text[text.length - 1] !== '\n') text += '\n';
    }
    return text;
  }
  if (headless) {
    // A replay plays on a store of its own, never on the player's progress.
    args.push('--headless', '--script', '/run/script.jsonl', '--trace', '/run/trace.jsonl',
              '--data-dir', '/run/data');
  }
  var seed = params.get('seed');
  if (seed !== null && /^[0-9]{1,18}$/.test(seed)) args.push('--seed', seed);
  if (params.get('fps') === '1' && !headless) args.push('--fps');
  Module.arguments = args;

  var stats = { started: performance.now(), firstFrameMs: null, frames: 0, workMs: [], syncs: 0,
                storage: 'loading', storageError: null, mainResult: null };
  var run = null;
  window.pinflow = { stats: stats, get run() { return run; } };

  // ---- the store's folder in IndexedDB ----
  var sync = { ok: false, running: false, again: false };
  function refuse(err) {
    sync.ok = false;
    stats.storage = 'refused';
    stats.storageError = String(err && err.message ? err.message : err);
    tell('This browser does not let the game keep your progress (' + stats.storageError +
         '). You can play, but what you reach is lost when the page closes.');
    try { FS.unmount('/data'); } catch (e) { /* already plain memory */ }
  }
  // The copy to IndexedDB takes a few milliseconds and is lost if the tab closes meanwhile.
  // So each commit first writes every value of the store into localStorage, which keeps it at
  // once; the game reads that journal back at its next start (engine/prefs/sqlite_store.cpp)
  // and it is removed once a copy made after it is done. Where localStorage cannot be written,
  // the game holds its next frame until the copy is done instead.
  var JOURNAL = 'pinflow-store-journal';
  var journal = { seq: 0, kept: false };
  function syncOut() {
    sync.running = true;
    var upTo = journal.seq;
    FS.syncfs(false, function (err) {
      sync.running = false;
      if (err) { refuse(err); return; }
      stats.syncs++;
      if (sync.again) { sync.again = false; syncOut(); return; }
      if (journal.seq === upTo && journal.kept) {
        try { localStorage.removeItem(JOURNAL); } catch (e) { /* read again at the next start: the same values */ }
        journal.kept = false;
      }
    });
  }
  Module.pfStoreCommitted = function (items) {
    if (!sync.ok) return;
    journal.seq++;
    try {
      localStorage.setItem(JOURNAL, items);
      journal.kept = true;
    } catch (e) {
      journal.kept = false;
      try { localStorage.removeItem(JOURNAL); } catch (e2) { /* none to remove */ }
    }
    stats.journalled = journal.kept;
    if (sync.running) { sync.again = true; return; }
    syncOut();
  };
  Module.pfStoreSyncPending = function () { return sync.running || sync.again ? 1 : 0; };
  Module.pfStoreHold = function () { return !journal.kept && (sync.running || sync.again) ? 1 : 0; };
  Module.pfStoreJournal = function () {
    if (!sync.ok) return null;
    try { return localStorage.getItem(JOURNAL); } catch (e) { return null; }
  };

  // ---- drawing ----
  // WebGL where the browser draws it on a GPU; SDL's software renderer into a 2D canvas where
  // WebGL is itself drawn in software (no GPU, or a blocked one): there a 2D canvas takes a whole
  // frame far faster than WebGL fills it. ?renderer=webgl or ?renderer=software chooses.
  function softwareWebGL() {
    try {
      var c = document.createElement('canvas');
      var gl = c.getContext('webgl', { failIfMajorPerformanceCaveat: true });
      if (!gl) return 'no WebGL without a performance caveat';
      var info = gl.getExtension('WEBGL_debug_renderer_info');
      var name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
      var lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return /swiftshader|llvmpipe|softpipe|software|basic render/i.test(name) ? name : null;
    } catch (e) {
      return String(e && e.message ? e.message : e);
    }
  }
  var renderer = params.get('renderer');
  if (renderer !== 'webgl' && renderer !== 'software') {
    stats.softwareWebGL = softwareWebGL();
    renderer = stats.softwareWebGL ? 'software' : 'webgl';
  }
  Module.pfRenderer = renderer;
  Module.pfRendererInUse = function (name) { stats.renderer = name; };

  // The canvas's backing store: its CSS size times the device's ratio, but at most `backing`
  // pixels (?backing=N in millions; 0: no cap), and the browser scales it up to the screen.
  // Below that cap it follows the frame rate (see "a backing store that keeps 60 fps").
  var backing = 3.6e6;
  var b = params.get('backing');
  if (b !== null && /^[0-9]{1,3}(\.[0-9]{1,3})?$/.test(b)) backing = Number(b) * 1e6;
  function fullRatio() {
    var ratio = (typeof devicePixelRatio === 'number' && devicePixelRatio) || 1;
    var c = Module.canvas;
    var w = c.clientWidth || window.innerWidth, h = c.clientHeight || window.innerHeight;
    if (!backing || !(w * h > 0) || w * h * ratio * ratio <= backing) return ratio;
    return Math.max(1, Math.sqrt(backing / (w * h)));
  }

  // ---- a backing store that keeps 60 fps ----
  // A frame longer than a 60 Hz refresh is a missed frame. Where a second of frames misses
  // too many, the backing store drops a step (70 % of the pixels; a few steps at once where
  // the software renderer's own work shows how far over it is), never below the CSS pixels.
  // It goes back up a step only after a long calm with the work to spare; a step up that
  // brings the misses back doubles the calm the next one needs, so it does not swing.
  // ?adapt=0 keeps the backing store where it starts.
  var STEP = 0.7, LONG_MS = 25, WINDOW = 40, SETTLE = 20, BUDGET_MS = 12;
  var adapt = { on: !headless && params.get('adapt') !== '0', level: 0, last: 0, settle: SETTLE,
                n: 0, long: 0, work: [], calmSince: 0, calmFrames: 0, calmLong: 0,
                calmNeedMs: 8000, raisedAt: -1e9, changes: [] };
  stats.backing = adapt;
  Module.pfPixelRatio = function () {
    var full = fullRatio();
    return full <= 1 ? full : Math.max(1, full * Math.pow(STEP, adapt.level / 2));
  };
  // The step at which the backing store reaches the CSS pixels.
  function lowest() {
    var full = fullRatio();
    return full <= 1 ? 0 : Math.ceil(2 * Math.log(1 / full) / Math.log(STEP) - 1e-9);
  }
  function setLevel(level, now, why) {
    adapt.level = Math.max(0, Math.min(level, lowest()));
    adapt.settle = SETTLE;  // the frames right after a change rebuild what is drawn
    adapt.n = adapt.long = adapt.calmFrames = adapt.calmLong = 0;
    adapt.work.length = 0;
    adapt.calmSince = now;
    adapt.changes.push({ at: Math.round(now), level: level, ratio: Module.pfPixelRatio(), why: why });
    if (adapt.changes.length > 50) adapt.changes.shift();
    window.dispatchEvent(new Event('resize'));  // SDL sizes the canvas again from the ratio
  }
  function adaptFrame(now, workMs) {
    var a = adapt;
    var gap = a.last ? now - a.last : 0;
    a.last = now;
    if (!a.on) return;
    if (!(gap > 0) || gap > 250 || document.hidden) {  // a hidden or held page: no figure
      a.n = a.long = 0;
      a.work.length = 0;
      return;
    }
    if (a.settle > 0) { a.settle--; return; }
    var long = gap > LONG_MS;
    a.n++;
    if (long) a.long++;
    a.work.push(workMs);
    a.calmFrames++;
    if (long) a.calmLong++;
    if (a.n < WINDOW) return;
    var missed = a.long / a.n;
    var work = a.work.slice().sort(function (x, y) { return x - y; })[a.work.length >> 1];
    a.n = a.long = 0;
    a.work.length = 0;
    var floor = a.level >= lowest();
    if (missed >= 0.15) {
      if (now - a.raisedAt < 5000) a.calmNeedMs = Math.min(a.calmNeedMs * 2, 120000);
      a.calmSince = now;
      a.calmFrames = a.calmLong = 0;
      if (floor) return;
      var steps = 1;
      if (stats.renderer === 'software' && work > BUDGET_MS)
        steps = Math.min(4, Math.max(1, Math.ceil(Math.log(BUDGET_MS / work) / Math.log(STEP))));
      setLevel(a.level + steps, now, 'missed ' + Math.round(missed * 100) + '%, work ' + work.toFixed(1) + ' ms');
    } else if (a.level > 0 && now - a.calmSince >= a.calmNeedMs && a.calmLong <= a.calmFrames * 0.02 &&
               (stats.renderer !== 'software' || work / STEP <= BUDGET_MS * 0.8)) {
      a.raisedAt = now;
      setLevel(a.level - 1, now, 'calm ' + Math.round((now - a.calmSince) / 1000) + ' s, work ' + work.toFixed(1) + ' ms');
    }
  }
  // A software frame: RGBA bytes in the module's memory, put on the canvas as they are.
  var canvas2d = null, frame = null;
  Module.pfPresent = function (ptr, w, h) {
    if (!canvas2d) canvas2d = Module.canvas.getContext('2d', { alpha: false });
    if (!frame || frame.width !== w || frame.height !== h || frame.ptr !== ptr || frame.heap !== HEAPU8.buffer) {
      // A view of the memory, not a copy; made again when the memory grows (its buffer changes).
      frame = { width: w, height: h, ptr: ptr, heap: HEAPU8.buffer,
                image: new ImageData(new Uint8ClampedArray(HEAPU8.buffer, ptr, w * h * 4), w, h) };
    }
    canvas2d.putImageData(frame.image, 0, 0);
  };

  // ---- one tab at a time ----
  // Two tabs of the game on one store would each write their own progress over the other's.
  // The tab that holds the lock plays; another one says so and waits, and takes over (loading
  // the store as the first one left it) once that tab is closed. Without Web Locks (an old
  // browser, or a page not served from a secure origin) every tab plays, as before.
  var LOCK = 'pinflow-store';
  var forever = function () { return new Promise(function () {}); };
  function oneTab(start) {
    stats.tab = 'playing';
    if (!navigator.locks || !navigator.locks.request) { stats.tab = 'unlocked'; start(); return; }
    try {
      navigator.locks.request(LOCK, { ifAvailable: true }, function (lock) {
        if (lock) { start(); return forever(); }
        stats.tab = 'waiting';
        status.textContent = 'Pinflow is open in another tab';
        tell('Pinflow is already open in another tab or window. Play there, or close it there: ' +
             'the game then starts here, with your progress.');
        navigator.locks.request(LOCK, function () {
          stats.tab = 'playing';
          notice.style.display = 'none';
          status.textContent = 'Loading…';
          start();
          return forever();
        });
      }).catch(function () { stats.tab = 'unlocked'; start(); });
    } catch (e) {
      stats.tab = 'unlocked';
      start();
    }
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir('/run');
    FS.mkdir('/data');
    if (headless) return;  // the script is written once the content is in place (below)
    addRunDependency('pinflow-store');
    oneTab(function () {
      try {
        if (!window.indexedDB) throw new Error('no IndexedDB');
        FS.mount(IDBFS, {}, '/data');
      } catch (e) {
        refuse(e);
        removeRunDependency('pinflow-store');
        return;
      }
      FS.syncfs(true, function (err) {
        if (err) refuse(err);
        else { sync.ok = true; stats.storage = 'indexeddb'; }
        removeRunDependency('pinflow-store');
      });
    });
  });

  // The packed content is in place just before main() runs.
  if (headless) {
    Module.onRuntimeInitialized = function () {
      try {
        FS.writeFile('/run/script.jsonl', readScript());
      } catch (e) {
        tell('The script cannot be read: ' + (e.message || e));
        FS.writeFile('/run/script.jsonl', '{"do":"nonsense"}\n');  // the game refuses it
      }
    };
  }

  // ---- sound ----
  // A browser lets sound start only in a user's gesture: touchend, pointerup, mousedown or
  // keydown. SDL resumes its audio on the first touchstart, which is not one of them, so a
  // phone's first tap would start nothing; the page resumes it on each gesture until it runs.
  function audioContext() { return Module.SDL2 && Module.SDL2.audioContext; }
  function resumeAudio() {
    var ac = audioContext();
    if (ac && ac.state !== 'running' && ac.state !== 'closed') ac.resume();
  }
  ['touchend', 'pointerup', 'mousedown', 'keydown'].forEach(function (e) {
    document.addEventListener(e, resumeAudio, true);
  });
  Object.defineProperty(window.pinflow, 'audio', {
    get: function () { var ac = audioContext(); return ac ? ac.state : 'none'; } });

  // ---- frames ----
  Module.pfFrameDone = function (workMs) {
    if (stats.firstFrameMs === null) {
      stats.firstFrameMs = performance.now();  // since the page was opened (navigation start)
      status.style.display = 'none';
    }
    stats.frames++;
    if (stats.workMs.length < 100000) stats.workMs.push(workMs);
    adaptFrame(performance.now(), workMs);
  };
  Module.pfGameEnded = function () { tell('The game has ended. Reload the page to play again.'); };
  Module.pfMainReturned = function (code) {
    stats.mainResult = code;
    if (headless) {
      var trace = '';
      try { trace = FS.readFile('/run/trace.jsonl', { encoding: 'utf8' }); } catch (e) { /* none written */ }
      run = { code: code, trace: trace };
      status.textContent = 'Script finished (exit ' + code + ')';
    } else if (code !== 0) {
      status.style.display = 'none';
      tell('The game could not start (exit ' + code + '); the browser console says why.');
    }
  };
  Module.printErr = function (text) { console.error(text); };
  Module.setStatus = function (text) { if (text) status.textContent = text; };
})();
