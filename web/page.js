// The web page's side of the program: the canvas the screen is drawn on, the keys typed
// and pasted, the live region that reads the run out, and the printed page. The program
// (compiled to WebAssembly) calls window.talivornexaPage; tests and benchmarks read what
// the page shows through window.talivornexa.
'use strict';

(() => {
  const COLS = 80;
  const ROWS = 25;
  const CELL_WIDTH = 9;
  const CELL_HEIGHT = 16;
  const GLYPH_WIDTH = 8;
  const WIDTH = COLS * CELL_WIDTH;
  const HEIGHT = ROWS * CELL_HEIGHT;
  // The characters whose last pixel column goes on into the ninth, as on a VGA: the line
  // drawing ones, so that their lines join.
  const JOINED_FIRST = 0xc0;
  const JOINED_LAST = 0xdf;
  // The cursor's scan lines, and its half period: a VGA toggles it every 8 frames at 70 Hz.
  const CURSOR_FIRST_LINE = 14;
  const CURSOR_LAST_LINE = 15;
  const CURSOR_HALF_PERIOD_MS = 8000 / 70;
  const PALETTE = [
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
  ];

  const font = window.talivornexaFont;
  const glyphs = Uint8Array.from(atob(font.glyphs), (c) => c.charCodeAt(0));
  // The canvas's pixels as 32-bit values in its byte order (RGBA in memory).
  const pixelOf = PALETTE.map((rgb) =>
    (0xff << 24 | (rgb & 0xff) << 16 | (rgb & 0xff00) | (rgb >> 16 & 0xff)) >>> 0);

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', {alpha: false});
  const image = context.createImageData(WIDTH, HEIGHT);
  const pixels = new Uint32Array(image.data.buffer);
  const input = document.getElementById('keys');

  // What the program last sent, and what the canvas shows of it.
  const cells = new Uint8Array(COLS * ROWS * 3);
  const drawn = new Uint8Array(COLS * ROWS * 3).fill(0xff);
  const cursor = {row: 1, col: 1, shown: false, lit: false};
  const record = window.talivornexaRecord ? {frames: [], keyLatencies: [], keyTimes: []} : null;
  let firstFrameAt = null;
  // The live region, the line view and the reply field.
  const lines = window.talivornexaLines({
    screen: () => cellsOf(drawn),
    keysQueued: () => queue.length - head,
  });

  function drawCell(index, withCursor) {
    const ch = cells[index * 3];
    const fg = pixelOf[cells[index * 3 + 1] & 15];
    const bg = pixelOf[cells[index * 3 + 2] & 15];
    const x0 = (index % COLS) * CELL_WIDTH;
    const y0 = Math.floor(index / COLS) * CELL_HEIGHT;
    const joined = ch >= JOINED_FIRST && ch <= JOINED_LAST;
    for (let y = 0; y < CELL_HEIGHT; ++y) {
      const bits = glyphs[ch * CELL_HEIGHT + y];
      const lit = withCursor && y >= CURSOR_FIRST_LINE && y <= CURSOR_LAST_LINE;
      let at = (y0 + y) * WIDTH + x0;
      for (let x = 0; x < GLYPH_WIDTH; ++x) pixels[at++] = lit || bits & 0x80 >> x ? fg : bg;
      pixels[at] = lit || (joined && bits & 1) ? fg : bg;
    }
  }

  function cursorIndex() {
    return (cursor.row - 1) * COLS + (cursor.col - 1);
  }

  function paint() {
    context.putImageData(image, 0, 0);
  }

  function draw(sent, row, col, cursorShown) {
    cells.set(sent);
    const before = cursorIndex();
    cursor.row = row;
    cursor.col = col;
    cursor.shown = cursorShown;
    // A cursor that moves or appears starts lit, as the typed key that moved it shows.
    cursor.lit = cursorShown;
    let changed = false;
    for (let i = 0; i < COLS * ROWS; ++i) {
      const k = i * 3;
      if (cells[k] === drawn[k] && cells[k + 1] === drawn[k + 1] && cells[k + 2] === drawn[k + 2] &&
          i !== before && i !== cursorIndex()) {
        continue;
      }
      drawCell(i, cursor.lit && i === cursorIndex());
      drawn[k] = cells[k];
      drawn[k + 1] = cells[k + 1];
      drawn[k + 2] = cells[k + 2];
      changed = true;
    }
    if (changed) paint();
    restartBlink();
    const now = performance.now();
    if (firstFrameAt === null) firstFrameAt = now;
    if (record) {
      record.frames.push({at: now, cells: Array.from(cells), row, col, cursorShown});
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
    if (!cursor.shown) return;
    blinkTimer = setInterval(() => {
      cursor.lit = !cursor.lit;
      drawCell(cursorIndex(), cursor.lit);
      paint();
    }, CURSOR_HALF_PERIOD_MS);
  }

  // The canvas scaled by the largest whole number of device pixels that fits the window,
  // so that every pixel of the screen is the same square of them.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.max(1, Math.floor(Math.min(window.innerWidth * ratio / WIDTH,
                                                  window.innerHeight * ratio / HEIGHT)));
    canvas.style.width = `${WIDTH * scale / ratio}px`;
    canvas.style.height = `${HEIGHT * scale / ratio}px`;
  }

  // Keys as the program takes them: the kind of key above `keyShift`, a typed character's
  // Unicode value below. The shift and the kinds come from the program.
  let keyShift = null;
  let kinds = null;
  const queue = [];
  let head = 0;
  let wake = null;
  let entersTaken = 0;

  function push(kind, ch = 0) {
    queue.push(kind * 2 ** keyShift + ch);
    if (record) record.keyTimes.push(performance.now());
    if (wake) {
      const resolve = wake;
      wake = null;
      resolve();
    }
  }

  function typeText(text) {
    let lastWasReturn = false;
    for (const c of text) {
      const code = c.codePointAt(0);
      // A line end of any system is one Enter; other controls but the erase key are not
      // typed.
      if (c === '\n' && lastWasReturn) {
        lastWasReturn = false;
        continue;
      }
      lastWasReturn = c === '\r';
      if (c === '\r' || c === '\n') {
        push(kinds.Enter);
      } else if (code === 0x7f || code === 0x08) {
        // As a terminal takes them: the erase key.
        push(kinds.Erase);
      } else if (code >= 0x20) {
        push(kinds.Char, code);
      }
    }
  }

  // The keys the run uses, by what a browser calls them; every other key and shortcut is
  // left to the browser.
  function namedKind(event) {
    const ctrl = event.ctrlKey && !event.altKey && !event.metaKey;
    const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
    const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    if (plain && (key === 'Backspace' || key === 'Delete')) return kinds.Erase;
    if (plain && key === 'Escape') return kinds.EraseLine;
    if (plain && key === 'Enter') return kinds.Enter;
    if (plain && key === 'F1') return kinds.ShowScale;
    if (ctrl && key === 'u') return kinds.EraseLine;
    if (ctrl && (key === 'w' || key === 'Backspace')) return kinds.EraseWord;
    return null;
  }

  function onKeyDown(event) {
    // The page's own controls (the view switch, the saved copy) take their keys.
    if (event.target instanceof Element && event.target.closest('button, a')) return;
    if (!kinds || event.isComposing || event.key === 'Unidentified' || event.key === 'Process') {
      return;
    }
    const kind = namedKind(event);
    const printable = [...event.key].length === 1 &&
        (event.getModifierState('AltGraph') || (!event.ctrlKey && !event.altKey && !event.metaKey));
    if (kind === null && !printable) return;
    event.preventDefault();
    if (kind !== null) {
      push(kind);
    } else {
      typeText(event.key);
    }
  }

  // An on-screen keyboard types into the hidden input; what arrives there is taken as
  // typed and the input emptied again.
  function onBeforeInput(event) {
    if (!kinds) return;
    const kind = {
      insertLineBreak: kinds.Enter,
      insertParagraph: kinds.Enter,
      deleteContentBackward: kinds.Erase,
      deleteWordBackward: kinds.EraseWord,
    }[event.inputType];
    if (kind === undefined) return;
    event.preventDefault();
    push(kind);
  }

  // The field holds the reply as typed (web/lines.js): what its own editing changed is typed.
  function onInput() {
    if (!kinds) return;
    const {erase, text} = lines.replyEdit();
    for (let i = 0; i < erase; ++i) push(kinds.Erase);
    typeText(text);
  }

  function onPaste(event) {
    if (!kinds) return;
    event.preventDefault();
    typeText(event.clipboardData.getData('text/plain'));
  }

  // The printed page, laid out for the printer by the print style sheet, and the same
  // bytes as a file to save.
  function offerCopy(bytes, name) {
    const text = new TextDecoder().decode(bytes);
    document.getElementById('page').textContent = text.replace(/\f\n?$/, '');
    const link = document.getElementById('save');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'text/plain'}));
    link.download = name;
    document.getElementById('copy').hidden = false;
    setTimeout(() => window.print(), 0);
  }

  const channel = new MessageChannel();
  const turns = [];
  channel.port1.onmessage = () => turns.shift()();

  window.talivornexaPage = {
    draw,
    sleep: (ms) => {
      lines.flush();
      return new Promise((resolve) => setTimeout(resolve, ms));
    },
    takeKey() {
      if (head === queue.length) return -1;
      const key = queue[head++];
      if (head === queue.length) {
        queue.length = 0;
        head = 0;
      }
      if (Math.floor(key / 2 ** keyShift) === kinds.Enter) ++entersTaken;
      return key;
    },
    waitKey: () => {
      lines.flush();
      return new Promise((resolve) => { wake = resolve; });
    },
    // Without the clamp that setTimeout has.
    yieldNow: () => new Promise((resolve) => {
      turns.push(resolve);
      channel.port2.postMessage(null);
    }),
    defineKeys(shift, given) {
      keyShift = shift;
      kinds = given;
    },
    plainLines: lines.add,
    reply: lines.reply,
    offerCopy,
  };

  // Cells as they are seen: the character, its colours as 0xRRGGBB.
  const cellsOf = (bytes) => Array.from({length: COLS * ROWS}, (_, i) => ({
    ch: String.fromCodePoint(font.unicode[bytes[i * 3]]),
    fg: PALETTE[bytes[i * 3 + 1] & 15],
    bg: PALETTE[bytes[i * 3 + 2] & 15],
  }));

  // What the page shows, for tests and benchmarks.
  window.talivornexa = {
    cells: () => cellsOf(drawn),
    // Every frame drawn, when window.talivornexaRecord was set before the page loaded.
    frames: () => record.frames.map((f) => ({
      at: f.at, cells: cellsOf(f.cells), cursor: {row: f.row, col: f.col, shown: f.cursorShown},
    })),
    cursor: () => ({...cursor}),
    waiting: () => wake !== null && head === queue.length,
    entersTaken: () => entersTaken,
    keysQueued: () => queue.length - head,
    liveText: lines.text,
    linesHeld: lines.held,
    firstFrameAt: () => firstFrameAt,
    record,
  };

  context.imageSmoothingEnabled = false;
  fit();
  window.addEventListener('resize', fit);
  window.addEventListener('keydown', onKeyDown);
  document.addEventListener('paste', onPaste);
  input.addEventListener('beforeinput', onBeforeInput);
  input.addEventListener('input', onInput);
  canvas.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    input.focus();
  });
  input.focus();
})();
