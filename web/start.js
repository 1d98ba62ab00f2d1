// The page's start and end: what it says before the program runs (or why it cannot run
// here), the program made and started, a question before a run in progress is left, and
// a new run, by Enter or Start again, once one is over. The program calls
// window.talivornexaRun.over() when its run is over.
'use strict';

(() => {
  const HOW = 'Type each answer and press Enter. On a phone or tablet, tap the screen for ' +
      'its keyboard.';
  const NO_WEBASSEMBLY = 'This questionnaire runs in the page itself and needs WebAssembly, ' +
      'which this browser does not run here: it may be turned off, or not allowed by the ' +
      'site. Open the page in a browser that runs WebAssembly.';
  const FAILED = 'The questionnaire stopped with an error. Reload the page to start again.';

  const status = document.getElementById('status');
  const end = document.getElementById('end');
  // loading, running, over (a new run may start) or failed.
  let state = 'loading';
  // The run's program, made anew for each run.
  let program = null;

  if (typeof WebAssembly !== 'object') {
    status.textContent = NO_WEBASSEMBLY;
    return;
  }
  status.textContent = HOW;

  function askBeforeLeaving(event) {
    event.preventDefault();
    event.returnValue = '';
  }

  function stop(next) {
    state = next;
    window.removeEventListener('beforeunload', askBeforeLeaving);
  }

  // Each run is a new instance of the program: its memory and its runtime start as on
  // the page's first load, and the finished one is left to the garbage collector.
  function begin() {
    // Keys typed while the page loaded are the first run's; after a run, none are kept.
    if (state === 'over') window.talivornexaPage.newRun();
    state = 'running';
    end.hidden = true;
    window.addEventListener('beforeunload', askBeforeLeaving);
    let started = false;
    // The program's runtime fills in this very object: its memory is read from it.
    program = {
      // Once it runs, the screen's own hint says where to type, and the screen has the
      // room the words took.
      onRuntimeInitialized() {
        started = true;
        status.hidden = true;
        window.talivornexaPage.fit();
      },
      onAbort() {
        stop('failed');
        status.textContent = started ? FAILED : NO_WEBASSEMBLY;
        status.hidden = false;
        window.talivornexaPage.fit();
      },
    };
    window.talivornexaProgram(program).catch(() => {});
    document.getElementById('keys').focus();
  }

  function over() {
    stop('over');
    end.hidden = false;
    window.talivornexaPage.fit();
  }

  // Once a run is over, Enter starts the next; on the page's own controls keys are the
  // browser's, and Space follows the save link as it presses a button.
  window.addEventListener('keydown', (event) => {
    if (state !== 'over') return;
    const control = event.target.closest?.('a, button');
    if (control) {
      event.stopImmediatePropagation();
      if (event.key === ' ' && control.tagName === 'A') {
        event.preventDefault();
        control.click();
      }
      return;
    }
    const plain = !event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey;
    if (event.key === 'Enter' && plain && !event.repeat) {
      event.preventDefault();
      event.stopImmediatePropagation();
      begin();
    }
  }, true);
  document.getElementById('again').addEventListener('click', () => {
    if (state === 'over') begin();
  });
  document.addEventListener('DOMContentLoaded', begin);
  // For benchmarks: the bytes of memory the running program holds.
  window.talivornexaRun = {over, memoryBytes: () => program?.HEAPU8?.buffer.byteLength ?? 0};
})();
