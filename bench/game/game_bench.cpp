// Frames of level 1 played with its solution's car: physics, behaviours and either the null renderer
// or the real one offscreen at 720 x 1280.
#include "app/game_main.h"
#include "boot/level_manager.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/pointer_picker.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "services/services.h"
#include "vehicle/vehicle.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <sstream>

namespace {

using namespace sm;

// Plays a scene with its solution script: the frames measured start once the car is under way.
void playScene(benchmark::State& state, bool rendered, int scene, const std::string& script, bool duel) {
    app::registerTypes();
    PrefsStore store;
    store.open(":memory:");
    PrefsStore::setCurrent(&store);
    if (duel) {
        store.setInt("tool_3", 1);
        store.setInt("levelPVP", 1);
    }
    game::LevelManager::PVP = duel;
    services::Services::install(std::make_unique<services::Services>());
    {
        Window window;
        Engine engine;
        std::string error;
        if (!Content::open(BENCH_CONTENT_DIR, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        installPhysics(engine);
        engine.setPointerPicker(makeCameraPicker());
        if (rendered) {
            WindowConfig wc;
            wc.headless = true;
            wc.width = 720;
            wc.height = 1280;
            if (!window.open(wc, error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            installRenderer(engine, window);
        }
        std::ifstream in(script);
        std::stringstream text;
        text << in.rdbuf();
        engine.input().parseScript(text.str(), script, error);
        engine.scenes().loadFirst(scene, error);
        // Build and start the car, then measure frames of the drive.
        while (game::Vehicle::STATUS != "play" && Time::time() < 20) engine.runFrame();
        // A duel races from "go", two seconds after its countdown starts.
        engine.runFrames(duel ? 240 : 30);
        for (auto _ : state) {
            engine.runFrame();
            if (rendered) window.finish();
        }
        state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
    services::Services::install(nullptr);
    PrefsStore::setCurrent(nullptr);
    game::LevelManager::PVP = false;
}

void playLevelOne(benchmark::State& state, bool rendered) {
    playScene(state, rendered, 1, std::string(BENCH_LEVELS_DIR) + "/level_1.script", false);
}

void BM_LevelOneHeadless(benchmark::State& state) { playLevelOne(state, false); }
void BM_LevelOneRendered(benchmark::State& state) { playLevelOne(state, true); }
BENCHMARK(BM_LevelOneHeadless)->Iterations(300)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelOneRendered)->Iterations(120)->UseRealTime()->Unit(benchmark::kMillisecond);

// The first duel's race (PVP 1 stands after the eleven levels in the build order).
void BM_DuelOneHeadless(benchmark::State& state) {
    playScene(state, false, 12, std::string(BENCH_DUELS_DIR) + "/pvp_1.script", true);
}
BENCHMARK(BM_DuelOneHeadless)->Iterations(300)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
