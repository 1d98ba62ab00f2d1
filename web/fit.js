// The screen's size in a window: the largest whole number of device pixels for each of
// its pixels that fits, so that every one is the same square of them; in a window too
// small for one device pixel each, the exact fraction that fits, so that the whole screen
// is still seen. Loaded by the page as window.talivornexaFit, and by node for its tests.
'use strict';

((fit) => {
  // The CSS size of a `width` x `height` screen in a window of `windowWidth` x
  // `windowHeight` CSS pixels at `ratio` device pixels each; `scale` is device pixels per
  // screen pixel.
  function screenSize(width, height, windowWidth, windowHeight, ratio) {
    const room = Math.min(windowWidth * ratio / width, windowHeight * ratio / height);
    // A hair over, so that a window of exactly two screens gives two.
    const scale = room >= 1 ? Math.floor(room + 1e-9) : Math.max(room, 0);
    return {scale, cssWidth: width * scale / ratio, cssHeight: height * scale / ratio};
  }

  Object.assign(fit, {screenSize});
})(typeof module === 'object' ? module.exports : (window.talivornexaFit = {}));
