// The page around a program (zine or setup, from <body data-program>): its
// download with a progress bar and plain words when a file is missing, the
// keyboard, the sound worklet, the links, and window.moonquill, which the
// browser frontend calls (page_library.js). The picture and the text layer
// are page_view.js's, touch is page_touch.js's, the saved files
// page_files.js's; the program itself (PROGRAM.js, .wasm, .data) is fetched
// here and started once everything it needs is in.
//
// The address may carry a key script, played as a headless run plays one,
// a font to start in, or an article to open:
//   index.html#keys=Down Enter wait:500 Down Down Down Enter
//   index.html#font=2        index.html#article=QUOTES
(function () {
  'use strict';
  const W = 720, H = 400, BAR = 56;
  const page = window.mqPage;
  const body = document.body;
  const program = body.dataset.program;
  const VERSION = body.dataset.version || 'dev';
  const sizes = JSON.parse(body.dataset.sizes || '{}');
  const hash = new URLSearchParams(location.hash.slice(1));
  const screenBox = document.getElementById('screen');
  const status = document.getElementById('status');
  const loading = document.getElementById('loading');
  const controls = document.getElementById('controls');
  const versioned = (name) => `${name}?v=${encodeURIComponent(VERSION)}`;

  const keys = [];
  let sleeper = null;  // { wakeUp, timer, wakeOnInput } while the program sleeps
  let ended = false;
  const closingWords = [];  // what the program said on standard error as it ended (the file and why)
  let sound = null;    // { context, node } once a key or a click allowed it

  const mq = window.moonquill = {
    program,
    version: VERSION,
    keyScript: hash.get('keys') || '',
    article: hash.get('article') || '',
    snaps: [],              // RGBA pictures taken by `snap` in the key script
    exitCode: null,
    firstPictureMs: null,   // navigation to the first picture on the page
    soundBatches: 0,        // sound handed to the worklet
    sentKeys: [],           // every key the page sent, as a key script names it
    get saving() { return page.files.state.saving || page.files.state.failures > 0; },

    sleep(ms, wakeOnInput, wakeUp) {
      if (wakeOnInput && keys.length) return wakeUp();
      sleeper = { wakeUp, wakeOnInput, timer: setTimeout(wake, Math.max(0, ms)) };
    },
    nextKey: () => keys.shift(),
    viewSize: () => page.view.size(),
    bandsDrawn: 0,          // tests: bands drawn so far (a changing picture draws them)
    band(...args) {
      mq.bandsDrawn++;
      page.view.band(...args);
    },
    dropBand: page.view.dropBand,
    dropAll: page.view.dropAll,
    view(y) {
      page.view.view(y);
      if (mq.firstPictureMs === null) {
        mq.firstPictureMs = performance.now();
        performance.mark('first-picture');
        loading.hidden = true;
        offerOffline();
      }
    },
    textRow(r, text) {
      page.view.textRow(r, text);
      followArticle();
    },
    screen: page.view.screen,
    snapshot(rgba) {
      mq.snaps.push(new Uint8ClampedArray(rgba));
    },
    savePicture(rgba) {
      const shot = document.createElement('canvas');
      shot.width = W;
      shot.height = H;
      shot.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba), W, H), 0, 0);
      save(shot, shotName(''));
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
      page.files.look();
      say(endedWords(code));
    },
    // Tests: a snapshot as base64 of its RGBA bytes; the text layer's rows
    // on the screen.
    snapBase64(i) {
      const bytes = mq.snaps[i];
      let text = '';
      for (let at = 0; at < bytes.length; at += 0x8000)
        text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
      return btoa(text);
    },
    screenText: () => page.view.screenText(),
    // Tests: where a screen cell's centre is on the page (CSS pixels), and
    // the device row shown at the top.
    cellPoint(column, row) {
      const r = screenBox.getBoundingClientRect(), cell = page.view.cellRect(column, row);
      return [r.left + cell.x + cell.w / 2, r.top + cell.y + cell.h / 2];
    },
    top: () => page.view.top(),
    reading: () => page.view.reading(),
  };

  function wake() {
    const s = sleeper;
    sleeper = null;
    if (!s) return;
    clearTimeout(s.timer);
    s.wakeUp();
  }

  // Tests: the keys the page sent, as a key script names them.
  const scriptNames = { ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right', PageUp: 'PgUp',
    PageDown: 'PgDn', Escape: 'Esc', ' ': 'Space', Insert: 'Ins', Delete: 'Del' };
  function queueKey(key, code, mods = 0) {
    mq.sentKeys.push(scriptNames[key] || (key.length === 1 ? JSON.stringify(key) : key));
    keys.push({ key, code, mods });
    if (sleeper && sleeper.wakeOnInput) wake();
  }

  // The status line: text and links or buttons, or nothing.
  function say(...parts) {
    status.replaceChildren(...parts.flat());
  }
  function link(href, text) {
    const a = document.createElement('a');
    a.href = href;
    a.textContent = text;
    return a;
  }
  function button(text, action) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = text;
    b.addEventListener('click', (e) => {
      e.stopPropagation();
      action();
    });
    return b;
  }

  // After a runtime error that came from a saved file, one button puts the
  // shipped file back (the error itself is the program's, as it always was).
  // What the program said as it ended (which file, and why) comes first.
  function endedWords(code) {
    const other = program === 'zine' ? ['setup.html', 'the sound setup'] : ['index.html', 'the magazine'];
    const again = [' A key or a click starts it again, or open ', link(other[0], other[1]), '.'];
    const said = closingWords.map((line) => `${line}. `);
    const suspects = code !== 0 && code !== 255 ? page.files.suspects() : [];
    if (!suspects.length) return [...said, `${program} has ended.`, ...again];
    const name = suspects[0];
    return [...said, `${program} ended with a runtime error, reading the ${name} this browser saved. `,
      button(`Put back the shipped ${name}`, () => page.files.forget(name).then(restart, (e) => say(`${name} could not be put back: ${e}`))),
      ...again];
  }

  // Layout: the picture at 4:3 as large as fits; where touch is used, the
  // controls below it on a portrait screen and beside it on a landscape one.
  function layout() {
    const vv = window.visualViewport;
    const w = vv ? vv.width : window.innerWidth, h = vv ? vv.height : window.innerHeight;
    const touch = body.classList.contains('touch');
    if (!touch) {
      page.view.place(0, 0, w, h, 'centre');
    } else if (h >= w) {
      const box = page.view.place(0, 0, w, h - BAR, 'start');
      Object.assign(controls.style, { left: '0px', top: `${box.y + box.h}px`, width: `${w}px`, height: `${BAR}px` });
      controls.dataset.side = 'below';
    } else {
      const box = page.view.place(0, 0, w - BAR, h, 'centre');
      Object.assign(controls.style, { left: `${box.x + box.w}px`, top: '0px', width: `${BAR}px`, height: `${h}px` });
      controls.dataset.side = 'beside';
    }
    page.view.fitText();
    page.touch.placeField();
  }
  page.layout = layout;
  window.addEventListener('resize', layout);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);
  layout();

  // Pictures, as the window saves them: Ctrl+F5 the adapter's 720x400
  // picture (the program hands it over), Alt+F5 the view as it is.
  function save(canvas, name) {
    canvas.toBlob((blob) => {
      const a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = name;
      a.click();
      setTimeout(() => URL.revokeObjectURL(a.href), 10000);
    }, 'image/png');
  }
  let shots = 0;
  const shotName = (suffix) => `${program}${suffix}-${String(++shots).padStart(4, '0')}.png`;

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  // Sound may start only after a key, a click or a touch.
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
    context.audioWorklet.addModule(versioned('audio_worklet.js')).then(() => {
      sound.node = new AudioWorkletNode(context, 'machine-sound', { numberOfInputs: 0, outputChannelCount: [2] });
      sound.node.connect(context.destination);
      if (sleeper && sleeper.wakeOnInput) wake();  // the machine wakes for its ticks more often now
    }).catch((e) => console.warn('no audio worklet:', e));
  }

  function restart() {
    history.replaceState(null, '', location.pathname + location.search);
    location.reload();
  }

  // Keys the browser keeps: its find (in an open article too), copying a
  // selection of the text layer, and anything with the Meta key.
  function browsersKey(e) {
    if (e.metaKey) return true;
    if (e.ctrlKey && !e.altKey && (e.code === 'KeyF' || e.code === 'KeyG')) return true;
    if (e.key === 'F3') return true;
    const selection = window.getSelection();
    return e.ctrlKey && e.code === 'KeyC' && selection && !selection.isCollapsed;
  }

  // The text layer is drawn (its selection and the find's marks shown) only
  // while it is used: a selection in it, or the browser's find opened; drawn
  // over every frame of a glide it would cost as much as the picture.
  function showText(shown) {
    body.classList.toggle('text-shown', shown);
  }
  document.addEventListener('selectionchange', () => {
    const s = window.getSelection();
    if (s && !s.isCollapsed) showText(true);
  });

  const modifierKeys = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock', 'ScrollLock', 'OS']);
  window.addEventListener('keydown', (e) => {
    if (e.isComposing || e.keyCode === 229 || modifierKeys.has(e.key)) return;  // a system keyboard's words
    if (browsersKey(e)) return showText(true);
    showText(false);
    // Once the program has ended Tab leaves the picture for the links.
    if (ended && e.key === 'Tab' && !e.ctrlKey && !e.altKey) return;
    if (e.target instanceof HTMLButtonElement && (e.key === 'Enter' || e.key === ' ')) return;
    e.preventDefault();  // arrows, Space, Tab, F-keys, Ctrl+R ... are the program's
    startSound();
    if (e.altKey && e.key === 'Enter') return toggleFullscreen();
    if (e.key === 'F5' && e.altKey) return save(page.view.viewPicture(), shotName('-window'));
    if (ended) return restart();
    const leftAlt = e.altKey && !e.getModifierState('AltGraph');
    queueKey(e.key, e.code, (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (leftAlt ? 4 : 0));
  });
  // The mouse wheel as Up and Down, as in the window: three at most a turn.
  window.addEventListener('wheel', (e) => {
    e.preventDefault();
    if (ended || e.deltaY === 0) return;
    const key = e.deltaY < 0 ? 'ArrowUp' : 'ArrowDown';
    const notches = Math.min(3, Math.max(1, Math.round(Math.abs(e.deltaMode === 0 ? e.deltaY / 100 : e.deltaY))));
    for (let i = 0; i < notches; i++) queueKey(key, key);
  }, { passive: false });
  screenBox.addEventListener('mousedown', () => {
    if (body.classList.contains('touch')) return;
    screenBox.focus();
    startSound();
    if (ended) restart();
  });
  page.touch.connect((key, code) => queueKey(key, code), () => {
    startSound();
    if (ended) restart();
  });

  // The address follows what is open: an article's name while one is read
  // (the text of the page's first rows is the article's, by the digest of
  // each article the build lists in articles.json), nothing in the menus.
  let articles = null;
  let followTimer = null;
  let shownHash = location.hash;
  function followArticle() {
    if (program !== 'zine' || !articles) return;
    clearTimeout(followTimer);
    followTimer = setTimeout(matchArticle, 100);
  }
  async function matchArticle() {
    const reading = page.view.reading();
    if (!reading || reading.field.found) return;
    let wanted = location.hash;
    if (reading.menu.found) {
      if (location.hash.startsWith('#article=')) wanted = '';
    } else {
      const name = await openArticle();
      if (!name) return;
      wanted = `#article=${encodeURIComponent(name)}`;
    }
    if (wanted === location.hash) return;
    history.replaceState(null, '', location.pathname + location.search + wanted);
    shownHash = location.hash;
  }
  async function openArticle() {
    if (!crypto.subtle) return '';
    for (const a of articles) {
      let text = '';
      for (let r = 0; r < a.rows; r++) text += `${page.view.text(r)}\n`;
      const digest = await crypto.subtle.digest('SHA-1', new TextEncoder().encode(text));
      const hex = Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
      if (hex === a.sha1) return a.name;
    }
    return '';
  }
  window.addEventListener('hashchange', () => {
    if (location.hash !== shownHash) location.reload();  // a link typed or followed into this page
  });

  // The program: its files fetched here, with progress, and named in plain
  // words when one is missing; then PROGRAM.js, which finds them in Module.
  class LoadError extends Error {}
  function fail(message) {
    loading.hidden = true;
    say(message);
    mq.loadError = message;
  }

  async function request(name) {
    let response;
    try {
      response = await fetch(versioned(name), { credentials: 'same-origin' });
    } catch (e) {
      throw new LoadError(`${name} could not be fetched: the network failed (${e.message}).`);
    }
    if (!response.ok)
      throw new LoadError(`${name} is missing on the server (${response.status} ${response.statusText}): build the page again with make web.`);
    return response;
  }

  // A file's bytes, counted into the progress bar as they come.
  async function download(name, progress, response) {
    response = response || await request(name);
    const expected = sizes[name] || Number(response.headers.get('Content-Length')) || 0;
    progress.add(name, expected);
    const reader = response.body.getReader();
    const chunks = [];
    let got = 0;
    for (;;) {
      let part;
      try {
        part = await reader.read();
      } catch (e) {
        throw new LoadError(`${name} could not be fetched: the network failed (${e.message}).`);
      }
      if (part.done) break;
      chunks.push(part.value);
      got += part.value.length;
      progress.set(name, got);
    }
    const bytes = new Uint8Array(got);
    let at = 0;
    for (const c of chunks) {
      bytes.set(c, at);
      at += c.length;
    }
    return bytes.buffer;
  }

  function progressBar() {
    const bar = loading.querySelector('progress'), words = loading.querySelector('span');
    const files = new Map();
    function show() {
      let total = 0, got = 0;
      for (const f of files.values()) {
        total += f.expected;
        got += Math.min(f.got, f.expected || f.got);
      }
      bar.max = Math.max(total, 1);
      bar.value = got;
      words.textContent = `Loading ${program === 'zine' ? 'the magazine' : 'the sound setup'}: ${Math.round(got / 1024)} of ${Math.round(total / 1024)} KiB`;
    }
    return {
      add(name, expected) {
        files.set(name, { expected, got: 0 });
        show();
      },
      set(name, got) {
        files.get(name).got = got;
        show();
      },
    };
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = src;
      s.onload = resolve;
      s.onerror = () => reject(new LoadError(`${src.split('?')[0]} is missing on the server: build the page again with make web.`));
      document.body.append(s);
    });
  }

  // A new build waiting in the service worker takes over before anything
  // of this one is fetched, and the page loads again from it: files of two
  // builds never meet in one page.
  async function newBuildFirst() {
    if (!('serviceWorker' in navigator)) return false;
    const registration = await navigator.serviceWorker.getRegistration().catch(() => null);
    if (!registration || !registration.waiting || !navigator.serviceWorker.controller) return false;
    await new Promise((resolve) => {
      navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true });
      registration.waiting.postMessage('take over');
      setTimeout(resolve, 3000);
    });
    location.reload();
    return true;
  }

  // Once a picture is up: keep the page and its files for offline reading.
  function offerOffline() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('no offline copy:', e));
  }

  async function start() {
    if (location.protocol === 'file:') {
      fail('This page must be served, not opened as a file: run make serve-web in the source folder and open the address it prints.');
      return;
    }
    loading.hidden = false;
    const progress = progressBar();
    // Everything is asked for at once. The program is compiled as it comes
    // (the browser keeps the compiled code for the next visit), a copy of
    // its stream counted for the progress bar.
    const wasm = request(`${program}.wasm`);
    const compiled = wasm.then((r) => {
      download(`${program}.wasm`, progress, r.clone()).catch(() => {});
      return WebAssembly.compileStreaming(r);
    }).then((m) => {
      performance.mark('program-compiled');
      return m;
    });
    const data = program === 'zine' ? download('zine.data', progress).then((d) => {
      performance.mark('files-fetched');
      return d;
    }) : Promise.resolve(null);
    if (program === 'zine') fetch(versioned('articles.json')).then((r) => r.ok && r.json()).then((a) => { articles = a || null; }, () => {});
    const savedFiles = page.files.load().then(() => performance.mark('saved-files-read'));
    if (await newBuildFirst()) return;
    try {
      const [module, bytes] = await Promise.all([compiled.catch((e) => {
        if (e instanceof LoadError) throw e;
        throw new LoadError(`${program}.wasm could not be compiled: ${e.message}`);
      }), data]);
      window.Module = {
        preRun: [() => {
          addRunDependency('saved-files');
          savedFiles.then(() => removeRunDependency('saved-files'));
        }],
        onRuntimeInitialized: () => {
          performance.mark('program-starts');
          page.files.lay(startFont);
        },
        instantiateWasm(imports, receive) {
          WebAssembly.instantiate(module, imports).then((instance) => receive(instance),
            (e) => fail(`${program}.wasm could not be started: ${e.message}`));
          return {};
        },
        getPreloadedPackage: () => bytes,
        thisProgram: program,
        print: (text) => console.log(text),
        printErr: (text) => {
          console.warn(text);
          if (!ended) return say(text);
          closingWords.push(text);
          say(endedWords(mq.exitCode));
        },
        onAbort: (what) => fail(`${program} stopped: ${what}`),
      };
      performance.mark('program-fetched');
      await loadScript(versioned(`${program}.js`));
    } catch (e) {
      if (e instanceof LoadError) fail(`${program === 'zine' ? 'The magazine' : 'The sound setup'} could not start: ${e.message}`);
      else fail(`${program} could not start: ${e}`);
    }
  }

  // #font=N: the magazine starts in that font, as if it had been chosen
  // last time (the settings file's font byte), when its settings file is
  // whole.
  function startFont() {
    const font = hash.get('font');
    if (program !== 'zine' || font === null) return;
    const n = Number(font);
    const settings = '/magazine/mq-03.cfg';
    if (!/^[0-6]$/.test(font) || !FS.analyzePath(settings).exists) {
      console.warn(`#font=${font}: fonts are numbered 0 to 6`);
      return;
    }
    const bytes = FS.readFile(settings);
    if (bytes.length < 3) return;
    bytes[2] = n;
    FS.writeFile(settings, bytes);
  }

  screenBox.focus();
  start();
})();
