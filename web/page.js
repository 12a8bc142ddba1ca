// The page around a program (zine or setup, from <body data-program>): the
// canvas, the keyboard, the sound worklet and the saved files, as the
// browser frontend asks for them through window.moonquill. The program
// itself (PROGRAM.js, PROGRAM.wasm) is loaded after this file.
//
// The address may carry a key script, played as a headless run plays one:
//   index.html#keys=Down Enter wait:500 Down Down Down Enter
// and the name of an article to open (zine --list shows the names), as
// --article NAME opens it: through the magazine's own menus.
//   index.html#article=QUOTES
(function () {
  'use strict';
  const W = 720, H = 400;
  const program = document.body.dataset.program;
  const hash = new URLSearchParams(location.hash.slice(1));
  const screen = document.getElementById('screen');  // the enlargement, shown
  const status = document.getElementById('status');
  const screenContext = screen.getContext('2d', { alpha: false });

  // The adapter's picture at scale 1.
  const picture = document.createElement('canvas');
  picture.width = W;
  picture.height = H;
  const pictureContext = picture.getContext('2d', { alpha: false });

  const keys = [];
  let sleeper = null;  // { wakeUp, timer, wakeOnInput } while the program sleeps
  let ended = false;
  let sound = null;    // { context, node } once a key or a click allowed it
  let pictures = 0;

  const mq = window.moonquill = {
    program,
    keyScript: hash.get('keys') || '',
    snaps: [],              // RGBA pictures taken by `snap` in the key script
    exitCode: null,
    firstPictureMs: null,   // navigation to the first picture on the canvas
    saving: false,          // a save into IndexedDB is under way
    soundBatches: 0,        // sound handed to the worklet

    sleep(ms, wakeOnInput, wakeUp) {
      if (wakeOnInput && keys.length) return wakeUp();
      sleeper = { wakeUp, wakeOnInput, timer: setTimeout(wake, Math.max(0, ms)) };
    },
    nextKey() {
      return keys.shift();
    },
    present(rgba) {
      pictureContext.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), W, H), 0, 0);
      draw();
      if (pictures++ === 0) mq.firstPictureMs = performance.now();
    },
    snapshot(rgba) {
      mq.present(rgba);
      mq.snaps.push(pictureContext.getImageData(0, 0, W, H).data);
    },
    audioRunning() {
      return sound !== null && sound.node !== null && sound.context.state === 'running';
    },
    audio(frames) {
      mq.soundBatches++;
      const batch = frames.slice();
      sound.node.port.postMessage(batch, [batch.buffer]);
    },
    programEnded(code) {
      ended = true;
      mq.exitCode = code;
      saveFiles();
      const other = program === 'zine' ? ['setup.html', 'the sound setup'] : ['index.html', 'the magazine'];
      status.textContent = `${program} has ended. A key or a click starts it again, or open `;
      const link = document.createElement('a');
      link.href = other[0];
      link.textContent = other[1];
      status.append(link, '.');
    },
    // Tests: a snapshot as base64 of its RGBA bytes.
    snapBase64(i) {
      const bytes = mq.snaps[i];
      let text = '';
      for (let at = 0; at < bytes.length; at += 0x8000)
        text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
      return btoa(text);
    },
  };

  function wake() {
    const s = sleeper;
    sleeper = null;
    if (!s) return;
    clearTimeout(s.timer);
    s.wakeUp();
  }

  // Sharp scaling, as the window does it: the picture shown at 4:3, first
  // enlarged by a whole multiple with nearest-neighbour into the canvas on
  // the page, which the browser then scales linearly into place (CSS size),
  // so dots stay crisp and only their seams are soft. The linear step is
  // the compositor's, off the page's thread.
  let view = { w: 0, h: 0 };  // the 4:3 rectangle, in device pixels
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(window.innerWidth * ratio));
    const h = Math.max(1, Math.round(window.innerHeight * ratio));
    let pw = w, ph = Math.floor(w * 3 / 4);
    if (ph > h) {
      ph = h;
      pw = Math.floor(h * 4 / 3);
    }
    view = { w: pw, h: ph };
    const sw = Math.max(Math.floor(pw / W), 1) * W, sh = Math.max(Math.floor(ph / H), 1) * H;
    if (screen.width !== sw || screen.height !== sh) {
      screen.width = sw;
      screen.height = sh;
    }
    screen.style.width = `${pw / ratio}px`;
    screen.style.height = `${ph / ratio}px`;
    draw();
  }
  function draw() {
    screenContext.imageSmoothingEnabled = false;
    screenContext.drawImage(picture, 0, 0, screen.width, screen.height);
  }
  window.addEventListener('resize', layout);
  layout();

  // Pictures, as the window saves them: Ctrl+F5 the adapter's 720x400
  // picture, Alt+F5 the view as it is on the screen.
  function save(canvas, name) {
    canvas.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, 'image/png');
  }
  function viewPicture() {
    const shot = document.createElement('canvas');
    shot.width = view.w;
    shot.height = view.h;
    const context = shot.getContext('2d', { alpha: false });
    context.imageSmoothingQuality = 'low';  // bilinear, as the browser shows it
    context.drawImage(screen, 0, 0, view.w, view.h);
    return shot;
  }
  let shots = 0;
  const shotName = (suffix) => `${program}${suffix}-${String(++shots).padStart(4, '0')}.png`;

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  // Sound may start only after a key or a click.
  function startSound() {
    if (sound) {
      if (sound.context.state === 'suspended') sound.context.resume();
      return;
    }
    let context;
    try {
      context = new AudioContext({ sampleRate: 44100, latencyHint: 'interactive' });
    } catch (e) {
      return;  // no sound in this browser: the program plays to nobody
    }
    sound = { context, node: null };
    context.audioWorklet.addModule('audio_worklet.js').then(() => {
      sound.node = new AudioWorkletNode(context, 'machine-sound', { numberOfInputs: 0, outputChannelCount: [2] });
      sound.node.connect(context.destination);
      if (sleeper && sleeper.wakeOnInput) wake();  // the machine wakes for its ticks more often now
    }).catch((e) => console.warn('no audio worklet:', e));
  }

  function restart() {
    history.replaceState(null, '', location.pathname + location.search);
    location.reload();
  }

  const modifierKeys = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock', 'ScrollLock', 'OS']);
  window.addEventListener('keydown', (e) => {
    if (e.metaKey || modifierKeys.has(e.key)) return;  // the system's shortcuts stay the system's
    e.preventDefault();  // arrows, Space, Tab, F-keys, Ctrl+R ... are the program's
    startSound();
    if (e.altKey && e.key === 'Enter') return toggleFullscreen();
    if (e.key === 'F5' && e.ctrlKey) return save(picture, shotName(''));
    if (e.key === 'F5' && e.altKey) return save(viewPicture(), shotName('-window'));
    if (ended) return restart();
    const leftAlt = e.altKey && !e.getModifierState('AltGraph');
    keys.push({ key: e.key, code: e.code, mods: (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (leftAlt ? 4 : 0) });
    if (sleeper && sleeper.wakeOnInput) wake();
  });
  // The mouse wheel as Up and Down, as in the window: three at most a turn.
  window.addEventListener('wheel', (e) => {
    e.preventDefault();
    if (ended || e.deltaY === 0) return;
    const key = e.deltaY < 0 ? 'ArrowUp' : 'ArrowDown';
    const notches = Math.min(3, Math.max(1, Math.round(Math.abs(e.deltaMode === 0 ? e.deltaY / 100 : e.deltaY))));
    for (let i = 0; i < notches; i++) keys.push({ key, code: key, mods: 0 });
    if (sleeper && sleeper.wakeOnInput) wake();
  }, { passive: false });
  screen.addEventListener('mousedown', () => {
    screen.focus();
    startSound();
    if (ended) restart();
  });

  // Files. The magazine's own files are preloaded into /magazine; what the
  // programs wrote there (new files, or files that differ from the shipped
  // ones) is kept in IndexedDB under /saved and laid over them at the next
  // start, so the settings and SOUND.CFG outlive a reload.
  const WORK = '/magazine', SAVED = '/saved';
  const shipped = new Map();  // name -> bytes as shipped
  const seen = new Map();     // name -> modification time at the last look
  let saveAgain = false;

  const path = (dir, n) => `${dir}/${n}`;
  const fileNames = (dir) => FS.readdir(dir).filter((n) => FS.isFile(FS.stat(path(dir, n)).mode));
  const sameBytes = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

  function prepareFiles() {
    performance.mark('saved-files-asked');
    FS.mkdir(SAVED);
    FS.mount(IDBFS, {}, SAVED);
    addRunDependency('saved-files');
    FS.syncfs(true, (err) => {
      if (err) console.warn('saved files unreadable:', err);
      performance.mark('saved-files-read');
      removeRunDependency('saved-files');
    });
  }

  function layFiles() {
    performance.mark('program-starts');
    if (!FS.analyzePath(WORK).exists) FS.mkdir(WORK);
    for (const n of fileNames(WORK)) shipped.set(n, FS.readFile(path(WORK, n)));
    for (const n of fileNames(SAVED)) FS.writeFile(path(WORK, n), FS.readFile(path(SAVED, n)));
    for (const n of fileNames(WORK)) seen.set(n, FS.stat(path(WORK, n)).mtime.getTime());
    FS.chdir(WORK);
  }

  // Looks at the files whose modification time changed since the last look
  // (a new file, a file gone) and brings /saved in line: a file the programs
  // wrote is kept unless its bytes are the shipped ones again.
  function saveFiles() {
    if (typeof FS === 'undefined' || !FS.analyzePath(WORK).exists) return;
    const names = fileNames(WORK);
    let changed = false;
    for (const n of names) {
      const t = FS.stat(path(WORK, n)).mtime.getTime();
      if (seen.get(n) === t) continue;
      seen.set(n, t);
      changed = true;
      const bytes = FS.readFile(path(WORK, n));
      const original = shipped.get(n);
      if (original && sameBytes(original, bytes)) {
        if (FS.analyzePath(path(SAVED, n)).exists) FS.unlink(path(SAVED, n));
      } else {
        FS.writeFile(path(SAVED, n), bytes);
      }
    }
    for (const n of [...seen.keys()]) {
      if (names.includes(n)) continue;
      seen.delete(n);
      if (FS.analyzePath(path(SAVED, n)).exists) FS.unlink(path(SAVED, n));
      changed = true;
    }
    if (changed) persist();
  }

  function persist() {
    if (mq.saving) {
      saveAgain = true;
      return;
    }
    mq.saving = true;
    FS.syncfs(false, (err) => {
      if (err) console.warn('saving files failed:', err);
      mq.saving = false;
      if (saveAgain) {
        saveAgain = false;
        persist();
      }
    });
  }
  setInterval(saveFiles, 1000);
  window.addEventListener('pagehide', saveFiles);

  window.Module = {
    arguments: program === 'zine' && hash.get('article') ? ['--article', hash.get('article')] : [],
    preRun: [prepareFiles],
    onRuntimeInitialized: layFiles,
    print: (text) => console.log(text),
    printErr: (text) => {
      console.warn(text);
      status.textContent = text;
    },
    onAbort: (what) => {
      status.textContent = `${program} stopped: ${what}`;
    },
  };
  screen.focus();
})();
