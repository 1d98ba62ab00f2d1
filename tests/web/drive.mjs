#!/usr/bin/env node
// Runs the web page in a headless browser through puppeteer-core and prints what it
// shows, for the C++ tests to compare with the program's own screens:
//
//   checkpoint K                  (once the K-th step's replies are in and the page waits;
//                                  the last once the run is over)
//   frame K                       (the K-th frame the title showed)
//   reloaded K                    (the K-th frame a reload's title showed first)
//   cursor ROW COL HIDDEN
//   row R CH FG BG 0 ...          (one line per row; CH a code point, FG and BG 0xRRGGBB)
//   pixels Y X0 RGB...            (one row of the canvas's pixels during the title)
//   blinks 1                      (the cursor went dark and lit again at the first prompt)
//   answered-during-paste 0|1     (the page took other work while a paste was typed)
//   scale W H R DW DH KEPT       (the canvas's size in device pixels in a W x H window at
//                                  R/100 device pixels each, and 1 when its pixels are
//                                  still those before the resizes)
//   canvas-wrong N                (at the title's first frame and each checkpoint, and
//                                  for a screen of every pair of colours drawn once the
//                                  run is over, how many cells' pixels are not their glyph
//                                  in their colours, the cursor's lines included where it
//                                  is lit)
//   canvas-colours C...           (the colours those cells were checked in, 0xRRGGBB)
//   live-length N                 (at each checkpoint, the live region's text's length)
//   rows-per-key N...             (the rows the page was sent for a digit typed and erased
//                                  at the second prompt)
//   unfocused SHOWN BLINKED RING  (the screen's reply field left: 1 when the hint was
//                                  shown, the cursor changed meanwhile, the ring shown)
//   composed-keys N LENGTH        (the keys a composition step typed before its line end,
//                                  and the length of the text it committed)
//   typed-before-start N          (of a reload's keys, how many were pressed before the
//                                  program had started)
//   tab-to ID                     (where Tab took the focus from the screen: an element's
//                                  id, its code point by code point)
//   hidden SHOWN                  (the page saw itself hidden and shown again; SHOWN 1
//                                  when the cursor was shown then, 0 during the title)
//   tap-focus 0|1                 (a tap on the screen put the focus on the reply's input)
//   print-dialogs N               (how often the page opened the print dialog)
//   leave-dialogs N               (how often leaving or reloading the page asked first)
//   printed K                     (the page printed mid-run, to screen-K.pdf)
//   save-activations N            (the save link followed by Enter and by Space, once
//                                  Tab has reached it)
//   tab-reaches-again 0|1         (Tab reached Start again once the run was over)
//   programs-alive N              (Chromium: how many of the WebAssembly instances the page
//                                  made are still alive at the end, after a collection)
//   favicon-data 0|1, description 0|1  (the page's icon is its own data, it describes itself)
//   key-NAME 0|1                  (whether the page kept that key from the browser)
//   loads N                       (how many requests the page made beyond itself)
//   additions N                   (at each checkpoint: how many elements were added to the
//                                  live region so far)
//   numeric 0|1                   (at each checkpoint: 1 when the reply field asks an
//                                  on-screen keyboard for a number pad)
//   axe-LABEL N                   (how many of axe-core's rules the page broke there)
//   view-WxHxD LINES FONT WIDER FIELD
//                                 (in a W x H window at D device pixels per CSS pixel: 1
//                                  when the lines are shown, their font size in CSS pixels,
//                                  1 when the page is wider than the window, 1 when the
//                                  reply field is seen)
//   switched BEFORE AFTER FOCUS KEPT
//                                 (the view switch reached from the reply field with
//                                  Shift-Tab and pressed with Enter: the view before and
//                                  after it, 1 for the lines; 1 when the reply field has the
//                                  focus again, 1 when it still holds the half-typed reply)
//   score-CATEGORY N              (the scores table's rows, once the run is over)
//
// and writes live.txt (the live region's text), live-title.txt and live-K.txt (its text
// during the title and at checkpoint K), fields.txt (the reply field's value at each
// checkpoint, one a line), saved.bin and saved-name.txt (the copy offered as a file) and
// page.pdf (the page printed) into OUT_DIR; a run without WebAssembly or JavaScript writes
// only text.txt, the page's text as it shows it.
//
// Usage: node drive.mjs BROWSER EXECUTABLE PAGE_FILE OUT_DIR STEPS_FILE
// With TALIVORNEXA_WEB_SHOWN set the browser is shown on the display; with
// TALIVORNEXA_WEB_SPOKEN_LOG, the page stays open at the end until that file stops growing.
// STEPS_FILE holds one step a line: how, a space, and a JSON string:
//   press [SENT, KEY]  (first, no step) a key pressed by the browser's name KEY where
//                 the keys typed hold SENT, what a terminal sends for it ("\u001bOP" F1)
//   type KEYS     the keys typed, each reply ended with a line end; "\u007f" is Backspace,
//                 "\u0015" Ctrl-U, "\u0017" Ctrl-W, "\u001b" Esc
//   paste KEYS    the keys pasted at once
//   touch KEYS    a tap on the screen, then the keys as an on-screen keyboard enters them
//                 (characters, Backspace and line ends only)
//   resize SIZES  the window resized to each "WxH@R" in turn (R device pixels per CSS
//                 pixel), space-separated
//   compose KEYS  a composition cancelled, then KEYS' text up to its line end composed
//                 a letter more at each step and committed, then the line end typed: in
//                 Chromium by its input method calls, in Firefox by composition events
//   blur ""       the focus taken from the screen for a while and given back
//   reload KEYS   the page reloaded, KEYS pressed as soon as its elements are there
//   hide ""       the page hidden for a while and shown again (no checkpoint follows)
//   print ""      the page printed as it stands, as the browser's own Print does (no
//                 checkpoint follows)
//   again HOW     once the run is over, a new one started: "enter", letters typed on the
//                 screen and then Enter, or "button", Tab to Start again and Space on it
//   bare WHAT     the only step: the page opened with "nowasm" (no WebAssembly), "csp" (a
//                 policy that forbids it) or "nojs" (no JavaScript)
//   axe LABEL     axe-core's WCAG 2.2 A and AA and best-practice rules run on the page once
//                 it waits (at once for "title"; no checkpoint follows)
//   view SIZES    the window resized to each "WxH" or "WxHxD" (D device pixels per CSS
//                 pixel) in turn, and the view seen in each
//   switch KEYS   the keys typed (a half reply), then the view switch used from the keyboard
'use strict';

