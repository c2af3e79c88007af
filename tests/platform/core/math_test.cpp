/*
 * Checks the conventions that placement and chance rest on: the order and range of Euler angles,
 * what reparenting keeps, where lookAt points, and how seeded random streams repeat. Vectors are
 * compared within small tolerances, while random draws have to match exactly.
 */
#include "platform/engine.h"
#include "platform/math.h"
#include "platform/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace sm::test {
namespace {

TEST(Rotation, EulerOrderIsZThenXThenY) {
    // Turning about z first: +x goes to +y; then 90 about y takes +y to itself.
    const Quat q = quatFromEuler(Vec3(0, 90, 90));
    // The order shows in the result: turning about y first would take +x to -z, which the turn
    // about z leaves alone, giving (0, 0, -1) instead of (0, 1, 0).
    const Vec3 v = q * Vec3(1, 0, 0);
    EXPECT_NEAR(v.x, 0, 1e-5);
    EXPECT_NEAR(v.y, 1, 1e-5);
    EXPECT_NEAR(v.z, 0, 1e-5);
}

TEST(Rotation, EulerAnglesReadBackInRange) {
    struct Case { Vec3 in, out; };
    // Angles read back from 0 up to 360, so -10 returns as 350. The x angles stay well away from
    // 90, where y and z can no longer be told apart.
    for (const Case& c : {Case{{10, 20, 30}, {10, 20, 30}}, Case{{-10, 0, 0}, {350, 0, 0}}, Case{{0, -90, 0}, {0, 270, 0}},
                          Case{{30, 200, 350}, {30, 200, 350}}}) {
        const Vec3 e = eulerFromQuat(quatFromEuler(c.in));
        EXPECT_NEAR(e.x, c.out.x, 1e-3);
        EXPECT_NEAR(e.y, c.out.y, 1e-3);
        EXPECT_NEAR(e.z, c.out.z, 1e-3);
    }
}

TEST(Transforms, ReparentKeepingWorldOrLocalPose) {
    Engine engine;
    SceneObject* parent = engine.createObject("p");
    parent->transform().setPosition(Vec3(10, 0, 0));
    parent->transform().setEulerAngles(Vec3(0, 90, 0));
    parent->transform().setLocalScale(Vec3(2));
    SceneObject* a = engine.createObject("a");
    a->transform().setPosition(Vec3(1, 2, 3));
    a->transform().setParent(&parent->transform(), true);
    EXPECT_NEAR(glm::distance(a->transform().position(), Vec3(1, 2, 3)), 0, 1e-4) << "world pose kept";
    SceneObject* b = engine.createObject("b");
    b->transform().setLocalPosition(Vec3(1, 0, 0));
    // The local (1, 0, 0) is doubled by the parent's scale, turned by 90 about y to (0, 0, -2),
    // then moved by (10, 0, 0).
    b->transform().setParent(&parent->transform(), false);
    EXPECT_NEAR(glm::distance(b->transform().position(), Vec3(10, 0, -2)), 0, 1e-4) << "local pose kept";
    EXPECT_NEAR(glm::distance(parent->transform().inverseTransformPoint(b->transform().position()), Vec3(1, 0, 0)), 0, 1e-4);
    // b already hangs under parent, so this would close a loop; the call leaves parent at the
    // root.
    parent->transform().setParent(&b->transform());
    EXPECT_EQ(parent->transform().parent(), nullptr) << "a cycle is refused";
}

TEST(Transforms, LookAtTurnsForwardTowardTheTarget) {
    Engine engine;
    SceneObject* o = engine.createObject("o");
    o->transform().setPosition(Vec3(0, 0, 0));
    o->transform().lookAt(Vec3(0, 5, 5));
    // The direction (0, 5, 5) comes back at unit length, so y and z are both the square root of
    // one half.
    const Vec3 f = o->transform().forward();
    EXPECT_NEAR(f.y, std::sqrt(0.5f), 1e-5);
    EXPECT_NEAR(f.z, std::sqrt(0.5f), 1e-5);
}

TEST(RandomSource, RangesAndSeeds) {
    Random a(42), b(42);
    bool sawMin = false, sawMax = false;
    // With three possible values, 10000 draws all but surely meet both ends, and the fixed seed
    // makes the outcome the same on each run.
    for (int i = 0; i < 10000; ++i) {
        const int x = a.range(1, 4);
        ASSERT_EQ(x, b.range(1, 4)) << "same seed, same sequence";
        ASSERT_GE(x, 1);
        ASSERT_LT(x, 4) << "half-open";
        sawMin |= x == 1;
        sawMax |= x == 3;
        const float f = a.range(-1.0f, 1.0f);
        // b has to make the same draw although its value is unused, or the streams would be out of
        // step at the next comparison.
        b.range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawMin && sawMax);
    EXPECT_EQ(a.range(5, 5), 5) << "an empty range gives its minimum";
}

// A scene's stream starts again from the run's seed and the scene each time the scene is activated,
// whatever the rest of the game drew from either stream meanwhile; other scenes and seeds differ.
TEST(RandomSource, TheSceneStreamRestartsWithItsScene) {
    // Builds a new engine per call, so equal results can come only from the seed and the scene.
    // The draws made before the reseed disturb both streams on purpose.
    auto firstDraws = [](uint64_t seed, int scene, int drawnBefore) {
        Engine engine(EngineConfig{true, 8, seed});
        for (int i = 0; i < drawnBefore; ++i) {
            engine.random().nextU64();
            engine.sceneRandom().nextU64();
        }
        engine.reseedSceneRandom(scene);
        std::vector<uint64_t> out;
        for (int i = 0; i < 4; ++i) out.push_back(engine.sceneRandom().nextU64());
        return out;
    };
    const auto first = firstDraws(7, 1, 0);
    EXPECT_EQ(firstDraws(7, 1, 25), first) << "a restart after other draws replays the scene's";
    EXPECT_NE(firstDraws(7, 2, 0), first) << "the next level makes its own";
    EXPECT_NE(firstDraws(8, 1, 0), first) << "another seed, another run";
}

} // namespace
} // namespace sm::test
