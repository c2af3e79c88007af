// The game's entry points behind the command line.
#pragma once

#include "app/cli.h"
#include "platform/page.h"

namespace app {

// Plays (windowed or headless) until quit or the frame limit; returns the exit status.
int runGame(const Options& options) SM_YIELDS_TO_PAGE;
// profile dump / get / set.
int runProfileCommand(const Options& options);
// events: prints the event log beside the profile.
int runEvents(const Options& options);
// `notifications`: the reminder schedule kept beside the profile.
int runNotifications(const Options& options);
// Registers every behaviour and component type under its content name (once).
void registerTypes();

} // namespace app
