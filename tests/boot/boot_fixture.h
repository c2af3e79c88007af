// A launch in miniature: a fresh engine, an in-memory profile, headless services and the real content.
#pragma once

#include "app/game_main.h"
#include "boot/level_manager.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/event_log.h"
#include "platform/prefs/prefs_store.h"
#include "services/services.h"

#include <gtest/gtest.h>

namespace game::test {

// Installs process-wide state (current store, services, event log), so one launch must be gone
// before the next is made. The store is borrowed and has to outlive it.
struct Launch {
    std::unique_ptr<sm::Engine> engine;
    // The store and services are installed before the engine is created, so they are in place for
    // whatever runs in it.
    explicit Launch(sm::PrefsStore& store, sm::services::ServiceConfig config = {}, int64_t now = 1'800'000'000) {
        app::registerTypes();
        sm::EventLog::instance().clear();
        sm::PrefsStore::setCurrent(&store);
        sm::services::Services::install(std::make_unique<sm::services::Services>(config));
        engine = std::make_unique<sm::Engine>(sm::EngineConfig{true, 8, 7});
        engine->wallClock().setFixed(now);
        std::string error;
        EXPECT_TRUE(sm::Content::open(TEST_CONTENT_DIR, error)) << error;
    }
    ~Launch() {
        // The engine goes first, while the store and services that its objects may use are still
        // installed.
        engine.reset();
        sm::services::Services::install(nullptr);
        sm::PrefsStore::setCurrent(nullptr);
    }
    bool boot() {
        std::string error;
        const bool ok = engine->scenes().loadFirst(0, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    // Game time of the first "scene activated <index>" event, or -1.
    static double activationTime(int index) {
        // The space after the index keeps scene 1 from matching scene 10.
        for (const auto& e : sm::EventLog::instance().events())
            if (e.text.rfind("scene activated " + std::to_string(index) + " ", 0) == 0) return e.gameTime;
        return -1;
    }
};

} // namespace game::test
