// Touch: everything a reader at the keyboard can do, with the keys that
// reader would press, so the programs run as they always do.
//   - In a menu a tap on an entry moves the bar there (Up or Down, as many
//     as it takes) and chooses it (Enter); a swipe moves the bar.
//   - Elsewhere (an article) a vertical swipe glides the text: its speed
//     picks Down or Up and as many PgDn or PgUp as make up the speed, the
//     keys the viewer takes; a tap stops it (Space).
//   - In an input field a text field lies over the edited line: a tap there
//     brings up the system's keyboard, and what is typed goes in as keys.
//   - A bar of controls beside the picture (below it on a portrait screen)
//     has Back (Esc) and, while a field is edited, the keys the system's
//     keyboard lacks. It shows once the page is touched.
(function () {
  'use strict';
  const page = window.mqPage = window.mqPage || {};
  const screenBox = document.getElementById('screen');
  const controls = document.getElementById('controls');
  const field = document.getElementById('field');
  const TAP_PX = 10, TAP_MS = 600, DOUBLE_TAP_MS = 350, FRAME_HZ = 70.086;

  let key = () => {};        // set by page.js: (name) queues one key
  let touched = () => {};    // set by page.js: a touch happened (sound, restart)
  let gesture = null;        // the touch under way
  let lastChoice = 0;        // when the last tap chose an entry

  const keyEvent = {
    Up: ['ArrowUp', 'ArrowUp'], Down: ['ArrowDown', 'ArrowDown'], Left: ['ArrowLeft', 'ArrowLeft'],
    Right: ['ArrowRight', 'ArrowRight'], PgUp: ['PageUp', 'PageUp'], PgDn: ['PageDown', 'PageDown'],
    Home: ['Home', 'Home'], End: ['End', 'End'], Enter: ['Enter', 'Enter'], Esc: ['Escape', 'Escape'],
    Space: [' ', 'Space'], Backspace: ['Backspace', 'Backspace'], Ins: ['Insert', 'Insert'], Del: ['Delete', 'Delete'],
  };
  const press = (name, times = 1) => {
    for (let i = 0; i < times; i++) key(...keyEvent[name]);
  };

  function useTouch() {
    if (document.body.classList.contains('touch')) return;
    document.body.classList.add('touch');
    controls.hidden = false;
    if (page.layout) page.layout();
  }

  const reading = () => page.view.reading();
  const inMenu = () => reading() && reading().menu.found;
  const inField = () => reading() && reading().field.found;

  // A tap on a menu entry: the bar goes there, and Enter chooses it.
  function tapMenu(cell) {
    const m = reading().menu;
    if (cell.row < m.firstRow || cell.row >= m.firstRow + m.rows || cell.column < m.left - 1 || cell.column > m.right + 1)
      return;
    const now = performance.now();
    if (now - lastChoice < DOUBLE_TAP_MS) return;  // a double tap chooses once
    lastChoice = now;
    const moves = cell.row - m.highlighted;
    press(moves > 0 ? 'Down' : 'Up', Math.abs(moves));
    press('Enter');
  }

  function tap(cell) {
    if (inField()) {
      field.focus();
      return;
    }
    if (inMenu()) {
      if (cell) tapMenu(cell);
      return;
    }
    press('Space');  // stops a gliding article; any key where one is awaited
  }

  // A swipe's speed in scan lines a frame, as the viewer counts them (plus:
  // towards the article's end), set through the viewer's own keys: Down or
  // Up set 4, each PgDn or PgUp adds 16 (6 near the ends).
  function glide(linesPerFrame) {
    const speed = Math.abs(linesPerFrame);
    if (speed < 1) return;
    const pushes = Math.min(6, Math.max(0, Math.round((speed - 4) / 16)));
    if (linesPerFrame > 0) {
      press('Down');
      press('PgDn', pushes);
    } else {
      press('Up');
      press('PgUp', pushes);
    }
  }

  function start(e) {
    useTouch();
    if (e.touches.length !== 1) {
      gesture = null;
      return;
    }
    const t = e.touches[0];
    gesture = { x: t.clientX, y: t.clientY, t: performance.now(), moved: false, rowsMoved: 0, samples: [[performance.now(), t.clientY]] };
  }

  function move(e) {
    if (!gesture || e.touches.length !== 1) return;
    const t = e.touches[0];
    const now = performance.now();
    gesture.samples.push([now, t.clientY]);
    while (gesture.samples.length > 2 && now - gesture.samples[0][0] > 120) gesture.samples.shift();
    const dy = t.clientY - gesture.y;
    if (Math.abs(dy) > TAP_PX || Math.abs(t.clientX - gesture.x) > TAP_PX) gesture.moved = true;
    if (gesture.moved && inMenu()) {
      // The bar follows the finger, an entry a row's height.
      const rowHeight = page.view.box().h / 25;
      const rowsNow = Math.trunc(dy / rowHeight);
      if (rowsNow !== gesture.rowsMoved) {
        press(rowsNow > gesture.rowsMoved ? 'Down' : 'Up', Math.abs(rowsNow - gesture.rowsMoved));
        gesture.rowsMoved = rowsNow;
      }
    }
  }

  function end(e) {
    const g = gesture;
    gesture = null;
    if (!g) return;
    touched();
    const t = e.changedTouches[0];
    if (!g.moved && performance.now() - g.t < TAP_MS * 4) {
      tap(page.view.cellAt(t.clientX, t.clientY));
      return;
    }
    if (!g.moved || inMenu() || inField()) return;
    // The finger's speed over its last tenth of a second, in scan lines a
    // frame: moving up moves the text up, towards the article's end.
    const [t0, y0] = g.samples[0];
    const elapsed = (performance.now() - t0) / 1000;
    if (elapsed <= 0) return;
    const linesPerPixel = 400 / page.view.box().h;
    glide(-(t.clientY - y0) / elapsed * linesPerPixel / FRAME_HZ);
  }

  for (const [type, f] of [['touchstart', start], ['touchmove', move], ['touchend', end]])
    screenBox.addEventListener(type, (e) => {
      e.preventDefault();  // no scrolling, zooming or mouse events made up from touches
      f(e);
    }, { passive: false });
  screenBox.addEventListener('touchcancel', () => { gesture = null; });
  screenBox.addEventListener('contextmenu', (e) => {
    if (document.body.classList.contains('touch')) e.preventDefault();
  });

  // The controls: each sends its key; none takes the focus from the field.
  controls.addEventListener('pointerdown', (e) => e.preventDefault());
  controls.addEventListener('click', (e) => {
    const b = e.target.closest('button[data-key]');
    if (!b) return;
    touched();
    press(b.dataset.key);
    if (b.dataset.key !== 'Esc' && inField()) field.focus();
  });
  document.getElementById('keyboard').addEventListener('click', () => field.focus());

  // The field over the edited line. Keys with names go in as they are;
  // text comes through input events (a system keyboard's words, its
  // corrections), sent as the difference to what the field held before.
  let held = '';
  field.addEventListener('keydown', (e) => {
    if (e.isComposing || e.keyCode === 229) return;
    const names = { Enter: 'Enter', Backspace: 'Backspace', Delete: 'Del', ArrowLeft: 'Left', ArrowRight: 'Right',
      ArrowUp: 'Up', ArrowDown: 'Down', Home: 'Home', End: 'End', Insert: 'Ins', Escape: 'Esc' };
    if (e.ctrlKey || e.altKey || e.metaKey) return;  // the page's keys, as anywhere
    if (names[e.key]) {
      press(names[e.key]);
      if (e.key === 'Enter' || e.key === 'Escape') clearField();
    } else if (e.key.length === 1) {
      key(e.key, e.code);
    } else {
      return;
    }
    e.preventDefault();
    e.stopPropagation();
  });
  function typed() {
    const now = field.value;
    let same = 0;
    while (same < held.length && same < now.length && held[same] === now[same]) same++;
    press('Backspace', held.length - same);
    for (const c of now.slice(same)) key(c, '');
    held = now;
  }
  field.addEventListener('input', (e) => {
    if (!e.isComposing) typed();
  });
  field.addEventListener('compositionend', typed);
  function clearField() {
    field.value = '';
    held = '';
  }

  // The field follows the edited line; the controls for editing show with it.
  let fieldRow = -1;
  page.view.onReading((r) => {
    document.body.classList.toggle('editing', r.field.found);
    if (!r.field.found) {
      field.hidden = true;
      if (document.activeElement === field) screenBox.focus();
      return;
    }
    if (r.field.row !== fieldRow) clearField();
    fieldRow = r.field.row;
    placeField();
    field.hidden = !document.body.classList.contains('touch');
  });
  function placeField() {
    const r = reading();
    if (!r || !r.field.found) return;
    const cell = page.view.cellRect(r.field.first, r.field.row);
    Object.assign(field.style, { left: `${cell.x}px`, top: `${cell.y}px`, width: `${cell.w * (r.field.length + 1)}px`, height: `${cell.h}px` });
  }

  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) useTouch();

  page.touch = {
    placeField,
    connect(sendKey, onTouch) {
      key = sendKey;
      touched = onTouch;
    },
  };
})();
