// The page's side of the game's platform layer (an Emscripten JavaScript library).
mergeInto(LibraryManager.library, {
  // The frame loop's wait: the game's call stack is suspended and resumed at the browser's next
  // animation frame, so the page draws at the display's rate and the browser keeps its turn.
  sm_wait_for_animation_frame__deps: ['$Asyncify'],
  sm_wait_for_animation_frame: function () {
    return Asyncify.handleSleep(function (wakeUp) { requestAnimationFrame(function () { wakeUp(); }); });
  },

  // fsync: in a page the file system is memory, and what is kept is what gets copied to IndexedDB,
  // so a sync asks for that copy (made in the background) instead of suspending the game until
  // IndexedDB answers, which the game's call stack could not survive.
  fd_sync__sig: 'ii',
  fd_sync: function (fd) {
    if (typeof Module.smSyncProfile === 'function') Module.smSyncProfile();
    return 0;
  },

  // Copies the profile's folder to IndexedDB (shell.html mounts it). A copy asked for while one is
  // running is made once that one ends, so the last write is always in the last copy.
  sm_page_sync: function () {
    if (typeof Module.smSyncProfile === 'function') Module.smSyncProfile();
  },
});
