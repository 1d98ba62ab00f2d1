// The printed page as text: its bytes are UTF-8 (the program writes no other set for the
// page), and its last form feed only ends the sheet. Loaded by the page as
// window.talivornexaPrinted, and by node for its tests.
'use strict';

((printed) => {
  function pageText(bytes) {
    return new TextDecoder('utf-8').decode(bytes).replace(/\f\n?$/, '');
  }

  Object.assign(printed, {pageText});
})(typeof module === 'object' ? module.exports : (window.talivornexaPrinted = {}));