import fs from 'node:fs';
import path from 'node:path';
import {createRequire} from 'node:module';
import puppeteer from 'puppeteer-core';

const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core'), 'utf8');

const [browserName, executable, pageFile, outDir, stepsFile] = process.argv.slice(2);
const WAIT = {timeout: 60000, polling: 20};
// How long a hidden page is left hidden: long enough for the cursor's blink and the
// title's frames to fall due meanwhile.
const HIDDEN_MS = 500;
// How long a screen reader's log must stay as it is for it to have said all.
const QUIET_MS = 3000;
const out = [];

const lines = fs.readFileSync(stepsFile, 'utf8').split('\n').filter((l) => l).map((line) => {
  const space = line.indexOf(' ');
  return {how: line.slice(0, space), keys: JSON.parse(line.slice(space + 1))};
});
const pressed = lines.filter((l) => l.how === 'press').map((l) => l.keys);
const steps = lines.filter((l) => l.how !== 'press');

function shot(label, cells, cursor) {
  out.push(label, `cursor ${cursor.row} ${cursor.col} ${cursor.shown ? 0 : 1}`);
  for (let r = 0; r < 25; ++r) {
    const row = cells.slice(r * 80, r * 80 + 80)
        .map((c) => `${c.ch.codePointAt(0)} ${c.fg} ${c.bg} 0`);
    out.push(`row ${r + 1} ${row.join(' ')}`);
  }
}

async function pageShot(page, label) {
  const {cells, cursor} = await page.evaluate(() => ({
    cells: window.talivornexa.cells(),
    cursor: window.talivornexa.cursor(),
  }));
  shot(label, cells, cursor);
}

const SPECIAL = {
  '\u007f': [[], 'Backspace'],
  '\u0015': [['Control'], 'u'],
  '\u0017': [['Control'], 'w'],
  '\u001b': [[], 'Escape'],
  '\r': [[], 'Enter'],
};

// A character of the private use area for each key pressed by name.
const PRESSED_MARK = 0xe000;

async function typeKeys(page, keys) {
  const marked = pressed.reduce(
      (text, [sent], i) => text.replaceAll(sent, String.fromCharCode(PRESSED_MARK + i)), keys);
  for (const c of marked) {
    const named = pressed[c.charCodeAt(0) - PRESSED_MARK];
    if (named) {
      await page.keyboard.press(named[1]);
      continue;
    }
    const special = SPECIAL[c];
    if (!special) {
      await page.keyboard.type(c);
      continue;
    }
    const [modifiers, key] = special;
    for (const m of modifiers) await page.keyboard.down(m);
    await page.keyboard.press(key);
    for (const m of modifiers.reverse()) await page.keyboard.up(m);
  }
}

// A paste as the browser delivers one; true when the page answered while its keys were
// still being typed.
async function pasteKeys(page, keys) {
  await page.evaluate((text) => {
    // Firefox keeps a script's data out of a paste event it makes; the page reads the
    // event's clipboardData alone.
    const event = new ClipboardEvent('paste', {bubbles: true, cancelable: true});
    Object.defineProperty(event, 'clipboardData', {value: {getData: () => text}});
    document.activeElement.dispatchEvent(event);
  }, keys);
  let answered = false;
  for (;;) {
    const queued = await page.evaluate(() => window.talivornexa.keysQueued());
    if (queued === 0) return answered;
    answered = true;
  }
}

