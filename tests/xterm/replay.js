#!/usr/bin/env node
// Replays the bytes a program sent to its terminal through a headless xterm.js of the
// given size and prints the whole terminal at each checkpoint (a byte offset into the
// file, in increasing order):
//
//   checkpoint OFFSET
//   cursor ROW COL HIDDEN          (from 1; HIDDEN is 1 or 0)
//   row R CH FG BG INVERSE ...     (one line per row, four numbers per cell)
//
// CH is the code point (an empty cell is a space), FG and BG a palette index or -1 for
// the terminal's default colour (1000 for a colour outside the palette).
//
// Usage: node replay.js BYTES_FILE COLS ROWS OFFSET...
'use strict';

const fs = require('fs');
const { Terminal } = require('@xterm/headless');

const DEFAULT_COLOR = -1;
const OTHER_COLOR = 1000;

function color(cell, isDefault, isPalette, value) {
  if (isDefault.call(cell)) return DEFAULT_COLOR;
  return isPalette.call(cell) ? value.call(cell) : OTHER_COLOR;
}

function cellText(cell) {
  const chars = cell.getChars();
  const ch = chars === '' ? 32 : chars.codePointAt(0);
  const fg = color(cell, cell.isFgDefault, cell.isFgPalette, cell.getFgColor);
  const bg = color(cell, cell.isBgDefault, cell.isBgPalette, cell.getBgColor);
  return `${ch} ${fg} ${bg} ${cell.isInverse() ? 1 : 0}`;
}

function dump(term, offset) {
  const buffer = term.buffer.active;
  // Not in the public interface: whether DECTCEM hid the cursor.
  const hidden = term._core.coreService.isCursorHidden ? 1 : 0;
  const lines = [`checkpoint ${offset}`,
                 `cursor ${buffer.cursorY + 1} ${buffer.cursorX + 1} ${hidden}`];
  const cell = buffer.getNullCell();
  for (let r = 0; r < term.rows; ++r) {
    const line = buffer.getLine(buffer.viewportY + r);
    const cells = [];
    for (let c = 0; c < term.cols; ++c) cells.push(cellText(line.getCell(c, cell)));
    lines.push(`row ${r + 1} ${cells.join(' ')}`);
  }
  process.stdout.write(lines.join('\n') + '\n');
}

function write(term, bytes) {
  return new Promise((resolve) => term.write(bytes, resolve));
}

async function main() {
  const [file, cols, rows, ...offsets] = process.argv.slice(2);
  if (!file || !(cols > 0) || !(rows > 0)) {
    process.stderr.write('usage: replay.js BYTES_FILE COLS ROWS OFFSET...\n');
    process.exit(2);
  }
  const bytes = fs.readFileSync(file);
  const term = new Terminal({ cols: Number(cols), rows: Number(rows), scrollback: 0,
                              allowProposedApi: true });
  let fed = 0;
  for (const text of offsets) {
    const offset = Number(text);
    if (!Number.isInteger(offset) || offset < fed || offset > bytes.length) {
      process.stderr.write(`replay.js: bad checkpoint ${text}\n`);
      process.exit(2);
    }
    await write(term, bytes.subarray(fed, offset));
    fed = offset;
    dump(term, offset);
  }
}

main();
