// The page's turn given back to the browser between queued keys (a large paste), by a
// message to itself: a timer would do it too, but a background tab holds timers back up
// to a minute each. Loaded by the page as window.talivornexaTurns, and by node for its
// tests.
'use strict';

((turns) => {
  // A function whose promise resolves once the browser has had its turn.
  function turnGiver(channel = new MessageChannel()) {
    const waiting = [];
    channel.port1.onmessage = () => waiting.shift()();
    return () => new Promise((resolve) => {
      waiting.push(resolve);
      channel.port2.postMessage(null);
    });
  }

  Object.assign(turns, {turnGiver});
})(typeof module === 'object' ? module.exports : (window.talivornexaTurns = {}));