// The title's frames as the page drew them, each once, up to the first prompt.
function titleFrames(frames) {
  const shown = [];
  for (const frame of frames) {
    if (frame.cursor.shown) break;
    const last = shown[shown.length - 1];
    const same = (a, b) => a.ch === b.ch && a.fg === b.fg && a.bg === b.bg;
    if (last && last.cells.every((c, i) => same(c, frame.cells[i]))) continue;
    shown.push(frame);
  }
  return shown;
}

async function titleChecks(page) {
  // The box's top row (screen row 9) at the double line's first scan line, and the row
  // of the title's letters; each from the box's left edge to its right one.
  const pixelRows = await page.evaluate(() => {
    const context = document.getElementById('screen').getContext('2d');
    return [8 * 16 + 6, 9 * 16 + 4].map((y) => {
      const data = context.getImageData(180, y, 41 * 9, 1).data;
      const rgb = [];
      for (let i = 0; i < data.length; i += 4) rgb.push(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
      return {y, rgb};
    });
  });
  for (const {y, rgb} of pixelRows) out.push(`pixels ${y} 180 ${rgb.join(' ')}`);
}

// Whether the canvas's pixels are those it had when `first` was asked; the cursor's cell,
// which blinks meanwhile, left out.
async function canvasKept(page, first) {
  return page.evaluate((first) => {
    const {row, col} = window.talivornexa.cursor();
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d');
    const {data: bytes} = context.getImageData(0, 0, canvas.width, canvas.height);
    const data = new Uint32Array(bytes.buffer);
    for (let y = (row - 1) * 16; y < row * 16; ++y) {
      data.fill(0, y * canvas.width + (col - 1) * 9, y * canvas.width + col * 9);
    }
    if (first) window.pixelsBefore = data;
    const before = window.pixelsBefore;
    return data.length === before.length && data.every((p, i) => p === before[i]);
  }, first);
}

async function scaleChecks(page, sizes) {
  await canvasKept(page, true);
  let last = page.viewport();
  for (const [width, height, ratio] of sizes.split(' ').map((s) => s.split(/[x@]/).map(Number))) {
    // Chromium's emulation passes a change of pixel ratio alone to no media query: there it
    // comes with a change of size.
    if (browserName === 'chrome' && last && last.width === width && last.height === height) {
      await page.setViewport({width: width + 1, height, deviceScaleFactor: ratio});
    }
    last = {width, height};
    await page.setViewport({width, height, deviceScaleFactor: ratio});
    await page.waitForFunction(
        (w, h, r) => window.innerWidth === w && window.innerHeight === h &&
            window.devicePixelRatio === r, WAIT, width, height, ratio);
    // A resize event comes with the next rendering, before its animation frames; a change
    // of pixel ratio alone, by its media query, may take one more.
    for (let i = 0; i < 2; ++i) {
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
    }
    const size = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const device = (css) => Math.round(parseFloat(css) * window.devicePixelRatio);
      const box = canvas.getBoundingClientRect();
      // Wholly inside the window, or -1.
      const inside = box.left >= 0 && box.top >= 0 && box.right <= window.innerWidth &&
          box.bottom <= window.innerHeight;
      return inside ? [device(canvas.style.width), device(canvas.style.height)] : [-1, -1];
    });
    const kept = await canvasKept(page, false);
    out.push(`scale ${width} ${height} ${Math.round(ratio * 100)} ${size.join(' ')} ${kept ? 1 : 0}`);
  }
}

// The canvas's pixels against the cells the page says it shows: each cell its glyph from
// the font in its colours, the cursor's two lines lit in its cell when it is lit.
const colours = new Set();
async function canvasChecks(page) {
  const {wrong, seen} = await page.evaluate(() => {
    const t = window.talivornexa;
    const font = window.talivornexaFont;
    const glyphs = Uint8Array.from(atob(font.glyphs), (c) => c.charCodeAt(0));
    const cursor = t.cursor();
    const at = (cursor.row - 1) * 80 + cursor.col - 1;
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let wrong = 0;
    const seen = new Set();
    t.cells().forEach((cell, i) => {
      const glyph = font.unicode.lastIndexOf(cell.ch.codePointAt(0));
      const [x0, y0] = [(i % 80) * 9, Math.floor(i / 80) * 16];
      let right = true;
      for (let y = 0; y < 16; ++y) {
        const bits = glyphs[glyph * 16 + y];
        for (let x = 0; x < 9; ++x) {
          const lit = x < 8 ? bits & 0x80 >> x : glyph >= 0xc0 && glyph <= 0xdf && bits & 1;
          const want = lit || (cursor.lit && i === at && y >= 14) ? cell.fg : cell.bg;
          const p = ((y0 + y) * canvas.width + x0 + x) * 4;
          if ((data[p] << 16 | data[p + 1] << 8 | data[p + 2]) !== want) right = false;
        }
      }
      if (!right) ++wrong;
      seen.add(cell.fg).add(cell.bg);
    });
    return {wrong, seen: [...seen]};
  });
  out.push(`canvas-wrong ${wrong}`);
  for (const c of seen) colours.add(c);
}

