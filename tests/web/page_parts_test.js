// The parts of the web page's script that need no browser, under node: which key becomes
// which of the run's keys, pastes and input methods, the screen's size for a window, a
// cell's pixels, the cursor, the printed page's text and the turn given back.
//
// Usage: node page_parts_test.js
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');

const web = path.join(__dirname, '../../web');
const {keyDownKeys, textKeys, ReplyField} = require(path.join(web, 'keys.js'));
const {screenSize} = require(path.join(web, 'fit.js'));
const {drawCell, Cursor, PALETTE, PIXEL_OF, WIDTH, HEIGHT, CELL_WIDTH, CELL_HEIGHT, COLS} =
    require(path.join(web, 'cells.js'));
const {pageText} = require(path.join(web, 'printed.js'));
const {turnGiver} = require(path.join(web, 'turns.js'));

// The browser's rows of the program's key table, as the page is handed them.
const TABLE = [
  {key: 'F1', ctrl: false, kind: 'ShowScale'},
  {key: 'Enter', ctrl: false, kind: 'Enter'},
  {key: 'Backspace', ctrl: false, kind: 'Erase'},
  {key: 'Delete', ctrl: false, kind: 'Erase'},
  {key: 'Backspace', ctrl: true, kind: 'EraseWord'},
  {key: 'w', ctrl: true, kind: 'EraseWord'},
  {key: 'Escape', ctrl: false, kind: 'EraseLine'},
  {key: 'u', ctrl: true, kind: 'EraseLine'},
];
const chars = (text) => [...text].map((c) => ['Char', c.codePointAt(0)]);
const keyEvent = (key, more = {}) => ({
  key, ctrlKey: false, altKey: false, metaKey: false, shiftKey: false, isComposing: false,
  keyCode: 0, getModifierState: (m) => m === 'AltGraph' && more.altGraph === true, ...more,
});

test('a key pressed is one of the run\'s keys, or the browser\'s', () => {
  const ctrl = {ctrlKey: true};
  const cases = [
    ['a', {}, chars('a')],
    ['A', {shiftKey: true}, chars('A')],
    ['é', {}, chars('é')],
    ['€', {ctrlKey: true, altKey: true, altGraph: true}, chars('€')],
    ['Enter', {}, [['Enter', 0]]],
    ['Backspace', {}, [['Erase', 0]]],
    ['Delete', {}, [['Erase', 0]]],
    ['Escape', {}, [['EraseLine', 0]]],
    ['F1', {}, [['ShowScale', 0]]],
    ['u', ctrl, [['EraseLine', 0]]],
    ['U', {ctrlKey: true, shiftKey: true}, [['EraseLine', 0]]],
    ['w', ctrl, [['EraseWord', 0]]],
    ['W', {ctrlKey: true, shiftKey: true}, [['EraseWord', 0]]],
    ['Backspace', ctrl, [['EraseWord', 0]]],
    // The browser's: its shortcuts (a paste comes as its own event), Tab to the next
    // control, and keys of a composition, whose text comes when it ends.
    ['v', ctrl, null],
    ['c', ctrl, null],
    ['+', ctrl, null],
    ['Tab', {}, null],
    ['Tab', {shiftKey: true}, null],
    ['F5', {}, null],
    ['d', {altKey: true}, null],
    ['a', {metaKey: true}, null],
    ['Enter', {altKey: true}, null],
    ['a', {isComposing: true}, null],
    ['Enter', {isComposing: true}, null],
    ['Escape', {isComposing: true}, null],
    ['Process', {}, null],
    ['Dead', {}, null],
    ['Unidentified', {keyCode: 229}, null],
    ['n', {keyCode: 229}, null],
  ];
  for (const [key, more, want] of cases) {
    assert.deepEqual(keyDownKeys(keyEvent(key, more), TABLE), want,
                     `${key} ${JSON.stringify(more)}`);
  }
});

test('text is typed key by key, a line end of any system one Enter', () => {
  const enter = ['Enter', 0];
  assert.deepEqual(textKeys('a\r\nb\rc\nd\n\ne'),
                   [...chars('a'), enter, ...chars('b'), enter, ...chars('c'), enter,
                    ...chars('d'), enter, enter, ...chars('e')]);
  assert.deepEqual(textKeys('x\x7f\x08\ty\x1b'), [...chars('x'), ['Erase', 0], ['Erase', 0],
                                                 ...chars('y')]);
  // Beyond code page 437 and beyond 16 bits: one key each, for the program to replace.
  assert.deepEqual(textKeys('你😀'), [['Char', 0x4f60], ['Char', 0x1f600]]);
});

