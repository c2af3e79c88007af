// What the web page needs of the desktop's code, and nothing in a desktop build.
//
// In a page the frame loop waits for the browser's next animation frame by suspending the whole
// call stack from main down to Window::pace, and resuming it there. A frame that a C++ exception
// could pass through cannot be suspended, so the functions on that way are marked
// SM_YIELDS_TO_PAGE: noexcept in a page (an exception there ends the page with a message, as an
// uncaught one ends the desktop game), nothing on the desktop.
#pragma once

#ifdef __EMSCRIPTEN__
#define SM_YIELDS_TO_PAGE noexcept
#else
#define SM_YIELDS_TO_PAGE
#endif

namespace sm {
// A page without worker threads runs everything on the browser's one thread: work that the
// desktop hands to another thread to overlap with its own is done in line there.
#ifdef __EMSCRIPTEN__
inline constexpr bool kOtherThreads = false;
#else
inline constexpr bool kOtherThreads = true;
#endif
} // namespace sm