// Once the run is over, a screen of every pair of colours drawn as the program draws one,
// with the cursor shown in it, checked lit and dark.
async function paletteChecks(page) {
  await page.evaluate(() => {
    const values = new Uint16Array(80 * 25 * 2);
    for (let i = 0; i < 80 * 25; ++i) {
      values[i * 2] = [0x2592, 0x41, 0x2550][i % 3];
      values[i * 2 + 1] = i & 0xff;
    }
    window.talivornexaPage.draw(values, 1, 13, 40, true);
  });
  await canvasChecks(page);
  await page.waitForFunction(() => !window.talivornexa.cursor().lit, WAIT);
  await canvasChecks(page);
}

// The rows the page is sent for a digit typed at a prompt and erased again.
async function rowsPerKey(page) {
  const before = await page.evaluate(() => window.talivornexa.frames().length);
  for (const key of ['1', 'Backspace']) {
    await page.keyboard.press(key);
    await page.waitForFunction((n) => window.talivornexa.frames().length > n &&
                                   window.talivornexa.waiting(), WAIT, before);
  }
  const rows = await page.evaluate((n) => window.talivornexa.frames().slice(n).map((f) => f.rows),
                                   before);
  out.push(`rows-per-key ${rows.join(' ')}`);
}

// The focus taken from the screen's reply field for a few of the cursor's half periods,
// then given back by a click on the screen.
async function blurAndFocus(page) {
  const seen = await page.evaluate(async () => {
    const t = window.talivornexa;
    document.getElementById('keys').blur();
    const hint = getComputedStyle(document.getElementById('hint')).visibility === 'visible';
    const lit = t.cursor().lit;
    let changed = false;
    for (let i = 0; i < 10; ++i) {
      await new Promise((resolve) => setTimeout(resolve, 60));
      if (t.cursor().lit !== lit) changed = true;
    }
    const ring = getComputedStyle(document.getElementById('screen')).outlineStyle !== 'none';
    return [hint, changed, ring].map(Number);
  });
  const box = await (await page.$('#screen')).boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  const ring = await page.evaluate(() =>
    document.activeElement.id === 'keys' &&
    getComputedStyle(document.getElementById('screen')).outlineStyle !== 'none' &&
    getComputedStyle(document.getElementById('hint')).visibility === 'hidden');
  out.push(`unfocused ${seen.join(' ')}`, `refocused ${ring ? 1 : 0}`);
}

// A composition as an input method makes one: the first cancelled, then the text
// composed a character more at each step and committed.
async function composeKeys(page, keys) {
  const typedBefore = await page.evaluate(() => window.talivornexa.keysTyped());
  const end = keys.search(/[\r\n]/);
  const text = end < 0 ? keys : keys.slice(0, end);
  const steps = [...text].map((_, i) => [...text].slice(0, i + 1).join(''));
  if (browserName === 'firefox') {
    await page.evaluate((steps, text) => {
      const input = document.getElementById('keys');
      const before = input.value;
      const composition = (type, data) =>
        input.dispatchEvent(new CompositionEvent(type, {data, bubbles: true}));
      const update = (value, isComposing) => {
        input.value = before + value;
        input.dispatchEvent(new InputEvent('input', {data: value, isComposing, bubbles: true}));
      };
      for (const [composed, committed] of [[['x', 'xy'], ''], [steps, text]]) {
        composition('compositionstart', '');
        for (const step of composed) update(step, true);
        update(committed, true);
        composition('compositionend', committed);
        update(committed, false);
      }
    }, steps, text);
  } else {
    cdp ??= await page.createCDPSession();
    for (const step of ['x', 'xy']) {
      await cdp.send('Input.imeSetComposition', {text: step, selectionStart: step.length,
                                                 selectionEnd: step.length});
    }
    await cdp.send('Input.imeSetComposition', {text: '', selectionStart: 0, selectionEnd: 0});
    for (const step of steps) {
      await cdp.send('Input.imeSetComposition', {text: step, selectionStart: step.length,
                                                 selectionEnd: step.length});
    }
    await cdp.send('Input.insertText', {text});
  }
  const typed = await page.evaluate((n) => window.talivornexa.keysTyped() - n, typedBefore);
  out.push(`composed-keys ${typed} ${[...text].length}`);
  if (end >= 0) await typeKeys(page, keys.slice(end));
}

// In the page as it loads: keys pressed once its elements are there, which may be before
// the program has started; window.typedBeforeStart says how many were.
function typeEarly(keys) {
  document.addEventListener('DOMContentLoaded', () => {
    const input = document.getElementById('keys');
    window.typedBeforeStart = 0;
    for (const c of keys) {
      if (!window.talivornexa.started()) ++window.typedBeforeStart;
      const key = c === '\r' ? 'Enter' : c;
      input.dispatchEvent(new KeyboardEvent('keydown', {key, bubbles: true, cancelable: true}));
    }
  });
}

