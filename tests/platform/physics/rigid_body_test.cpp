/*
 * Checks rigid body motion against values worked out by hand: free fall, resting contact, force
 * modes, explosions, kinematic pushing, freezes, activation and teleporting. Bodies are built with
 * the fixture, changed between steps, and read after a known number of steps, so that each
 * expected value follows from step count, mass and gravity. Forces take effect in the next step,
 * while position and velocity can be read at once. Tests of a single effect turn gravity off to
 * keep it out of the result.
 */
#include "physics_fixture.h"

#include "platform/scene_object.h"

#include <glm/gtc/quaternion.hpp>

namespace sm::test {
namespace {

// Gravity and step length the expected values are computed from. They have to equal what the
// engine uses, or the analytic checks fail.
constexpr float kG = 9.81f;
constexpr float kDt = 0.02f;

using RigidBodyTest = PhysicsTest;

TEST_F(RigidBodyTest, FreeFallFollowsTheAnalyticCurve) {
    SceneObject* ball = object("Ball", Vec3(0, 100, 0));
    sphere(ball, 0.5f);
    RigidBody* rb = body(ball);
    int taken = 0;
    for (int checkpoint : {1, 10, 50, 100}) {
        // Checkpoints are totals, so only the difference is run: 1, 9, 40, then 50 steps.
        steps(checkpoint - taken);
        taken = checkpoint;
        const float t = static_cast<float>(taken) * kDt;
        const float y = ball->transform().position().y;
        // Semi-implicit Euler runs ahead of the exact parabola by exactly g·t·dt/2.
        const float exact = 100 - 0.5f * kG * t * t;
        SCOPED_TRACE("after " + std::to_string(taken) + " steps");
        // Velocity is updated before position, so the first step already falls g·dt² = 0.0039 m,
        // twice the exact 0.0020. After 100 steps the body is at 100 - 19.62 - 0.196 = 80.18.
        EXPECT_NEAR(y, exact - 0.5f * kG * t * kDt, 1e-3f);
        EXPECT_LE(std::abs(y - exact), 0.5f * kG * t * kDt + 1e-3f);
        // The tolerance grows with time because rounding adds up with each step.
        EXPECT_NEAR(rb->velocity().y, -kG * t, 1e-3f * t + 1e-4f);
        EXPECT_NEAR(ball->transform().position().x, 0, 1e-6f);
    }
}

TEST_F(RigidBodyTest, RestingBoxStaysStill) {
    ground();
    RigidBody* rb = crate(Vec3(0, 0.6f, 0));
    steps(100);
    // Measured after two seconds, once the 0.1 m drop is over, so the drift below is movement at
    // rest and not the landing.
    const Vec3 settled = rb->position();
    EXPECT_NEAR(settled.y, 0.5f, 5e-3f) << "rests on the ground's top face";
    float drift = 0, speed = 0;
    for (int i = 0; i < 250; ++i) {
        steps(1);
        // Keeps the worst value over 5 s, so a box that jitters and returns to its place is still
        // caught.
        drift = std::max(drift, glm::length(rb->position() - settled));
        speed = std::max(speed, glm::length(rb->velocity()));
    }
    EXPECT_LT(drift, 1e-3f);
    EXPECT_LT(speed, 1e-2f);
    EXPECT_LT(glm::angle(rb->rotation()), glm::radians(0.5f));
}

TEST_F(RigidBodyTest, ForceModesChangeVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        Vec3 input;
        Vec3 expected; // velocity after one step, mass 2
        const char* why;
    };
    const Case cases[] = {
        {ForceMode::Force, Vec3(10, 0, 0), Vec3(10 * kDt / 2, 0, 0), "force: F·dt/m"},
        {ForceMode::Acceleration, Vec3(0, 5, 0), Vec3(0, 5 * kDt, 0), "acceleration: a·dt"},
        {ForceMode::Impulse, Vec3(0, 0, 4), Vec3(0, 0, 2), "impulse: J/m"},
        {ForceMode::VelocityChange, Vec3(3, 0, 0), Vec3(3, 0, 0), "velocity change: as given"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SceneObject* o = object("Floating" + std::to_string(i), Vec3(static_cast<float>(i) * 5, 10, 0));
        ++i;
        box(o, Vec3(1));
        RigidBody* rb = body(o, 2);
        // Leaves the applied force as the only thing that can change the velocity. Force 10 on
        // mass 2 then gives 10 · 0.02 / 2 = 0.1 m/s.
        rb->setUseGravity(false);
        rb->setAngularDrag(0);
        steps(1);
        rb->addForce(c.input, c.mode);
        steps(1);
        EXPECT_NEAR(glm::length(rb->velocity() - c.expected), 0, 1e-5f);
        // A force kept for a second step would double the velocity here.
        steps(1);
        EXPECT_NEAR(glm::length(rb->velocity() - c.expected), 0, 1e-5f) << "forces last one step only";
    }
}

TEST_F(RigidBodyTest, ExplosionFallsOffWithDistanceInsideItsRadius) {
    std::vector<RigidBody*> bodies;
    // Distances from the blast centre, which lies at the same height, so the push is purely along
    // x. The sphere at 5 m reaches in to 4.75 and stays outside the radius of 4 altogether.
    for (float d : {1.0f, 3.0f, 5.0f}) {
        SceneObject* o = object("At" + std::to_string(d), Vec3(d, 10, 0));
        sphere(o, 0.25f);
        RigidBody* rb = body(o, 1);
        rb->setUseGravity(false);
        bodies.push_back(rb);
    }
    steps(1);
    for (RigidBody* rb : bodies)
        rb->addExplosionForce(100, Vec3(0, 10, 0), 4);
    steps(1);
    // Force mode over one step: dv = F·(1 - d/r)·dt/m, pointing away from the blast.
    EXPECT_NEAR(bodies[0]->velocity().x, 100 * (1 - 1.0f / 4) * kDt, 1e-4f);
    // Falloff is linear and measured to the body's centre: 100 · 0.25 · 0.02 = 0.5 m/s at 3 m,
    // against 1.5 m/s at 1 m.
    EXPECT_NEAR(bodies[1]->velocity().x, 100 * (1 - 3.0f / 4) * kDt, 1e-4f);
    EXPECT_NEAR(glm::length(bodies[2]->velocity()), 0, 1e-6f) << "outside the radius";
    EXPECT_NEAR(bodies[0]->velocity().y, 0, 1e-5f);
}

// Moves its body at a constant speed by asking for a new position in each physics step. The body
// pointer has to be set before the first step, since the tick uses it unchecked.
struct Pusher : Behaviour {
    RigidBody* rb = nullptr;
    float speed = 1; // m/s along +x
    void physicsTick() override {
        rb->movePosition(rb->position() + Vec3(speed * Time::fixedDeltaTime(), 0, 0));
    }
};

TEST_F(RigidBodyTest, KinematicBodyFollowsItsScriptAndPushesDynamicOnes) {
    ground();
    RigidBody* target = crate(Vec3(2, 0.5f, 0), Vec3(1), 1, "Target");
    // The ram's underside is 0.05 above the ground, so it slides along without touching it.
    SceneObject* ram = object("Ram", Vec3(0, 0.55f, 0));
    box(ram, Vec3(1));
    RigidBody* kin = body(ram, 5, true);
    auto* push = ram->addBehaviour<Pusher>();
    push->rb = kin;
    steps(1);
    const float start = kin->position().x;
    steps(150); // 3 s at 1 m/s
    EXPECT_NEAR(kin->position().x - start, 3.0f, 0.03f) << "nothing pushes a kinematic body back";
    EXPECT_NEAR(kin->position().y, 0.55f, 1e-5f);
    // The faces start 1 m apart. After 3 s the ram's front is near x = 3.5, so the crate's centre
    // must be at about 4 or beyond.
    EXPECT_GT(target->position().x, 2 + 1.5f) << "the crate was pushed ahead of the ram";
}

TEST_F(RigidBodyTest, FrozenAxesDoNotMove) {
    SceneObject* o = object("Slider", Vec3(0, 10, 0));
    box(o, Vec3(1));
    RigidBody* rb = body(o);
    rb->setFreezePosition({true, false, true});
    rb->setFreezeRotation({true, true, true});
    steps(1);
    // Push, spin and a directly set velocity are tried together, so a freeze that covers only one
    // of these ways would show up.
    rb->addForce(Vec3(5, 0, 5), ForceMode::VelocityChange);
    rb->addTorque(Vec3(3, 3, 3), ForceMode::VelocityChange);
    rb->setVelocity(rb->velocity() + Vec3(1, 0, 1));
    steps(50);
    EXPECT_NEAR(rb->position().x, 0, 1e-6f);
    EXPECT_NEAR(rb->position().z, 0, 1e-6f);
    EXPECT_LT(rb->position().y, 10 - 1) << "y stays free: the body falls";
    EXPECT_LT(glm::angle(rb->rotation()), 1e-4f);
    rb->clearFreezes();
    rb->addForce(Vec3(1, 0, 0), ForceMode::VelocityChange);
    steps(10);
    // 1 m/s for 10 steps is 0.2 m.
    EXPECT_GT(rb->position().x, 0.15f) << "free again once the freezes are cleared";
}

TEST_F(RigidBodyTest, DeactivatedObjectsLeaveTheWorldAndComeBack) {
    SceneObject* g = ground();
    RigidBody* rb = crate(Vec3(0, 3, 0));
    steps(100);
    EXPECT_NEAR(rb->position().y, 0.5f, 5e-3f);

    rb->object().setActive(false);
    // The ray still finds the ground below, so the hit can be read; only the crate must be gone
    // from it.
    EXPECT_FALSE(Physics::raycast(Vec3(0, 10, 0), Vec3(0, -1, 0))->object == &rb->object());
    const Vec3 frozen = rb->position();
    steps(20);
    // Compared exactly, since a body outside the world is not integrated at all.
    EXPECT_EQ(rb->position(), frozen) << "an inactive body does not move";

    rb->object().setActive(true);
    g->setActive(false);
    steps(40);
    // 40 steps of free fall are about 3.2 m, from 0.5 to roughly -2.7.
    EXPECT_LT(rb->position().y, -1) << "back in the world, with the ground gone it falls";
    g->setActive(true);
    rb->object().transform().setPosition(Vec3(0, 2, 0));
    // Moving the transform keeps the velocity, so the speed gained in the fall has to be cleared
    // by hand.
    rb->setVelocity(Vec3(0));
    steps(100);
    EXPECT_NEAR(rb->position().y, 0.5f, 5e-3f) << "the ground is back too";
}

TEST_F(RigidBodyTest, SettingTheTransformTeleportsADynamicBody) {
    RigidBody* rb = crate(Vec3(0, 50, 0));
    steps(10);
    const Vec3 v = rb->velocity();
    rb->object().transform().setPosition(Vec3(7, 80, 0));
    steps(1);
    EXPECT_NEAR(rb->position().x, 7, 1e-4f);
    // Ten steps give -1.962 m/s and the next makes it -2.158, so the body drops 0.043 from the new
    // height, to about 79.957.
    EXPECT_NEAR(rb->position().y, 80 + (v.y - kG * kDt) * kDt, 1e-3f) << "moved there and kept falling";
}

TEST_F(RigidBodyTest, SwitchingToDynamicStartsFromRestAndKeepsALaterVelocity) {
    SceneObject* o = object("Car", Vec3(0, 10, 0));
    box(o, Vec3(1));
    RigidBody* rb = body(o, 1, true);
    auto* push = o->addBehaviour<Pusher>();
    push->rb = rb;
    push->speed = 5;
    steps(10);
    // Stops the script before the switch, otherwise it would go on moving a body that is now
    // dynamic.
    push->setEnabled(false);
    rb->setKinematic(false);
    // The 5 m/s the body was carried at while kinematic must not turn into a launch speed.
    EXPECT_NEAR(glm::length(rb->velocity()), 0, 1e-6f);
    rb->setVelocity(Vec3(0, 0, 3));
    steps(1);
    EXPECT_NEAR(rb->velocity().z, 3, 1e-5f) << "the velocity set right after the switch holds";
    EXPECT_NEAR(rb->velocity().x, 0, 1e-5f);
}

} // namespace
} // namespace sm::test
