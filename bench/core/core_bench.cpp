// One frame of the object system: 1,000 behaviours with frame, physics and late ticks, a few
// routines and delayed calls each frame, and objects created and destroyed.
#include "platform/engine.h"

#include <benchmark/benchmark.h>

namespace {

using namespace sm;

struct Spinner : Behaviour {
    float angle = 0;
    int calls = 0;
    void frameTick() override {
        angle += 90 * Time::deltaTime();
        transform().setLocalEulerAngles(Vec3(0, angle, 0));
    }
    void physicsTick() override { ++calls; }
    void lateTick() override { calls += transform().position().y > 1e9f ? 1 : 0; }
    Routine pulse() {
        for (;;) {
            co_await seconds(0.1);
            ++calls;
        }
    }
    void Check() {
        ++calls;
        invoke("Check", 0.25, &Spinner::Check);
    }
};

void BM_FrameOf1000Behaviours(benchmark::State& state) {
    Engine engine;
    SceneObject* root = engine.createObject("root");
    for (int i = 0; i < 1000; ++i) {
        SceneObject* o = engine.createObject("piece", i % 10 == 0 ? nullptr : &root->transform());
        auto* s = o->addBehaviour<Spinner>();
        if (i % 10 == 0) s->startRoutine(s->pulse());
        if (i % 20 == 0) s->invoke("Check", 0.25, &Spinner::Check);
    }
    engine.runFrames(10);
    SceneObject* proto = engine.createObject("proto");
    proto->addBehaviour<Spinner>();
    engine.makeTemplate(*proto);
    for (auto _ : state) {
        // A little churn every frame, as a drawn body or a coin spray makes.
        SceneObject* c = instantiate(*proto);
        destroy(c);
        engine.runFrame();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameOf1000Behaviours)->Unit(benchmark::kMicrosecond);

void BM_InstantiateTemplateOf20(benchmark::State& state) {
    Engine engine;
    SceneObject* proto = engine.createObject("proto");
    for (int i = 0; i < 19; ++i) engine.createObject("child", &proto->transform())->addBehaviour<Spinner>();
    engine.makeTemplate(*proto);
    for (auto _ : state) {
        SceneObject* c = instantiate(*proto);
        destroy(c);
        engine.runFrame();
    }
}
BENCHMARK(BM_InstantiateTemplateOf20)->Unit(benchmark::kMicrosecond);

} // namespace
