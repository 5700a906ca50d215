// The browser back-end's calls into the page (web/egascene-page.js), which
// keeps its side on the Module object of the run.
mergeInto(LibraryManager.library, {
  // The canvas picture, over `width` x `height` RGBA pixels in wasm memory.
  web_open: function (rgba, width, height) {
    Module.egasceneOpen(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
                                      width, height));
  },
  web_show: function () { Module.egasceneShow(); },
  // Suspends the program (Asyncify) until the page says go on. The program
  // is resumed as a runtime callback, so that its exit() inside ends the run
  // the way the runtime expects.
  web_yield__deps: ['$callUserCallback'],
  web_yield: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.egasceneYield(ms).then(function () { callUserCallback(wakeUp); });
    });
  },
  web_close: function () { Module.egasceneClose(); },
  // The recording of the run that is ending (session/web_session.cpp).
  web_session_recorded: function (text, length) {
    if (Module.egasceneRecorded) Module.egasceneRecorded(UTF8ToString(text, length));
  },
  // The script played has ended: the user's keys act again.
  web_session_played: function () {
    if (Module.egascenePlayed) Module.egascenePlayed();
  },
});
