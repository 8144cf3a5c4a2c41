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
  function syncOut() {
    sync.running = true;
    FS.syncfs(false, function (err) {
      sync.running = false;
      if (err) { refuse(err); return; }
      stats.syncs++;
      if (sync.again) { sync.again = false; syncOut(); }
    });
  }
  Module.pfStoreCommitted = function () {
    if (!sync.ok) return;
    if (sync.running) { sync.again = true; return; }
    syncOut();
  };
  Module.pfStoreSyncPending = function () { return sync.running || sync.again ? 1 : 0; };

  Module.preRun = Module.preRun || [];
  // ?renderer=software draws with SDL's software renderer into a 2D canvas instead of WebGL.
  if (params.get('renderer') === 'software') Module.preRun.push(function () { ENV.SDL_RENDER_DRIVER = 'software'; });
  Module.preRun.push(function () {
    FS.mkdir('/run');
    FS.mkdir('/data');
    if (headless) return;  // the script is written once the content is in place (below)
    try {
      if (!window.indexedDB) throw new Error('no IndexedDB');
      FS.mount(IDBFS, {}, '/data');
    } catch (e) {
      refuse(e);
      return;
    }
    addRunDependency('pinflow-store');
    FS.syncfs(true, function (err) {
      if (err) refuse(err);
      else { sync.ok = true; stats.storage = 'indexeddb'; }
      removeRunDependency('pinflow-store');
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

  // ---- frames ----
  Module.pfFrameDone = function (workMs) {
    if (stats.firstFrameMs === null) {
      stats.firstFrameMs = performance.now();  // since the page was opened (navigation start)
      status.style.display = 'none';
    }
    stats.frames++;
    if (stats.workMs.length < 100000) stats.workMs.push(workMs);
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
