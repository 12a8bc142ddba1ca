// The picture and the text on the page. The program sends bands of the text
// page drawn at the size they are shown, each into a canvas of its own, and
// the device row to show at the top: the bands stand one below the other in
// a strip that is only moved, so an article gliding by costs the page a
// move and now and then a band, never a whole picture at the shown size.
// The canvases are low-latency ones (desynchronized), which the browser
// hands to its compositor only when they are drawn in, not at every frame;
// they are kept for reuse, as new memory costs more than drawing.
//
// Over the rows lies the text layer: the characters of every row of the
// text page as text, transparent, where they are in the picture, for screen
// readers, selecting and copying, and the browser's find. A live region
// says the menu entry under the bar whenever it moves.
(function () {
  'use strict';
  const W = 720, H = 400, TEXT_ROWS = 204;
  const page = window.mqPage = window.mqPage || {};
  const screenBox = document.getElementById('screen');  // the picture's place: clips
  const strip = document.getElementById('strip');       // the bands, moved as one
  const bandsBox = document.getElementById('bands');
  const textBox = document.getElementById('text');
  const announce = document.getElementById('announce');

  let dpr = 1;
  let size = { w: W, h: H };          // device pixels of the picture
  let box = { x: 0, y: 0, w: W, h: H };  // CSS pixels of the picture on the page
  const bands = new Map();            // band -> its canvas
  const spare = [];                   // canvases of bands dropped, for the next ones
  let top = 0;                        // device row of the page shown at the top
  const texts = [];                   // page row -> its text
  const textRows = [];                // page row -> its element
  let reading = null;
  let listeners = [];

  // Device row where page scan line `line` begins, as the program counts.
  const deviceRow = (line) => Math.floor(line * size.h / H);

  // Places the picture at 4:3 in the rectangle (x, y, w, h) of CSS pixels,
  // aligned as asked, on whole device pixels so nothing is resampled.
  function place(x, y, w, h, align) {
    dpr = window.devicePixelRatio || 1;
    const aw = Math.max(1, Math.floor(w * dpr)), ah = Math.max(1, Math.floor(h * dpr));
    let pw = aw, ph = Math.floor(aw * 3 / 4);
    if (ph > ah) {
      ph = ah;
      pw = Math.floor(ah * 4 / 3);
    }
    const left = Math.round(x * dpr) + (align === 'start' ? 0 : Math.floor((aw - pw) / 2));
    const topPx = Math.round(y * dpr) + (align === 'start' ? 0 : Math.floor((ah - ph) / 2));
    box = { x: left / dpr, y: topPx / dpr, w: pw / dpr, h: ph / dpr };
    Object.assign(screenBox.style, { left: `${box.x}px`, top: `${box.y}px`, width: `${box.w}px`, height: `${box.h}px` });
    if (pw !== size.w || ph !== size.h) {
      size = { w: pw, h: ph };
      for (const r of textRows.keys()) if (textRows[r]) placeTextRow(r);
      placeStrip();
    }
    return box;
  }

  function placeStrip() {
    strip.style.transform = `translateY(${-top / dpr}px)`;
  }

  function canvasFor(w, h) {
    const i = spare.findIndex((c) => c.width === w && c.height === h);
    if (i >= 0) return spare.splice(i, 1)[0];
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    c.context = c.getContext('2d', { alpha: false, desynchronized: true });
    return c;
  }

  function release(c) {
    c.remove();
    if (spare.length < 16) spare.push(c);
  }

  function band(b, y, w, h, rgba) {
    let c = bands.get(b);
    if (c && (c.width !== w || c.height !== h)) {
      release(c);
      c = null;
    }
    if (!c) {
      c = canvasFor(w, h);
      bandsBox.append(c);
      bands.set(b, c);
    }
    c.context.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, w * h * 4), w, h), 0, 0);
    c.deviceY = y;
    c.style.width = `${w / dpr}px`;
    c.style.height = `${h / dpr}px`;
    c.style.transform = `translateY(${y / dpr}px)`;
  }

  function dropBand(b) {
    const c = bands.get(b);
    if (c) release(c);
    bands.delete(b);
  }

  function dropAll() {
    for (const c of bands.values()) release(c);
    bands.clear();
  }

  function view(y) {
    top = y;
    placeStrip();
  }

  // The view as it is on the screen (Alt+F5), from the bands shown.
  function viewPicture() {
    const shot = document.createElement('canvas');
    shot.width = size.w;
    shot.height = size.h;
    const context = shot.getContext('2d', { alpha: false });
    for (const c of bands.values()) context.drawImage(c, 0, c.deviceY - top);
    return shot;
  }

  // The text layer: one element a row of the text page, made when the row
  // first has text, sized so its 80 characters span the picture.
  function placeTextRow(r) {
    const e = textRows[r];
    const y = deviceRow(r * 16), h = deviceRow(r * 16 + 16) - y;
    e.style.top = `${y / dpr}px`;
    e.style.height = `${h / dpr}px`;
    e.style.lineHeight = `${h / dpr}px`;
  }

  function fitText() {
    // Characters 80 to the picture's width: the font's own advance, then
    // spacing added or taken to make up the difference.
    const fontPx = box.h / 25 * 0.8;
    const measure = document.createElement('canvas').getContext('2d');
    measure.font = `${fontPx}px monospace`;
    const advance = measure.measureText('M'.repeat(80)).width / 80;
    textBox.style.fontSize = `${fontPx}px`;
    textBox.style.letterSpacing = `${box.w / 80 - advance}px`;
  }

  function textRow(r, text) {
    if (r < 0 || r >= TEXT_ROWS) return;
    texts[r] = text;
    let e = textRows[r];
    if (!e) {
      if (!text) return;
      e = textRows[r] = document.createElement('div');
      textBox.append(e);
      placeTextRow(r);
    }
    e.textContent = text;
  }

  // The 25 rows of text on the screen now.
  function screenText() {
    const first = reading ? reading.topRow : 0;
    const out = [];
    for (let r = first; r < first + 25; r++) out.push(texts[r] || '');
    return out;
  }

  function screen(n) {
    const previous = reading;
    reading = {
      menu: { found: n[0] === 1, firstRow: n[1], rows: n[2], left: n[3], right: n[4], highlighted: n[5] },
      field: { found: n[6] === 1, row: n[7], first: n[8], length: n[9], caret: n[10] },
      topRow: n[11],
    };
    const label = highlightedEntry();
    if (label !== (previous ? highlightedEntryOf(previous) : null) && label) announce.textContent = label;
    for (const f of listeners) f(reading);
  }

  function highlightedEntryOf(state) {
    if (!state || !state.menu.found) return '';
    const text = texts[state.topRow + state.menu.highlighted] || '';
    return text.slice(state.menu.left, state.menu.right + 1).trim();
  }
  const highlightedEntry = () => highlightedEntryOf(reading);

  // CSS pixels of a screen cell (0-based column and row) inside the picture.
  function cellRect(column, r) {
    const cw = box.w / 80;
    const y0 = deviceRow(r * 16) / dpr, y1 = deviceRow(r * 16 + 16) / dpr;
    return { x: column * cw, y: y0, w: cw, h: y1 - y0 };
  }

  // The screen cell under a point of the page, or null outside the picture.
  function cellAt(clientX, clientY) {
    const rect = screenBox.getBoundingClientRect();
    const x = clientX - rect.left, y = clientY - rect.top;
    if (x < 0 || y < 0 || x >= rect.width || y >= rect.height) return null;
    return { column: Math.floor(x / rect.width * 80), row: Math.floor(y / rect.height * 25) };
  }

  page.view = {
    place, fitText, band, dropBand, dropAll, view, viewPicture, textRow, screenText, screen, cellRect, cellAt,
    highlightedEntry,
    size: () => size,
    top: () => top,
    box: () => box,
    reading: () => reading,
    onReading: (f) => listeners.push(f),
    text: (r) => texts[r] || '',
  };
})();
