// Particle emitters and the animator, on the simulated clock.
#include "platform/engine.h"
#include "platform/render/animator.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_types.h"
#include "platform/scene_object.h"

#include <gtest/gtest.h>

namespace sm {
namespace {

// Runs particle emitters and animators frame by frame on the engine's clock, where 60 frames make
// a second, and checks their state between frames. The fixture registers the render types and
// makes emitters that stay idle until play() is called. Tests then start, stop or swap an effect
// and count frames to know how old each particle or clip is. Clip parsing is checked from text
// alone, without content files.
struct Effects : ::testing::Test {
    Effects() { registerRenderTypes(); }
    ParticleSystem* emitter(SceneObject* o, int burst, float rate, float life) {
        ParticleSystem* p = o->addBehaviour<ParticleSystem>();
        p->playOnAwake = false;
        p->burstCount = burst;
        p->rateOverTime = rate;
        p->startLifetime = life;
        return p;
    }
    Engine engine;
};

TEST_F(Effects, StopWithChildrenEndsEmissionButLetsParticlesFade) {
    // A firework's flame: the parent and its children emit until stopped; what is alive fades out.
    SceneObject* flame = engine.createObject("vfx");
    SceneObject* sparks = engine.createObject("sparks", &flame->transform());
    ParticleSystem* a = emitter(flame, 0, 60, 1);
    ParticleSystem* b = emitter(sparks, 0, 60, 1);
    a->play();
    EXPECT_TRUE(b->isEmitting()) << "play reaches the children";
    // Half a second at 60 particles a second gives about 30; asking for more than 20 leaves room
    // for how the first and last frames are counted.
    engine.runFrames(30);
    const size_t alive = b->particles().size();
    EXPECT_GT(alive, 20u);
    a->stop();
    EXPECT_FALSE(a->isEmitting());
    EXPECT_FALSE(b->isEmitting());
    // The oldest particle is now about 40 frames old, or 0.67 s of its 1 s life, so none has died
    // of age yet.
    engine.runFrames(10);
    EXPECT_LE(b->particles().size(), alive) << "no new particles";
    EXPECT_GT(b->particles().size(), 0u) << "live ones keep going";
    EXPECT_TRUE(b->isPlaying());
    // Even the youngest is now about 70 frames old, past its 1 s life. Playing ends with the last
    // particle, while emitting ended at stop().
    engine.runFrames(60);
    EXPECT_TRUE(b->particles().empty());
    EXPECT_FALSE(b->isPlaying());
}

TEST_F(Effects, StopWithoutChildrenAndClearing) {
    SceneObject* root = engine.createObject("fx");
    SceneObject* child = engine.createObject("child", &root->transform());
    ParticleSystem* a = emitter(root, 10, 0, 5);
    ParticleSystem* b = emitter(child, 10, 0, 5);
    a->play();
    EXPECT_EQ(a->particles().size(), 10u) << "the burst comes at once";
    // The first argument leaves the children out, and the second removes the particles already
    // alive.
    a->stop(false, true);
    EXPECT_TRUE(a->particles().empty());
    EXPECT_TRUE(b->isEmitting()) << "the child was left alone";
}

TEST_F(Effects, EmittersNeverDrawOnTheGameRandomSource) {
    // Replays must not change because an effect played: the game's stream stays where it was.
    SceneObject* fx = engine.createObject("fx");
    emitter(fx, 100, 100, 1)->play();
    engine.runFrames(10);
    // A second generator with the default seed stands where the engine's began. If the effect had
    // drawn even one number, the next values would differ.
    Random untouched(EngineConfig{}.seed);
    EXPECT_EQ(engine.random().nextU64(), untouched.nextU64());
}

TEST(ParticleReplay, TheSameSceneShowsTheSameSparks) {
    registerRenderTypes();
    auto run = [] {
        // Each run has an engine of its own, so the second starts from the same state as the
        // first. Positions are copied out because the emitter goes when the engine does.
        Engine e;
        SceneObject* fx = e.createObject("fx");
        ParticleSystem* p = fx->addBehaviour<ParticleSystem>();
        p->burstCount = 5;
        e.runFrames(3);
        std::vector<Vec3> out;
        for (const auto& q : p->particles())
            out.push_back(q.position);
        return out;
    };
    const auto first = run();
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, run());
}

TEST_F(Effects, AnimatorSwapPlaysTheNewClipFromItsStart) {
    std::string error;
    auto open = AnimationClip::fromJson(R"({"tracks": [{"path": "Canopy", "keys": [
        {"time": 0, "scale": [0.2, 1, 0.2]}, {"time": 0.5, "scale": [1, 1, 1], "rotation": [0, 90, 0]}]}]})",
                                        "open", error);
    auto closed = AnimationClip::fromJson(
        R"({"tracks": [{"path": "Canopy", "keys": [{"scale": [0.1, 1, 0.1]}]}]})", "close", error);
    ASSERT_TRUE(open && closed) << error;
    // No length is given in the text, so it comes from the last key's time.
    EXPECT_EQ(open->length, 0.5f);
    SceneObject* umbrella = engine.createObject("Umbrella");
    SceneObject* canopy = engine.createObject("Canopy", &umbrella->transform());
    SceneObject* states = engine.createObject("States", &umbrella->transform());
    AnimatorController* openCtl = states->addBehaviour<AnimatorController>();
    openCtl->clip = open;
    SceneObject* states2 = engine.createObject("States2", &umbrella->transform());
    AnimatorController* closeCtl = states2->addBehaviour<AnimatorController>();
    closeCtl->clip = closed;
    Animator* anim = umbrella->addBehaviour<Animator>();
    anim->setController(closeCtl);
    engine.runFrame();
    EXPECT_NEAR(canopy->transform().localScale().x, 0.1f, 1e-5f) << "a one-key clip is a pose";
    anim->setController(openCtl);
    // The frame that follows the swap shows time 0 of the new clip, not one step into it.
    engine.runFrame();
    EXPECT_NEAR(canopy->transform().localScale().x, 0.2f, 1e-5f) << "a swapped-in clip starts at its start";
    engine.runFrames(15); // 0.25 s in
    // Halfway through the 0.5 s clip, the scale is 0.2 + 0.5 * (1 - 0.2) = 0.6.
    EXPECT_NEAR(canopy->transform().localScale().x, 0.6f, 1e-3f);
    // That makes 45 frames, or 0.75 s, well past the clip's end at 0.5 s.
    engine.runFrames(30);
    EXPECT_NEAR(canopy->transform().localScale().x, 1.0f, 1e-5f) << "a clip that does not loop holds its end";
    EXPECT_NEAR(canopy->transform().localEulerAngles().y, 90, 1e-2f);
}

TEST_F(Effects, ClipFilesWithFaultsAreRefused) {
    struct Case {
        const char* text;
        const char* expect;
        const char* why;
    };
    for (const Case& c :
         {Case{R"({"tracks": 3})", "\"tracks\"", "tracks not a list"},
          Case{R"({"tracks": [{"keys": [{"position": [1, 2]}]}]})", "position", "short vector"},
          Case{R"({"length": -1, "tracks": []})", "length", "negative length"}}) {
        SCOPED_TRACE(c.why);
        std::string error;
        // The second argument is only the name used in messages; the error must carry it along
        // with the faulty key.
        EXPECT_FALSE(AnimationClip::fromJson(c.text, "clip.json", error));
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        EXPECT_NE(error.find("clip.json"), std::string::npos) << error;
    }
}

} // namespace
} // namespace sm
