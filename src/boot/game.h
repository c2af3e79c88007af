// What every game behaviour speaks: the engine's types, the profile and the services.
#pragma once

#include "platform/content.h"
#include "platform/engine.h"
#include "platform/event_log.h"
#include "platform/log.h"
#include "platform/prefs/prefs_store.h"
#include "services/services.h"

namespace game {

using namespace sm;

// The profile: the preferences store the game reads and writes key by key.
inline PrefsStore& prefs() { return PrefsStore::current(); }
inline services::Services& services() { return services::Services::current(); }
inline Engine& engine() { return Engine::get(); }
inline Random& random() { return Engine::get().random(); }

} // namespace game
