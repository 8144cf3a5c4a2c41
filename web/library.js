// Functions of emscripten's own library that the page replaces (linked with --js-library).
mergeInto(LibraryManager.library, {
  // SDL sizes the canvas's backing store at its CSS size times this ratio. The page caps it
  // (web/pre.js, Module.pfPixelRatio): at a phone's ratio of 3 a full-screen canvas has more
  // pixels than a phone's browser fills 60 times a second; the browser scales it up to the screen.
  emscripten_get_device_pixel_ratio__sig: 'd',
  emscripten_get_device_pixel_ratio: function () {
    if (Module['pfPixelRatio']) return Module['pfPixelRatio']();
    return (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
  },
});
