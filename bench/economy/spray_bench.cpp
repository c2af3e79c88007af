// The frame cost of a coin spray: level 1's win panel with 50 coins bursting out and flying into the
// counter, headless with the null renderer and drawn offscreen at 720 x 1280. One iteration is one
// frame; the sprays follow each other so every measured frame has coins in the air.
#include "app/game_main.h"
#include "economy/coins_giver.h"
#include "level/camera_object.h"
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

namespace {

using namespace sm;
using game::CoinsGiver;

void sprayFrames(benchmark::State& state, bool rendered) {
    app::registerTypes();
    PrefsStore store;
    store.open(":memory:");
    PrefsStore::setCurrent(&store);
    // Level 1 opens straight on the drawing screen: the camera stands still behind the panel.
    store.setInt("level", 1);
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
        engine.scenes().loadFirst(1, error);
        engine.runFrames(30);
        game::CAMERA_OBJECT* scr = game::CAMERA_OBJECT::current();
        if (!scr) {
            state.SkipWithError("level 1 has no level controller");
            return;
        }
        // The win panel is shown as after a win, and its giver registers on its first frame.
        scr->coins_collected = 50;
        scr->ShowWinCanvas();
        engine.runFrames(2);
        if (!CoinsGiver::me) {
            state.SkipWithError("the win panel has no coin giver");
            return;
        }
        // Statics outlive an engine: a spray cut short by the previous benchmark does not count here.
        CoinsGiver::SPRAYING = false;
        CoinsGiver::COINS = 0;
        int64_t frames = 0, sprays = 0;
        for (auto _ : state) {
            if (!CoinsGiver::SPRAYING) {
                CoinsGiver::me->Spray(50, CoinsGiver::PostAction::restart);
                ++sprays;
            }
            engine.runFrame();
            if (rendered) window.finish();
            ++frames;
        }
        state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
        state.counters["frames_per_spray"] = static_cast<double>(frames) / static_cast<double>(std::max<int64_t>(1, sprays));
    }
    services::Services::install(nullptr);
    PrefsStore::setCurrent(nullptr);
}

void BM_SprayHeadless(benchmark::State& state) { sprayFrames(state, false); }
void BM_SprayRendered(benchmark::State& state) { sprayFrames(state, true); }
BENCHMARK(BM_SprayHeadless)->Iterations(600)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SprayRendered)->Iterations(240)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