// A field's events as the browser sends them: a composition's steps, its end, and the
// input events around it.
function typedBy(events) {
  const field = new ReplyField();
  const typed = [];
  for (const [what, value] of events) {
    if (what === 'start') field.compositionStart();
    if (what === 'input') typed.push(...field.changed(value));
    if (what === 'end') typed.push(...field.compositionEnd(value));
  }
  return typed;
}

test('an input method\'s text is typed once, when it is committed', () => {
  const composed = (steps, committed) =>
    [['start'], ...steps.map((s) => ['input', s]), ['end', committed]];
  const cases = [
    // Chromium: the last input event before the end.
    ['a name composed', composed(['A', 'Al', 'Ale', 'Alex'], 'Alex'), chars('Alex')],
    ['pinyin', composed(['n', 'ni', 'nih', 'niha', 'nihao', '你好'], '你好'), chars('你好')],
    ['a dead key', composed(['´'], 'é'), chars('é')],
    ['cancelled', composed(['n', 'ni'], ''), []],
    // Firefox: an input event after the end, with the same text.
    ['the end then its input', [...composed(['Al', 'Alex'], 'Alex'), ['input', 'Alex']],
     chars('Alex')],
    ['after typed text', [['input', 'Jos'], ...composed(['Jos´'], 'José')], chars('José')],
    ['two words', [...composed(['hi'], 'hi'), ['input', 'hi '], ...composed(['hi y', 'hi yo'],
                                                                           'hi yo')],
     chars('hi yo')],
    // A suggestion or autocorrect replaces a word: erased and typed anew.
    ['autocorrected', [['input', 'teh'], ['input', 'teh '], ['input', 'the ']],
     [...chars('teh '), ['Erase', 0], ['Erase', 0], ['Erase', 0], ...chars('he ')]],
    ['a suggestion', [...composed(['hel'], 'hel'), ['input', 'hello ']], chars('hello ')],
    ['a line end', [['input', 'ok\n']], [...chars('ok'), ['Enter', 0]]],
  ];
  for (const [name, events, want] of cases) assert.deepEqual(typedBy(events), want, name);
});

test('the screen fits the window by whole device pixels, else by what fits', () => {
  // [window width, height, device pixel ratio, device pixels per screen pixel]
  const cases = [
    [800, 600, 1, 1],
    [1500, 900, 1, 2],
    [2300, 1250, 1, 3],
    [2300, 700, 1, 1],
    [1100, 1250, 1, 1],
    [1440, 800, 1, 2],
    // A phone upright and on its side, a small phone, half a laptop's screen, 320 px.
    [390, 844, 3, 1],
    [844, 390, 3, 2],
    [320, 568, 2, 640 / 720],
    [683, 768, 1, 683 / 720],
    [320, 480, 1, 320 / 720],
    // A monitor with a pixel ratio; the same window zoomed to 200%.
    [1536, 864, 1.25, 2],
    [1280, 720, 1.5, 2],
    [1280, 720, 2, 3],
    [640, 360, 2, 1],
    [200, 200, 1, 200 / 720],
    [0, 0, 1, 0],
  ];
  for (const [width, height, ratio, scale] of cases) {
    const size = screenSize(720, 400, width, height, ratio);
    const what = `${width}x${height} at ${ratio}`;
    assert.ok(Math.abs(size.scale - scale) < 1e-9, `${what}: ${size.scale}`);
    assert.ok(Math.abs(size.cssWidth - 720 * scale / ratio) < 1e-9, what);
    assert.ok(Math.abs(size.cssHeight - 400 * scale / ratio) < 1e-9, what);
    assert.ok(size.cssWidth <= width + 1e-9 && size.cssHeight <= height + 1e-9, what);
  }
});

// A font of one test glyph: its rows' bits, the last column set on every row.
const GLYPH = 0xc4;
const glyphs = new Uint8Array(256 * CELL_HEIGHT);
for (let y = 0; y < CELL_HEIGHT; ++y) glyphs[GLYPH * CELL_HEIGHT + y] = y % 2 ? 0x81 : 0x01;
glyphs['A'.charCodeAt(0) * CELL_HEIGHT] = 0x01;