// Tab from the screen to the page's next control, whose Enter is its own; Shift-Tab back.
async function tabChecks(page) {
  await page.focus('#keys');
  await page.keyboard.press('Tab');
  const id = await page.evaluate(() => document.activeElement.id);
  out.push(`tab-to ${[...id].map((c) => c.codePointAt(0)).join(' ')}`);
  const kept = await page.evaluate(() => {
    const event = new KeyboardEvent('keydown', {key: 'Enter', cancelable: true, bubbles: true});
    document.activeElement.dispatchEvent(event);
    return event.defaultPrevented;
  });
  out.push(`key-on-control-Enter ${kept ? 1 : 0}`);
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  out.push(`shift-tab-back ${await page.evaluate(() => document.activeElement.id === 'keys') ? 1 : 0}`);
}

// Keys as an on-screen keyboard enters them into the focused input: characters as text
// put in, Backspace and Enter as the edits they ask for.
async function touchKeys(page, keys) {
  const EDITS = {'\u007f': 'deleteContentBackward', '\r': 'insertLineBreak'};
  for (const c of keys) {
    if (!EDITS[c]) {
      await page.keyboard.sendCharacter(c);
      continue;
    }
    await page.evaluate((inputType) => {
      const event = new InputEvent('beforeinput', {inputType, bubbles: true, cancelable: true});
      document.activeElement.dispatchEvent(event);
    }, EDITS[c]);
  }
}

// A tap on the screen, the focus elsewhere before it; true when it put the focus on the
// reply's input, where an on-screen keyboard types.
async function tapScreen(page) {
  await page.evaluate(() => document.activeElement.blur());
  const box = await (await page.$('#screen')).boundingBox();
  const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
  // Headless Firefox makes no touches; a click comes as the same pointer event.
  if (browserName === 'firefox') {
    await page.mouse.click(x, y);
  } else {
    await page.touchscreen.tap(x, y);
  }
  return page.evaluate(() => document.activeElement.id === 'keys');
}

