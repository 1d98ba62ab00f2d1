// The run as lines of text beside the canvas: the live region a screen reader reads, which
// is also the line view shown where the screen's cells would be too small to read; the
// reply field; the scores as a table; the switch between the screen and the lines.
// web/page.js makes it with window.talivornexaLines({screen}) (the cells shown) and hands
// it the plain lines and what a prompt asks for.
'use strict';

window.talivornexaLines = (() => {
  const ROWS = 25;
  // Below this height of a cell in CSS pixels the screen is not read; the lines are shown.
  const SMALLEST_CELL = 12;
  // The live region keeps this many lines; older additions go.
  const LINES_KEPT = 5000;
  // Lines that come out while the program does not wait (a paste) still reach the
  // region within this time.
  const LONGEST_HOLD_MS = 100;
  // Box drawing and block characters: a picture, not words.
  const DRAWING = /[\u2500-\u259f]/g;
  // A results line: a category, a bar and its score, maybe the legend after them.
  const SCORE = /^\s*([A-Za-z][A-Za-z ]*)\|\s*(\d+)/;

  // The line as it is read: no box drawing; a line of nothing else is blank.
  function spoken(line) {
    const words = line.replace(DRAWING, '');
    return words !== line && words.trim() === '' ? '' : words;
  }

  const hex = (rgb) => `#${rgb.toString(16).padStart(6, '0')}`;

  // Each row's text on the screen with its colours: those of its first letter, a blank
  // row's (under "") those it was cleared in.
  function rowColours(cells) {
    const colours = new Map();
    const cols = cells.length / ROWS;
    for (let r = 0; r < ROWS; ++r) {
      const row = cells.slice(r * cols, (r + 1) * cols);
      const text = row.map((c) => c.ch).join('').trimEnd();
      const first = row.find((c) => c.ch !== ' ') || row[0];
      colours.set(text, {fg: first.fg, bg: first.bg});
    }
    return colours;
  }

  // The scores among results lines, as [category, score].
  function scores(lines) {
    return lines.map((line) => SCORE.exec(line)).filter((m) => m)
        .map((m) => [m[1].trim(), m[2]]);
  }

  function make({screen}) {
    const live = document.getElementById('lines');
    const input = document.getElementById('keys');
    const table = document.getElementById('scores');
    const canvas = document.getElementById('screen');
    const toggle = document.getElementById('view');

    // The lines not yet in the region, one addition to be; the line still open (a prompt
    // awaiting its reply) and the colours of the rows seen so far.
    let pending = null;
    let open = null;
    let holdTimer = null;
    let colours = new Map();
    let lineCount = 0;

    function noteScreen(cells) {
      const now = rowColours(cells);
      // What left the screen since the last wait (a clear, a scroll) keeps its colours.
      colours = new Map([...colours, ...now]);
      if (colours.size > 4 * ROWS) colours = now;
      return now;
    }

    function paint(line, now) {
      // A line that came and went between two waits (a paste) takes a blank row's colours.
      const key = line.raw.trimEnd();
      const c = now.get(key) || colours.get(key) || now.get('');
      if (!c) return;
      line.style.color = hex(c.fg);
      line.style.background = hex(c.bg);
    }

    // A line is a span, the lines of an addition parted by line breaks: the addition is one
    // object of text to a screen reader, read whole (lines of their own elements are
    // events of their own, of which it reads the last).
    function newLine(raw, now) {
      const line = document.createElement('span');
      line.className = 'line';
      line.raw = raw;
      line.textContent = spoken(raw);
      paint(line, now);
      return line;
    }

    // The program's lines (UTF-8 text, each ended by a line end but a prompt's): taken
    // in, reaching the region as one addition when the program next waits.
    function add(text) {
      if (text === '') return;
      const now = noteScreen(screen());
      const pieces = text.split('\n');
      const closed = [];
      pieces.forEach((piece, i) => {
        const last = i === pieces.length - 1;
        if (open && i === 0) {
          // The rest of an open line: the reply typed, which the reply field held; a
          // reader is not told it again.
          const typed = document.createElement('span');
          typed.textContent = spoken(piece);
          if (open.isConnected) typed.setAttribute('aria-hidden', 'true');
          open.appendChild(typed);
          open.raw += piece;
          if (!last) closed.push(open.raw);
          if (!last) open = null;
          return;
        }
        if (last && piece === '') return;
        pending ??= document.createElement('div');
        if (pending.firstChild) pending.appendChild(document.createElement('br'));
        const line = newLine(piece, now);
        pending.appendChild(line);
        if (last) open = line;
        else closed.push(piece);
      });
      const found = scores(closed);
      if (found.length > 0) showScores(found);
      if (pending && holdTimer === null) holdTimer = setTimeout(flush, LONGEST_HOLD_MS);
    }

    // The lines taken in since the last wait, as one element added to the region, so that
    // a screen reader reads each once, whole. The lines still on the screen take its
    // colours as they are now (the title's change while it is shown).
    function flush() {
      clearTimeout(holdTimer);
      holdTimer = null;
      const cells = screen();
      const now = noteScreen(cells);
      for (const line of live.lastElementChild ? live.lastElementChild.children : []) {
        if (line.raw && line.raw.trim() !== '') paint(line, now);
      }
      live.style.background = hex(cells[cells.length - 1].bg);
      if (!pending) return;
      const addition = pending;
      pending = null;
      addition.className = 'addition';
      live.appendChild(addition);
      const count = (element) => element.getElementsByClassName('line').length;
      lineCount += count(addition);
      while (lineCount > LINES_KEPT && live.firstElementChild !== addition) {
        lineCount -= count(live.firstElementChild);
        live.firstElementChild.remove();
      }
      if (document.body.dataset.view === 'lines') toTheEnd();
    }

    // The line view at its end: the last lines, the reply field, the scores.
    function toTheEnd() {
      document.scrollingElement.scrollTop = document.scrollingElement.scrollHeight;
    }

    // What the region holds, as lines.
    function text() {
      const lines = [...live.getElementsByClassName('line')].map((line) => line.textContent);
      return lines.join('\n') + (lines.length > 0 && !open ? '\n' : '');
    }

    function showScores(found) {
      const body = table.tBodies[0];
      body.replaceChildren();
      for (const [category, score] of found) {
        const row = body.insertRow();
        row.insertCell().textContent = category;
        row.insertCell().textContent = score;
      }
      table.hidden = false;
    }

    // Where a number is asked, an on-screen keyboard shows its number pad.
    function keypad(number) {
      const mode = number ? 'numeric' : 'text';
      if (input.inputMode !== mode) input.inputMode = mode;
    }

    // A new run: its lines go on below the last one's, the scores hidden until it has its
    // own.
    function newRun() {
      flush();
      open = null;
      table.hidden = true;
    }

    // The screen where its cells can be read, else the lines; until the switch is used.
    let chosen = null;
    // As the screen is scaled, and never more than the window holds.
    function cellHeight() {
      const scaled = parseFloat(canvas.style.height);
      const fits = Math.min(window.innerHeight, window.innerWidth * canvas.height / canvas.width);
      return Math.min(Number.isFinite(scaled) ? scaled : Infinity, fits) / ROWS;
    }
    function showView() {
      const view = chosen || (cellHeight() < SMALLEST_CELL ? 'lines' : 'screen');
      document.body.dataset.view = view;
      toggle.textContent = view === 'lines' ? 'Show the screen' : 'Show as lines';
      if (view === 'lines') toTheEnd();
    }
    toggle.addEventListener('click', () => {
      chosen = document.body.dataset.view === 'lines' ? 'screen' : 'lines';
      showView();
      // Typing goes on where it was, the half-typed reply kept.
      input.focus();
    });
    new MutationObserver(showView).observe(canvas, {attributes: true, attributeFilter: ['style']});
    window.addEventListener('resize', showView);
    showView();

    return {add, flush, text, keypad, newRun, held: () => pending !== null};
  }

  return make;
})();