// The RGB a pixel shows, read as the canvas reads its bytes.
function rgbAt(pixels, x, y) {
  const bytes = new Uint8Array(pixels.buffer, (y * WIDTH + x) * 4, 4);
  assert.equal(bytes[3], 255);
  return bytes[0] << 16 | bytes[1] << 8 | bytes[2];
}

test('a cell is drawn in its colours, its line glyph joined across the ninth column', () => {
  const pixels = new Uint32Array(WIDTH * HEIGHT);
  for (let fg = 0; fg < 16; ++fg) {
    for (let bg = 0; bg < 16; ++bg) {
      const index = (fg * 16 + bg) % (COLS * 25);
      drawCell(pixels, glyphs, index, GLYPH, fg | bg << 4, false);
      const x0 = (index % COLS) * CELL_WIDTH;
      const y0 = Math.floor(index / COLS) * CELL_HEIGHT;
      const what = `fg ${fg} bg ${bg}`;
      assert.equal(rgbAt(pixels, x0, y0 + 1), PALETTE[fg], what);
      assert.equal(rgbAt(pixels, x0 + 1, y0 + 1), PALETTE[bg], what);
      assert.equal(rgbAt(pixels, x0 + 7, y0), PALETTE[fg], what);
      assert.equal(rgbAt(pixels, x0 + 8, y0), PALETTE[fg], what);
    }
  }
  // A letter's last column is not carried on; the cursor's two lines are lit in its
  // colour.
  drawCell(pixels, glyphs, 0, 'A'.charCodeAt(0), 0x1e, true);
  assert.equal(rgbAt(pixels, 7, 0), PALETTE[14]);
  assert.equal(rgbAt(pixels, 8, 0), PALETTE[1]);
  for (let y = 0; y < CELL_HEIGHT; ++y) {
    for (let x = 0; x < CELL_WIDTH; ++x) {
      if (y === 0 && x === 7) continue;
      assert.equal(rgbAt(pixels, x, y), PALETTE[y >= 14 ? 14 : 1], `${x},${y}`);
    }
  }
  assert.equal(PIXEL_OF.length, 16);
});

test('the cursor draws again the cell it left and blinks only shown and focused', () => {
  const cursor = new Cursor();
  assert.deepEqual(cursor.place(3, 5, true), [0, 2 * COLS + 4]);
  assert.equal(cursor.lit, true);
  assert.deepEqual(cursor.place(3, 6, true), [2 * COLS + 4, 2 * COLS + 5]);
  assert.deepEqual(cursor.place(3, 6, true), [2 * COLS + 5]);
  assert.equal(cursor.tick(), true);
  assert.equal(cursor.lit, false);
  assert.equal(cursor.tick(), true);
  assert.equal(cursor.lit, true);
  // Hidden: never lit, never blinking.
  cursor.place(3, 6, false);
  assert.equal(cursor.blinks(), false);
  assert.equal(cursor.tick(), false);
  assert.equal(cursor.lit, false);
  // Shown without the focus: lit, still.
  cursor.place(4, 1, true);
  cursor.tick();
  cursor.focus(false);
  assert.equal(cursor.lit, true);
  assert.equal(cursor.blinks(), false);
  assert.equal(cursor.tick(), false);
  cursor.focus(true);
  assert.equal(cursor.blinks(), true);
});

test('the printed page is read as UTF-8, its last form feed left out', () => {
  const bytes = new TextEncoder().encode('Value test results for: Zoë Ångström\r\n\f\n');
  assert.equal(pageText(bytes), 'Value test results for: Zoë Ångström\r\n');
});

// A background tab holds its timers back for up to a minute each: no timer may be what
// gives the turn back.
test('the turn comes back without a timer', async () => {
  const channel = new MessageChannel();
  const giveTurn = turnGiver(channel);
  const {setTimeout: realSetTimeout, setImmediate: realSetImmediate} = globalThis;
  globalThis.setTimeout = () => 0;
  globalThis.setImmediate = () => 0;
  let timeout = null;
  try {
    const given = await Promise.race([
      Promise.all([giveTurn(), giveTurn(), giveTurn()]).then(() => true),
      new Promise((resolve) => { timeout = realSetTimeout(() => resolve(false), 5000); }),
    ]);
    assert.equal(given, true);
  } finally {
    clearTimeout(timeout);
    globalThis.setTimeout = realSetTimeout;
    globalThis.setImmediate = realSetImmediate;
    channel.port1.close();
  }
});
