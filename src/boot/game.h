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
// The level's own choices (the road's dressing, the crates' splinters, the models on display): a
// stream that starts again from the level's seed whenever the scene loads, so a restart replays them.
inline Random& levelRandom() { return Engine::get().sceneRandom(); }

} // namespace game
