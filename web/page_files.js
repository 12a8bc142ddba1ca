// The files the programs write, kept in the browser. The magazine's own files
// are preloaded into /magazine; what the programs wrote there (new files, or
// files that differ from the shipped ones) is kept in IndexedDB and laid
// over them at the next start, so the settings and SOUND.CFG outlive a
// reload and reach the other page.
//
// The database is the one earlier builds kept through emscripten's IDBFS
// ("/saved", store FILE_DATA, a record {timestamp, mode, contents} under
// "/saved/NAME"), read and written here directly so that no record can stop
// the rest: a record that is not a plain file's is skipped and said in the
// console, and a save that fails is tried again until it goes through.
(function () {
  'use strict';
  const page = window.mqPage = window.mqPage || {};
  const DB = '/saved', STORE = 'FILE_DATA', VERSION = 21, PREFIX = '/saved/';
  const WORK = '/magazine';
  const FILE_MODE = 0o100666;
  const RETRY_MS = [1000, 2000, 5000, 10000, 30000];

  const saved = new Map();     // name -> bytes as read at the start
  const shipped = new Map();   // name -> bytes as shipped
  const seen = new Map();      // name -> modification time at the last look
  const pending = new Map();   // name -> bytes to keep, or null to forget
  const state = { saving: false, failures: 0, laid: [] };
  let retryTimer = null;

  function open() {
    return new Promise((resolve, reject) => {
      let request;
      try {
        request = indexedDB.open(DB, VERSION);
      } catch (e) {
        reject(e);
        return;
      }
      request.onupgradeneeded = () => {
        const db = request.result;
        if (!db.objectStoreNames.contains(STORE)) db.createObjectStore(STORE).createIndex('timestamp', 'timestamp', { unique: false });
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
      request.onblocked = () => reject(new Error('the saved files are held by another page'));
    });
  }

  const validName = (n) => /^[^/\0]{1,64}$/.test(n) && n !== '.' && n !== '..';

  // Every record of a file, by its name; anything else is skipped and said.
  function readAll() {
    return open().then((db) => new Promise((resolve, reject) => {
      const found = new Map();
      const tx = db.transaction(STORE, 'readonly');
      const cursor = tx.objectStore(STORE).openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return;
        const key = c.key, record = c.value;
        const name = typeof key === 'string' && key.startsWith(PREFIX) ? key.slice(PREFIX.length) : null;
        const contents = record && record.contents;
        const isFile = record && typeof record.mode === 'number' && (record.mode & 0o170000) === 0o100000;
        const isDir = record && typeof record.mode === 'number' && (record.mode & 0o170000) === 0o040000;
        if (isDir && !contents) {
          // Folders earlier builds kept: nothing to lay over.
        } else if (!name || !validName(name) || !isFile || !(contents instanceof Uint8Array) ||
                   !(record.timestamp instanceof Date) || isNaN(record.timestamp.getTime())) {
          console.warn(`a saved record was skipped: ${JSON.stringify(String(key))} is not a file as this page keeps them`);
        } else {
          found.set(name, contents);
        }
        c.continue();
      };
      tx.oncomplete = () => {
        db.close();
        resolve(found);
      };
      tx.onerror = tx.onabort = () => {
        db.close();
        reject(tx.error || cursor.error);
      };
    }));
  }

  // A database that does not answer (another page holding it while it is
  // being cleared) is a failure like any other, after a while.
  function inTime(promise, ms) {
    const late = new Promise((resolve, reject) => setTimeout(() => reject(new Error(`no answer in ${ms / 1000} s`)), ms));
    return Promise.race([promise, late]);
  }

  // Before the program starts: the saved files are read. A failure leaves
  // the shipped ones as they are, and says so.
  function load() {
    return inTime(readAll(), 3000).then((found) => {
      for (const [n, bytes] of found) saved.set(n, bytes);
    }, (e) => console.warn('the saved files could not be read:', e.message || e));
  }

  const path = (n) => `${WORK}/${n}`;
  const fileNames = () => FS.readdir(WORK).filter((n) => FS.isFile(FS.stat(path(n)).mode));
  const sameBytes = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

  // When the program's files are in place: the saved ones over them, then
  // `adjust` (a link's font), which is not a change of the program's.
  function lay(adjust) {
    if (!FS.analyzePath(WORK).exists) FS.mkdir(WORK);
    for (const n of fileNames()) shipped.set(n, FS.readFile(path(n)));
    for (const [n, bytes] of saved) {
      FS.writeFile(path(n), bytes);
      state.laid.push(n);
    }
    if (adjust) adjust();
    for (const n of fileNames()) seen.set(n, FS.stat(path(n)).mtime.getTime());
    FS.chdir(WORK);
  }

  // Looks at the files whose modification time changed since the last look
  // (a new file, a file gone): a file the programs wrote is kept unless its
  // bytes are the shipped ones again.
  function look() {
    if (typeof FS === 'undefined' || !shipped.size || !FS.analyzePath(WORK).exists) return;
    const names = fileNames();
    for (const n of names) {
      const t = FS.stat(path(n)).mtime.getTime();
      if (seen.get(n) === t) continue;
      seen.set(n, t);
      const bytes = FS.readFile(path(n));
      const original = shipped.get(n);
      pending.set(n, original && sameBytes(original, bytes) ? null : bytes);
    }
    for (const n of [...seen.keys()]) {
      if (names.includes(n)) continue;
      seen.delete(n);
      pending.set(n, null);
    }
    save();
  }

  // Writes what is pending in one transaction; on failure it stays pending
  // and is tried again, later each time.
  function save() {
    if (state.saving || !pending.size) return;
    state.saving = true;
    const batch = new Map(pending);
    pending.clear();
    const done = (error) => {
      state.saving = false;
      if (error) {
        for (const [n, bytes] of batch) if (!pending.has(n)) pending.set(n, bytes);
        const wait = RETRY_MS[Math.min(state.failures, RETRY_MS.length - 1)];
        state.failures++;
        console.warn(`saving ${[...batch.keys()].join(', ')} failed (${error}); trying again in ${wait / 1000} s`);
        clearTimeout(retryTimer);
        retryTimer = setTimeout(save, wait);
        return;
      }
      state.failures = 0;
      save();  // what came meanwhile
    };
    inTime(open().then((db) => new Promise((resolve, reject) => {
      const tx = db.transaction(STORE, 'readwrite');
      const store = tx.objectStore(STORE);
      try {
        for (const [n, bytes] of batch) {
          if (bytes) store.put({ timestamp: new Date(), mode: FILE_MODE, contents: bytes }, PREFIX + n);
          else store.delete(PREFIX + n);
        }
      } catch (e) {
        tx.abort();
        db.close();
        reject(e);
        return;
      }
      tx.oncomplete = () => {
        db.close();
        resolve();
      };
      tx.onerror = tx.onabort = () => {
        db.close();
        reject(tx.error || new Error('the transaction was aborted'));
      };
    })), 10000).then(() => done(null), (e) => done(e));
  }

  // The shipped file back in the saved one's place: the saved copy is
  // forgotten, for good (the program may write a new one).
  function forget(name) {
    pending.delete(name);
    return open().then((db) => new Promise((resolve, reject) => {
      const tx = db.transaction(STORE, 'readwrite');
      tx.objectStore(STORE).delete(PREFIX + name);
      tx.oncomplete = () => {
        db.close();
        resolve();
      };
      tx.onerror = tx.onabort = () => {
        db.close();
        reject(tx.error);
      };
    }));
  }

  // The saved files that may have ended the program with a runtime error:
  // those still open when it ended (the one being read), else every saved
  // file that stands in a shipped one's place.
  function suspects() {
    const overriding = state.laid.filter((n) => shipped.has(n));
    const open = new Set();
    if (typeof FS !== 'undefined' && FS.streams)
      for (const s of FS.streams) if (s && s.path && s.path.startsWith(`${WORK}/`)) open.add(s.path.slice(WORK.length + 1));
    const read = overriding.filter((n) => open.has(n));
    return read.length ? read : overriding;
  }

  setInterval(look, 1000);
  window.addEventListener('pagehide', look);

  page.files = { load, lay, look, forget, suspects, state, saved };
})();
