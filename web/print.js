// The browser's own Print before the run has printed its page: the screen's text as it
// stands, row by row, for the print style sheet to put on paper in place of the page.
'use strict';

(() => {
  const screenText = document.getElementById('screen-text');
  window.addEventListener('beforeprint', () => {
    const rows = window.talivornexa.screenRows().map((row) => row.trimEnd());
    while (rows.length > 0 && rows[rows.length - 1] === '') rows.pop();
    screenText.textContent = rows.join('\n');
  });
})();
