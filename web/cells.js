// The screen's cells as the canvas's pixels: a cell's glyph in its colours, and the
// cursor, which blinks only where it is shown and the screen has the focus. Loaded by the
// page as window.talivornexaCells, and by node for its tests.
'use strict';

((cells) => {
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
  // The canvas's pixels as 32-bit values in its byte order (RGBA in memory, little-endian).
  const PIXEL_OF = PALETTE.map((rgb) =>
    (0xff << 24 | (rgb & 0xff) << 16 | (rgb & 0xff00) | (rgb >> 16 & 0xff)) >>> 0);

  // One cell into `pixels` (the canvas's, WIDTH x HEIGHT): `glyph` the character's code
  // page 437 byte, `attributes` the PC's (foreground in the low nibble, background in the
  // high one); its cursor lines lit when `withCursor`.
  function drawCell(pixels, glyphs, index, glyph, attributes, withCursor) {
    const fg = PIXEL_OF[attributes & 15];
    const bg = PIXEL_OF[attributes >> 4 & 15];
    const x0 = (index % COLS) * CELL_WIDTH;
    const y0 = Math.floor(index / COLS) * CELL_HEIGHT;
    const joined = glyph >= JOINED_FIRST && glyph <= JOINED_LAST;
    for (let y = 0; y < CELL_HEIGHT; ++y) {
      const bits = glyphs[glyph * CELL_HEIGHT + y];
      const lit = withCursor && y >= CURSOR_FIRST_LINE && y <= CURSOR_LAST_LINE;
      let at = (y0 + y) * WIDTH + x0;
      for (let x = 0; x < GLYPH_WIDTH; ++x) pixels[at++] = lit || bits & 0x80 >> x ? fg : bg;
      pixels[at] = lit || (joined && bits & 1) ? fg : bg;
    }
  }

  // Where the cursor is and whether it is lit. A cursor that moves or appears starts lit,
  // as the typed key that moved it shows; it blinks only while shown and the screen has the
  // focus, and stays lit without it, so that its place is still seen.
  class Cursor {
    constructor() {
      this.row = 1;
      this.col = 1;
      this.shown = false;
      this.focused = true;
      this.lit = false;
    }

    index() {
      return (this.row - 1) * COLS + (this.col - 1);
    }

    blinks() {
      return this.shown && this.focused;
    }

    // Moves it; the cells to draw again, the one it left first.
    place(row, col, shown) {
      const left = this.index();
      this.row = row;
      this.col = col;
      this.shown = shown;
      this.lit = shown;
      return left === this.index() ? [left] : [left, this.index()];
    }

    focus(focused) {
      this.focused = focused;
      this.lit = this.shown;
    }

    // A half period gone: whether its cell changed.
    tick() {
      if (!this.blinks()) return false;
      this.lit = !this.lit;
      return true;
    }
  }

  Object.assign(cells, {
    COLS, ROWS, CELL_WIDTH, CELL_HEIGHT, WIDTH, HEIGHT, CURSOR_HALF_PERIOD_MS, PALETTE,
    PIXEL_OF, drawCell, Cursor,
  });
})(typeof module === 'object' ? module.exports : (window.talivornexaCells = {}));
