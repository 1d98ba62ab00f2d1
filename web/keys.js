// Which browser input becomes which of the run's keys: a key pressed, text pasted, and
// text an input method or an on-screen keyboard puts into the reply field. Keys are
// [kind, ch] pairs, the kind by its KeyKind name, ch a typed character's code point (0
// for the other kinds); the page numbers them once the program has said how.
// Loaded by the page as window.talivornexaKeys, and by node for its tests.
'use strict';

((keys) => {
  // The keys the run uses, by what a browser calls them: the program's key table, whose
  // rows are {key, ctrl, kind}; every other key and shortcut is left to the browser.
  function namedKind(event, table) {
    const ctrl = event.ctrlKey && !event.altKey && !event.metaKey;
    const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
    const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    const row = table.find((k) => k.key === key && (k.ctrl ? ctrl : plain));
    return row ? row.kind : null;
  }

  // Whether a key is part of a composition: an input method's, or a dead key's accent
  // waiting for its letter. Its text comes when the composition ends.
  function composing(event) {
    return event.isComposing || event.key === 'Process' || event.key === 'Dead' ||
        event.key === 'Unidentified' || event.keyCode === 229;
  }

  // The keys a keydown types, or null when it is the browser's.
  function keyDownKeys(event, table) {
    if (composing(event)) return null;
    const kind = namedKind(event, table);
    if (kind !== null) return [[kind, 0]];
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    const printable = [...event.key].length === 1 &&
        (altGraph || (!event.ctrlKey && !event.altKey && !event.metaKey));
    return printable ? textKeys(event.key) : null;
  }

  // A key as pressed, for the key table to read once it has come; null for a key of a
  // composition.
  function pressedKey(event) {
    if (composing(event)) return null;
    const {key, ctrlKey, altKey, metaKey} = event;
    return {key, ctrlKey, altKey, metaKey};
  }

  // Text as if typed key by key: a line end of any system is one Enter, the erase
  // controls erase, other controls are not typed. Characters outside code page 437 are
  // the program's to replace, as the terminal build does.
  function textKeys(text) {
    const typed = [];
    let lastWasReturn = false;
    for (const c of text) {
      const code = c.codePointAt(0);
      if (c === '\n' && lastWasReturn) {
        lastWasReturn = false;
        continue;
      }
      lastWasReturn = c === '\r';
      if (c === '\r' || c === '\n') {
        typed.push(['Enter', 0]);
      } else if (code === 0x7f || code === 0x08) {
        typed.push(['Erase', 0]);
      } else if (code >= 0x20) {
        typed.push(['Char', code]);
      }
    }
    return typed;
  }

  // Edits an on-screen keyboard asks for that are keys of their own.
  const EDIT_KINDS = {
    insertLineBreak: 'Enter',
    insertParagraph: 'Enter',
    deleteContentBackward: 'Erase',
    deleteWordBackward: 'EraseWord',
  };

  // The reply field as an input method or an on-screen keyboard fills it. Nothing is
  // typed while a composition is open; once the field's text settles, what changed since
  // it last settled is typed: the characters it lost erased, the new ones typed. So a
  // word a suggestion bar or autocorrect replaces is erased and typed anew, and a
  // composition typed once, as committed.
  class ReplyField {
    constructor() {
      this.settled = '';
      this.composing = false;
    }

    compositionStart() {
      this.composing = true;
    }

    // The keys the field's text asks for, once no composition is open.
    changed(value) {
      if (this.composing) return [];
      const before = [...this.settled];
      const after = [...value];
      let same = 0;
      while (same < before.length && same < after.length && before[same] === after[same]) ++same;
      const typed = before.slice(same).map(() => ['Erase', 0]);
      typed.push(...textKeys(after.slice(same).join('')));
      this.settled = value;
      return typed;
    }

    compositionEnd(value) {
      this.composing = false;
      return this.changed(value);
    }

    // The field's text once a key typed elsewhere (a reply ended or erased) left it.
    reset(value = '') {
      this.settled = value;
    }
  }

  Object.assign(keys, {namedKind, keyDownKeys, pressedKey, textKeys, EDIT_KINDS, ReplyField});
})(typeof module === 'object' ? module.exports : (window.talivornexaKeys = {}));
