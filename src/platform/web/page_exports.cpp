// What the page's own script may ask of the game (web build only).
#include "platform/time.h"

#include <emscripten.h>

extern "C" {

// The game's clock: seconds since launch, the time base of input scripts and of the event log.
// Lets a browser test time its touches as the desktop's scripts time their events.
EMSCRIPTEN_KEEPALIVE double sm_game_seconds() {
    return sm::Time::launchTimeAsDouble();
}

} // extern "C"
