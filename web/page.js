// The web page's side of the program: the canvas the screen is drawn on, the keys typed
// and pasted, the live region that reads the run out, and the printed page. The program
// (compiled to WebAssembly) calls window.talivornexaPage; tests and benchmarks read what
// the page shows through window.talivornexa.
'use strict';

(() => {
  const {COLS, ROWS, WIDTH, HEIGHT, CURSOR_HALF_PERIOD_MS, PALETTE, drawCell, Cursor} =
      window.talivornexaCells;
  const {namedKind, keyDownKeys, pressedKey, textKeys, EDIT_KINDS, ReplyField} =
      window.talivornexaKeys;

  const font = window.talivornexaFont;
  const glyphs = Uint8Array.from(atob(font.glyphs), (c) => c.charCodeAt(0));

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', {alpha: false});
  const image = context.createImageData(WIDTH, HEIGHT);
  const pixels = new Uint32Array(image.data.buffer);
  const input = document.getElementById('keys');

  // What the program has sent, which the canvas shows: each cell's character (Unicode) and
  // its attributes, the PC's.
  const cells = new Uint16Array(COLS * ROWS * 2);
  const cursor = new Cursor();
  const record = window.talivornexaRecord ? {frames: [], keyLatencies: [], keyTimes: []} : null;
  let firstFrameAt = null;
  // Each character's glyph in the font, which is in code page 437's order.
  const glyphOf = new Map();
  font.unicode.forEach((ch, byte) => {
    if (!glyphOf.has(ch) || ch === byte) glyphOf.set(ch, byte);
  });
  // The page's elements laid out beside the screen, as the screen's view has them: taken
  // before the line view can be shown, which lays out other elements in their place.
  const main = canvas.parentElement;
  const beside = [...main.children].filter(
      (element) => element !== canvas && getComputedStyle(element).position === 'static');
  // The live region, the line view and the reply field.
  const lines = window.talivornexaLines({screen: () => cellsOf(cells)});

  function drawAt(index) {
    drawCell(pixels, glyphs, index, glyphOf.get(cells[index * 2]), cells[index * 2 + 1],
             cursor.lit && index === cursor.index());
  }

  function paint() {
    context.putImageData(image, 0, 0);
  }

  // The rows that changed, from `firstRow` on (none when it is 0), and the cursor.
  function draw(sent, firstRow, row, col, cursorShown) {
    const first = (firstRow - 1) * COLS;
    if (firstRow > 0) cells.set(sent, first * 2);
    for (let i = 0; i < sent.length / 2; ++i) drawAt(first + i);
    for (const i of cursor.place(row, col, cursorShown)) drawAt(i);
    paint();
    restartBlink();
    const now = performance.now();
    if (firstFrameAt === null) firstFrameAt = now;
    if (record) {
      record.frames.push({at: now, cells: Array.from(cells), rows: sent.length / 2 / COLS, row, col,
                          cursorShown});
      if (queue.length === head) {
        for (const t of record.keyTimes) record.keyLatencies.push(now - t);
        record.keyTimes = [];
      }
    }
  }

  let blinkTimer = null;
  function restartBlink() {
    clearInterval(blinkTimer);
    blinkTimer = null;
    if (!cursor.blinks()) return;
    blinkTimer = setInterval(() => {
      if (cursor.tick()) drawAt(cursor.index());
      paint();
    }, CURSOR_HALF_PERIOD_MS);
  }

  // The screen as large as fits the window beside the page's other lines, re-fitted when
  // the window or its pixel ratio (a zoom, another monitor) changes; in the line view too,
  // which gives way to the screen once that would be read.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const margin = parseFloat(getComputedStyle(canvas).marginTop) * 2;
    const others = beside.reduce((sum, element) => sum + element.offsetHeight, 0);
    const size = window.talivornexaFit.screenSize(WIDTH, HEIGHT, window.innerWidth - margin,
                                                  window.innerHeight - margin - others, ratio);
    canvas.style.width = `${size.cssWidth}px`;
    canvas.style.height = `${size.cssHeight}px`;
    // Shrunk below a device pixel each, its pixels are blended rather than dropped.
    canvas.classList.toggle('shrunk', size.scale < 1);
  }
  function fitOnRatioChange() {
    const ratio = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    ratio.addEventListener('change', () => {
      fit();
      fitOnRatioChange();
    }, {once: true});
  }

  // Keys as the program takes them: the kind of key above `keyShift`, a typed character's
  // Unicode value below. The shift and the kinds come from the program; keys typed before
  // it has said are kept by their kinds' names until it has.
  let keyShift = null;
  let kinds = null;
  let namedKeys = null;
  let promptKinds = null;
  const queue = [];
  let head = 0;
  let wake = null;
  let entersTaken = 0;
  let keysTyped = 0;

  function push(typed) {
    keysTyped += typed.length;
    for (const key of typed) {
      queue.push(key);
      if (record) record.keyTimes.push(performance.now());
    }
    if (wake && typed.length > 0) {
      const resolve = wake;
      wake = null;
      resolve();
    }
  }

  const field = new ReplyField();
  // A key typed on the keyboard leaves the reply field's text as the reply now has it.
  function keepField(typed) {
    for (const [kind] of typed) {
      if (kind === 'Erase') {
        input.value = [...input.value].slice(0, -1).join('');
      } else if (kind !== 'Char' && kind !== 'Pending' && !promptKinds?.has(kind)) {
        input.value = '';
      }
    }
    field.reset(input.value);
  }

  // Keys reach the run only from the screen's reply field, where the focus is while the
  // screen has it; on any other control they are the browser's. Before the program has
  // handed its key table over, a key that types no character is kept as pressed, to be
  // read by the table once it has come.
  function onKeyDown(event) {
    const typed = keyDownKeys(event, namedKeys || []);
    if (typed === null) {
      const pressed = namedKeys === null ? pressedKey(event) : null;
      if (pressed) push([['Pending', pressed]]);
      return;
    }
    event.preventDefault();
    push(typed);
    keepField(typed);
  }

  // An on-screen keyboard's edits that are keys; everything else it puts in the field is
  // taken once the field settles.
  function onBeforeInput(event) {
    const kind = EDIT_KINDS[event.inputType];
    if (kind === undefined || field.composing || event.isComposing) return;
    event.preventDefault();
    push([[kind, 0]]);
    keepField([[kind, 0]]);
  }

  function onInput(event) {
    if (event.isComposing) return;
    const typed = field.changed(input.value);
    push(typed);
    if (typed.some(([kind]) => kind === 'Enter')) keepField([['Enter', 0]]);
  }

  function onCompositionEnd() {
    const typed = field.compositionEnd(input.value);
    push(typed);
    if (typed.some(([kind]) => kind === 'Enter')) keepField([['Enter', 0]]);
  }

  function onPaste(event) {
    event.preventDefault();
    push(textKeys(event.clipboardData.getData('text/plain')));
  }

  // Focus is seen: a ring around the screen while it has it, and a line asking for it
  // while it has not; the cursor blinks only with it.
  function onFocusChange() {
    const focused = document.activeElement === input;
    main.classList.toggle('focused', focused);
    cursor.focus(focused);
    drawAt(cursor.index());
    paint();
    restartBlink();
  }

  // The printed page, laid out for the printer by the print style sheet, and the same
  // bytes as a file to save. The program hands over its printer's page, which is UTF-8.
  function offerCopy(bytes, name) {
    document.getElementById('page').textContent = window.talivornexaPrinted.pageText(bytes);
    const link = document.getElementById('save');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'text/plain'}));
    link.download = name;
    document.getElementById('copy').hidden = false;
    fit();
    setTimeout(() => window.print(), 0);
  }

  // The keys kept as pressed before the table came, read by it now; those it has no row
  // for are the browser's, too late.
  function readPending() {
    for (let i = head; i < queue.length; ++i) {
      if (queue[i][0] !== 'Pending') continue;
      const kind = namedKind(queue[i][1], namedKeys);
      queue[i] = kind === null ? null : [kind, 0];
      if (kind === null) --keysTyped;
    }
    const kept = queue.slice(head).filter((key) => key !== null);
    queue.length = 0;
    head = 0;
    queue.push(...kept);
  }

  // Before a run (web/start.js makes a new program for each): nothing of the last one's
  // keys or page is left.
  function newRun() {
    queue.length = 0;
    head = 0;
    wake = null;
    lines.newRun();
    input.value = '';
    field.reset();
    const link = document.getElementById('save');
    if (link.href.startsWith('blob:')) URL.revokeObjectURL(link.href);
    link.href = '#';
    document.getElementById('copy').hidden = true;
    document.getElementById('page').textContent = '';
  }

  window.talivornexaPage = {
    draw,
    fit,
    sleep: (ms) => {
      lines.flush();
      return new Promise((resolve) => setTimeout(resolve, ms));
    },
    takeKey() {
      if (head === queue.length) return -1;
      const [kind, ch] = queue[head++];
      if (head === queue.length) {
        queue.length = 0;
        head = 0;
      }
      const number = typeof kind === 'number' ? kind : kinds[kind];
      if (number === kinds.Enter) ++entersTaken;
      return number * 2 ** keyShift + ch;
    },
    waitKey: () => {
      lines.flush();
      return new Promise((resolve) => { wake = resolve; });
    },
    yieldNow: window.talivornexaTurns.turnGiver(),
    defineKeys(shift, given) {
      keyShift = shift;
      kinds = given.kinds;
      // The table's kinds by the names the page types them by, where it has one.
      const nameOf = new Map(Object.entries(kinds).map(([name, number]) => [number, name]));
      namedKeys = given.keys.map((row) => ({...row, kind: nameOf.get(row.kind) ?? row.kind}));
      promptKinds = new Set(given.keys.filter((row) => row.prompt).map((row) => row.kind));
      readPending();
    },
    plainLines: lines.add,
    // The reply as the program has it, which the field then holds: once the program has
    // taken every key queued (else the field would go back to an older reply), and not
    // while an input method composes in it.
    reply(typed, number) {
      lines.keypad(number);
      if (queue.length > head || field.composing) return;
      if (input.value !== typed) input.value = typed;
      field.reset(typed);
    },
    offerCopy,
    newRun,
  };

  // Cells as they are seen: the character, its colours as 0xRRGGBB.
  const cellsOf = (values) => Array.from({length: COLS * ROWS}, (_, i) => ({
    ch: String.fromCodePoint(values[i * 2]),
    fg: PALETTE[values[i * 2 + 1] & 15],
    bg: PALETTE[values[i * 2 + 1] >> 4 & 15],
  }));

  // What the page shows, for tests and benchmarks.
  window.talivornexa = {
    cells: () => cellsOf(cells),
    // Every frame drawn, when window.talivornexaRecord was set before the page loaded.
    frames: () => record.frames.map((f) => ({
      at: f.at, cells: cellsOf(f.cells), rows: f.rows,
      cursor: {row: f.row, col: f.col, shown: f.cursorShown},
    })),
    cursor: () => ({row: cursor.row, col: cursor.col, shown: cursor.shown, lit: cursor.lit}),
    // The screen's rows as the text they show.
    screenRows: () => Array.from({length: ROWS}, (_, r) => Array.from(
        {length: COLS}, (_, c) => String.fromCodePoint(Math.max(cells[(r * COLS + c) * 2], 0x20)))
        .join('')),
    waiting: () => wake !== null && head === queue.length,
    entersTaken: () => entersTaken,
    keysTyped: () => keysTyped,
    started: () => kinds !== null,
    keysQueued: () => queue.length - head,
    liveText: lines.text,
    linesHeld: lines.held,
    firstFrameAt: () => firstFrameAt,
    record,
  };

  context.imageSmoothingEnabled = false;
  fit();
  fitOnRatioChange();
  window.addEventListener('resize', fit);
  input.addEventListener('keydown', onKeyDown);
  input.addEventListener('paste', onPaste);
  input.addEventListener('beforeinput', onBeforeInput);
  input.addEventListener('input', onInput);
  input.addEventListener('compositionstart', () => field.compositionStart());
  input.addEventListener('compositionend', onCompositionEnd);
  input.addEventListener('focus', onFocusChange);
  input.addEventListener('blur', onFocusChange);
  canvas.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    input.focus();
  });
  input.focus();
  onFocusChange();
})();