// The page hidden, as a tab in the background, and shown again. Chromium freezes it, its
// timers held; Firefox lets no script hide a page, so there the page is told it is hidden
// and its timers run on.
let cdp = null;
async function hideAndShow(page) {
  const shown = await page.evaluate(() => {
    window.visibilityChanges = [];
    return window.talivornexa.cursor().shown;
  });
  if (browserName === 'firefox') {
    const tell = (hidden) => page.evaluate((h) => {
      for (const [name, value] of [['hidden', h], ['visibilityState', h ? 'hidden' : 'visible']]) {
        Object.defineProperty(document, name, {value, configurable: true});
      }
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await tell(true);
    await new Promise((resolve) => setTimeout(resolve, HIDDEN_MS));
    await tell(false);
    process.stderr.write('firefox: the page is told it is hidden; its timers are not held\n');
  } else {
    cdp ??= await page.createCDPSession();
    // A page that emulates focus is never hidden; without it a frozen page is.
    await cdp.send('Emulation.setFocusEmulationEnabled', {enabled: false});
    await cdp.send('Page.setWebLifecycleState', {state: 'frozen'});
    await new Promise((resolve) => setTimeout(resolve, HIDDEN_MS));
    await cdp.send('Page.setWebLifecycleState', {state: 'active'});
    await cdp.send('Emulation.setFocusEmulationEnabled', {enabled: true});
  }
  await page.waitForFunction(() => document.visibilityState === 'visible', WAIT);
  const seen = await page.evaluate(() => window.visibilityChanges.join(' '));
  if (seen !== 'hidden visible') throw new Error(`hiding the page gave "${seen}"`);
  out.push(`hidden ${shown ? 1 : 0}`);
}

// Which keys the page keeps from the browser, once the run is over (a key it takes is
// queued for nothing then): each as the browser would deliver it.
async function shortcutChecks(page) {
  const keys = await page.evaluate(() => [
    ['a'], ['Backspace'], ['Enter'], ['Escape'], ['F1'], ['u', 'ctrl'], ['w', 'ctrl'],
    ['c', 'ctrl'], ['v', 'ctrl'], ['l', 'ctrl'], ['t', 'ctrl'], ['r', 'ctrl'], ['+', 'ctrl'],
    ['F5'], ['F12'], ['Tab'], ['ArrowLeft', 'alt'], ['d', 'alt'], ['a', 'meta'],
  ].map(([key, modifier]) => {
    // As a key held down repeats it, so that the Enter starts no new run.
    const event = new KeyboardEvent('keydown', {key, cancelable: true, bubbles: true,
      repeat: true,
      ctrlKey: modifier === 'ctrl', altKey: modifier === 'alt', metaKey: modifier === 'meta'});
    document.getElementById('keys').dispatchEvent(event);
    return `${modifier ? modifier + '-' : ''}${key} ${event.defaultPrevented ? 1 : 0}`;
  }));
  for (const key of keys) out.push(`key-${key}`);
}

// Tab pressed until the focus is on the element of this id (the page has few controls);
// true when it got there.
async function tabTo(page, id) {
  for (let i = 0; i < 8; ++i) {
    await page.keyboard.press('Tab');
    if (await page.evaluate((id) => document.activeElement.id === id, id)) return true;
  }
  return false;
}

// Once the run is over: Tab to the save link, which Enter and Space each follow, then on
// to Start again.
async function controlChecks(page) {
  await page.focus('#keys');
  if (await tabTo(page, 'save')) {
    await page.keyboard.press('Enter');
    await page.keyboard.press(' ');
  }
  out.push(`save-activations ${await page.evaluate(() => window.saveClicks)}`);
  out.push(`tab-reaches-again ${await tabTo(page, 'again') ? 1 : 0}`);
}

async function startAgain(page, how) {
  if (how === 'enter') {
    await page.focus('#keys');
    // Typed for no run: the new one must not take them.
    await page.keyboard.type('xyz');
    await page.keyboard.press('Enter');
    return;
  }
  await page.focus('#keys');
  const reached = await tabTo(page, 'again');
  out.push(`tab-reaches-again ${reached ? 1 : 0}`);
  if (reached) await page.keyboard.press(' ');
}

// How many of the programs the page made are still alive after a collection.
async function programsAlive(page) {
  const session = await page.createCDPSession();
  await session.send('HeapProfiler.collectGarbage');
  await session.send('HeapProfiler.collectGarbage');
  return page.evaluate(() => window.programs.filter((program) => program.deref()).length);
}

// axe-core's rules of WCAG 2.2 A and AA, and its best practices, run on the page as it is.
async function axeCheck(page, label) {
  if (label !== 'title') await page.waitForFunction(() => window.talivornexa.waiting() ||
                                                           !window.talivornexa.cursor().shown, WAIT);
  const violations = await page.evaluate(async (source) => {
    if (!window.axe) (0, eval)(source);
    const result = await window.axe.run(document, {runOnly: {type: 'tag', values: [
      'wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22a', 'wcag22aa', 'best-practice']}});
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`);
  }, axeSource);
  for (const v of violations) process.stderr.write(`axe at ${label}: ${v}\n`);
  out.push(`axe-${label} ${violations.length}`);
}

// The view the page takes in each window: the lines where the screen would be too small.
async function viewChecks(page, sizes) {
  for (const size of sizes.split(' ')) {
    const [width, height, ratio = 1] = size.split('x').map(Number);
    await page.setViewport({width, height, deviceScaleFactor: ratio});
    await page.waitForFunction((w, h) => window.innerWidth === w && window.innerHeight === h,
                               WAIT, width, height);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
    const seen = await page.evaluate(() => {
      const lines = document.body.dataset.view === 'lines';
      const field = document.getElementById('keys').getBoundingClientRect();
      return [lines ? 1 : 0,
        parseFloat(getComputedStyle(document.getElementById('lines')).fontSize),
        document.documentElement.scrollWidth > window.innerWidth ? 1 : 0,
        lines && field.width > 40 && field.bottom <= window.innerHeight && field.top >= 0 ? 1 : 0];
    });
    out.push(`view-${width}x${height}x${ratio} ${seen.join(' ')}`);
  }
}

async function switchView(page, keys) {
  await typeKeys(page, keys);
  await page.waitForFunction((k) => document.getElementById('keys').value === k, WAIT, keys)
      .catch(() => {});
  const view = () => page.evaluate(() => (document.body.dataset.view === 'lines' ? 1 : 0));
  const before = await view();
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  const reached = await page.evaluate(() => document.activeElement.id);
  if (reached !== 'view') throw new Error(`Shift-Tab from the reply reached "${reached}"`);
  await page.keyboard.press('Enter');
  const after = await view();
  const [focus, kept] = await page.evaluate((k) => [
    document.activeElement.id === 'keys' ? 1 : 0,
    document.getElementById('keys').value === k ? 1 : 0], keys);
  out.push(`switched ${before} ${after} ${focus} ${kept}`);
}

// The steps in turn, each followed by a checkpoint but where said, then what the page
// offers once the run is over.
async function runSteps(page, errors, leaveDialogs) {
  await page.waitForFunction(() => window.talivornexa && window.talivornexa.firstFrameAt() !== null,
                             WAIT);
  await titleChecks(page);
  await canvasChecks(page);
  fs.writeFileSync(path.join(outDir, 'live-title.txt'),
                   await page.evaluate(() => window.talivornexa.liveText()));
  const fields = [];

  // The first step is typed while the title still flashes: it waits for the name prompt.
  let enters = 0;
  let checkpoints = 0;
  let printed = 0;
  for (const [k, step] of steps.entries()) {
    if (step.how === 'hide') {
      await hideAndShow(page);
      continue;
    }
    if (step.how === 'blur') {
      await blurAndFocus(page);
      continue;
    }
    if (step.how === 'print') {
      await page.pdf({path: path.join(outDir, `screen-${printed}.pdf`), format: 'a4'});
      out.push(`printed ${printed++}`);
      continue;
    }
    if (step.how === 'axe') {
      await axeCheck(page, step.keys);
      continue;
    }
    if (step.how === 'paste') {
      out.push(`answered-during-paste ${await pasteKeys(page, step.keys) ? 1 : 0}`);
    } else if (step.how === 'touch') {
      out.push(`tap-focus ${await tapScreen(page) ? 1 : 0}`);
      await touchKeys(page, step.keys);
    } else if (step.how === 'compose') {
      await composeKeys(page, step.keys);
    } else if (step.how === 'resize') {
      await scaleChecks(page, step.keys);
    } else if (step.how === 'again') {
      await startAgain(page, step.keys);
    } else if (step.how === 'view') {
      await viewChecks(page, step.keys);
    } else if (step.how === 'switch') {
      await switchView(page, step.keys);
    } else if (step.how === 'reload') {
      const early = step.keys ? await page.evaluateOnNewDocument(typeEarly, step.keys) : null;
      await page.reload();
      await page.waitForFunction(
          () => window.talivornexa && window.talivornexa.firstFrameAt() !== null, WAIT);
      const [first] = await page.evaluate(() => window.talivornexa.frames());
      shot('reloaded 0', first.cells, first.cursor);
      if (early) {
        await page.removeScriptToEvaluateOnNewDocument(early.identifier);
        out.push(`typed-before-start ${await page.evaluate(() => window.typedBeforeStart)}`);
      }
      enters = 0;
    } else {
      await typeKeys(page, step.keys);
    }
    if (!['resize', 'again', 'view'].includes(step.how)) {
      enters += (step.keys.match(/\r\n|\r|\n/g) || []).length;
    }
    // A new run started last is waited for at its first prompt.
    const last = step.how !== 'again' &&
        steps.slice(k + 1).every((s) => s.how === 'axe' || s.how === 'hide');
    await page.waitForFunction((n, over) => {
      const t = window.talivornexa;
      // Waiting for the next keys, or the run over once its last are in (Start again up).
      return t.entersTaken() === n &&
          (t.waiting() || (over && !t.cursor().shown) || !document.getElementById('end').hidden);
    }, WAIT, enters, last).catch(async (e) => {
      const state = await page.evaluate(() => ({enters: window.talivornexa.entersTaken(),
                                                 queued: window.talivornexa.keysQueued(), cursor: window.talivornexa.cursor(), screen: window.talivornexa.cells().map((c) => c.ch).join("")}));
      state.errors = errors;
      throw new Error(`step ${k} (${JSON.stringify(step.keys.slice(0, 40))}): ${enters} replies ` +
                      `expected, ${JSON.stringify(state)} (${e.message})`);
    });
    if (checkpoints === 0) {
      const frames = await page.evaluate(() => window.talivornexa.frames());
      titleFrames(frames).forEach((f, i) => shot(`frame ${i}`, f.cells, f.cursor));
    }
    await page.waitForFunction(() => !window.talivornexa.linesHeld(), WAIT);
    await pageShot(page, `checkpoint ${checkpoints}`);
    out.push(`live-length ${await page.evaluate(() => window.talivornexa.liveText().length)}`);
    const [live, field, numeric, additions] = await page.evaluate(() => [
      window.talivornexa.liveText(), document.getElementById('keys').value,
      document.getElementById('keys').inputMode === 'numeric' ? 1 : 0, window.liveAdditions]);
    fs.writeFileSync(path.join(outDir, `live-${checkpoints}.txt`), live);
    fields.push(field);
    out.push(`additions ${additions}`, `numeric ${numeric}`);
    await canvasChecks(page);
    if (checkpoints === 0 && !last) {
      await page.waitForFunction(() => !window.talivornexa.cursor().lit, WAIT);
      await canvasChecks(page);
      await page.waitForFunction(() => window.talivornexa.cursor().lit, WAIT);
      out.push('blinks 1');
    }
    if (checkpoints === 1 && !last) await rowsPerKey(page);
    ++checkpoints;
  }

  fs.writeFileSync(path.join(outDir, 'live.txt'), await page.evaluate(() => window.talivornexa.liveText()));
  fs.writeFileSync(path.join(outDir, 'fields.txt'), fields.map((f) => f + '\n').join(''));
  const scores = await page.evaluate(() => [...document.querySelectorAll('#scores tbody tr')]
      .map((row) => [...row.cells].map((cell) => cell.textContent)));
  for (const [category, score] of scores) out.push(`score-${category} ${score}`);
  const copy = await page.evaluate(async () => {
    const link = document.getElementById('save');
    if (document.getElementById('copy').hidden) return null;
    const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    return {name: link.download, bytes: Array.from(bytes), dialogs: window.printDialogs};
  });
  if (copy) {
    fs.writeFileSync(path.join(outDir, 'saved.bin'), Buffer.from(copy.bytes));
    fs.writeFileSync(path.join(outDir, 'saved-name.txt'), copy.name);
    out.push(`print-dialogs ${copy.dialogs}`);
    await page.pdf({path: path.join(outDir, 'page.pdf'), format: 'a4'});
    await controlChecks(page);
  }
  // A screen reader's log (TALIVORNEXA_WEB_SPOKEN_LOG) given the time to catch up: the page
  // stays open until nothing was added to it for a while.
  const spokenLog = process.env.TALIVORNEXA_WEB_SPOKEN_LOG;
  for (let size = -1, quiet = 0, waited = 0; spokenLog && quiet < QUIET_MS &&
       waited < WAIT.timeout; waited += 100) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    const now = fs.statSync(spokenLog).size;
    quiet = now === size ? quiet + 100 : 0;
    size = now;
  }
  await shortcutChecks(page);
  if (copy) await tabChecks(page);
  await paletteChecks(page);
  out.push(`canvas-colours ${[...colours].sort((a, b) => a - b).join(' ')}`);
  const [icon, description] = await page.evaluate(() => [
    /^data:/.test(document.querySelector('link[rel=icon]')?.href),
    Boolean(document.querySelector('meta[name=description]')?.content),
  ]);
  out.push(`favicon-data ${icon ? 1 : 0}`, `description ${description ? 1 : 0}`);
  out.push(`leave-dialogs ${leaveDialogs()}`);
  if (browserName === 'chrome') out.push(`programs-alive ${await programsAlive(page)}`);
}

// A copy of the page under a Content-Security-Policy that lets its scripts run but not
// WebAssembly, as a strict site's may.
function withPolicy(file) {
  const copy = path.join(outDir, 'policy.html');
  const policy = '<meta http-equiv="Content-Security-Policy" content="script-src \'unsafe-inline\'">';
  fs.writeFileSync(copy, fs.readFileSync(file, 'utf8').replace('<meta charset="utf-8">',
                                                               `<meta charset="utf-8">${policy}`));
  return copy;
}

const bare = steps.length === 1 && steps[0].how === 'bare' ? steps[0].keys : null;
const browser = await puppeteer.launch({
  // Shown on a display (a screen reader's test) where TALIVORNEXA_WEB_SHOWN is set.
  browser: browserName, executablePath: executable, headless: !process.env.TALIVORNEXA_WEB_SHOWN,
  args: browserName === 'chrome'
    ? ['--no-sandbox', ...(bare === 'nowasm' ? ['--js-flags=--jitless'] : [])] : [],
  // Firefox under puppeteer leaves out the question before leaving unless told.
  extraPrefsFirefox: {
    'dom.disable_beforeunload': false,
    ...(bare === 'nowasm' ? {'javascript.options.wasm': false} : {}),
    ...(bare === 'nojs' ? {'javascript.enabled': false} : {}),
  },
});
try {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  let leaveDialogs = 0;
  page.on('dialog', async (dialog) => {
    if (dialog.type() !== 'beforeunload') {
      errors.push(`a ${dialog.type()} dialog: ${dialog.message()}`);
      await dialog.dismiss();
      return;
    }
    ++leaveDialogs;
    await dialog.accept();
  });
  // Whatever the page loads from beyond itself (it should load nothing): data: and
  // blob: addresses are its own bytes.
  const pageUrl = `file://${path.resolve(bare === 'csp' ? withPolicy(pageFile) : pageFile)}`;
  const loads = [];
  page.on('request', (request) => {
    const url = request.url();
    if (url !== pageUrl && !/^(data|blob):/.test(url)) loads.push(url);
  });
  // The print dialog, which a headless browser would hold the page in, only counted;
  // the page's print layout is printed to PDF instead.
  await page.evaluateOnNewDocument(() => {
    window.talivornexaRecord = true;
    window.printDialogs = 0;
    window.print = () => { ++window.printDialogs; };
    window.visibilityChanges = [];
    document.addEventListener('visibilitychange',
                              () => window.visibilityChanges.push(document.visibilityState));
    // Each element added to the live region itself (a screen reader reads each addition).
    window.liveAdditions = 0;
    new MutationObserver((records) => {
      for (const r of records) {
        if (r.target.id === 'lines') window.liveAdditions += r.addedNodes.length;
      }
    }).observe(document, {childList: true, subtree: true});
    // Each WebAssembly instance the page makes, held weakly.
    window.programs = [];
    if (window.WebAssembly) {
      const instantiate = WebAssembly.instantiate;
      WebAssembly.instantiate = (...args) => instantiate(...args).then((made) => {
        window.programs.push(new WeakRef(made.instance ?? made));
        return made;
      });
    }
    // The save link's activations counted; the file it offers is read below instead.
    window.saveClicks = 0;
    document.addEventListener('click', (event) => {
      if (event.target.id !== 'save') return;
      ++window.saveClicks;
      event.preventDefault();
    });
  });
  if (bare === 'nojs' && browserName === 'chrome') await page.setJavaScriptEnabled(false);
  await page.goto(pageUrl);
  if (bare === null) {
    await runSteps(page, errors, () => leaveDialogs);
  } else {
    fs.writeFileSync(path.join(outDir, 'text.txt'), await page.$eval('body', (b) => b.innerText));
  }
  out.push(`loads ${loads.length}`);
  if (loads.length) process.stderr.write(`the page loaded: ${loads.join(' ')}\n`);
  // Where the policy forbids WebAssembly, Firefox reports the refusal as the page's error.
  if (errors.length && bare !== 'csp') throw new Error(`the page failed: ${errors.join('; ')}`);
} finally {
  await browser.close();
}
process.stdout.write(out.join('\n') + '\n');
