// Frames of level 1 played with its solution's car: physics, behaviours and either the null renderer
// or the real one offscreen at 720 x 1280. And drawing a body up to its length cap, stroke by stroke,
// on level 1's drawing screen: the worst frame with a physics step, and what a piece costs early and
// late in the drawing.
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

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

using namespace sm;

// The calling thread's own processor time: on a shared machine a frame's wall time also counts the
// time the scheduler gave other programs.
double threadCpuMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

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

// Horizontal strokes across the drawing area, 9 canvas units a frame (about 11 a physics step, so
// every step adds a sphere and two cylinders), until the body reaches its length cap. Counters:
// worst_step_us, the worst frame that took a physics step; worst_step_cpu_us, the same in the
// thread's own processor time (what is left when the scheduler's pauses on a busy machine are taken
// out); first_us and last_us, the median of such frames over the first and the last 20 steps that
// added pieces; pieces, the body's pieces at the cap.
void BM_DrawCappedBody(benchmark::State& state) {
    app::registerTypes();
    PrefsStore store;
    store.open(":memory:");
    PrefsStore::setCurrent(&store);
    services::Services::install(std::make_unique<services::Services>());
    double worst = 0, worstCpu = 0, first = 0, last = 0, pieces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Engine engine;
        std::string error;
        if (!Content::open(BENCH_CONTENT_DIR, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        installPhysics(engine);
        engine.setPointerPicker(makeCameraPicker());
        engine.scenes().loadFirst(1, error);
        while (game::Vehicle::STATUS != "draw" && Time::time() < 20) engine.runFrame();
        game::Vehicle* v = game::Vehicle::current();
        if (!v || !v->body) {
            state.SkipWithError("level 1 shows no vehicle to draw on");
            break;
        }
        Input& in = engine.input();
        std::vector<double> adding; // frames whose physics step added pieces, in microseconds
        double worstHere = 0, worstCpuHere = 0;
        state.ResumeTiming();
        for (int stroke = 0; v->carLenght <= 1500 && stroke < 40; ++stroke) {
            const float y = 100 - 40.0f * static_cast<float>(stroke % 8);
            const bool rightwards = stroke % 2 == 0;
            float z = rightwards ? -270.0f : 270.0f;
            in.feed({InputEvent::Kind::Down, in.canvasToPixel({z, y}), {}});
            engine.runFrame();
            while (v->carLenght <= 1500 && (rightwards ? z < 270 : z > -270)) {
                z += rightwards ? 9.0f : -9.0f;
                in.feed({InputEvent::Kind::Move, in.canvasToPixel({z, y}), {}});
                const uint64_t steps = Time::physicsStepCount();
                const size_t before = v->body->transform().childCount();
                const double cpu0 = threadCpuMicroseconds();
                const auto t0 = std::chrono::steady_clock::now();
                engine.runFrame();
                const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
                const double cpu = threadCpuMicroseconds() - cpu0;
                if (Time::physicsStepCount() == steps) continue;
                worstHere = std::max(worstHere, us);
                worstCpuHere = std::max(worstCpuHere, cpu);
                if (v->body->transform().childCount() > before) adding.push_back(us);
            }
            in.feed({InputEvent::Kind::Up, in.canvasToPixel({z, y}), {}});
            engine.runFrame();
        }
        state.PauseTiming();
        auto median = [](std::vector<double> x) {
            if (x.empty()) return 0.0;
            std::nth_element(x.begin(), x.begin() + static_cast<long>(x.size() / 2), x.end());
            return x[x.size() / 2];
        };
        const size_t n = std::min<size_t>(20, adding.size() / 2);
        worst = std::max(worst, worstHere);
        worstCpu = std::max(worstCpu, worstCpuHere);
        first = median(std::vector<double>(adding.begin(), adding.begin() + static_cast<long>(n)));
        last = median(std::vector<double>(adding.end() - static_cast<long>(n), adding.end()));
        pieces = static_cast<double>(v->body->transform().childCount());
        state.ResumeTiming();
    }
    state.counters["worst_step_us"] = worst;
    state.counters["worst_step_cpu_us"] = worstCpu;
    state.counters["first_us"] = first;
    state.counters["last_us"] = last;
    state.counters["pieces"] = pieces;
    services::Services::install(nullptr);
    PrefsStore::setCurrent(nullptr);
}
BENCHMARK(BM_DrawCappedBody)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// The first duel's race (PVP 1 stands after the eleven levels in the build order).
void BM_DuelOneHeadless(benchmark::State& state) {
    playScene(state, false, 12, std::string(BENCH_DUELS_DIR) + "/pvp_1.script", true);
}
BENCHMARK(BM_DuelOneHeadless)->Iterations(300)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
