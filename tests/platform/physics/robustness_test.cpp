// Bad input is refused and leaves the world working: no crash, no NaN anywhere.
#include "physics_fixture.h"

#include "platform/content.h"
#include "platform/log.h"
#include "platform/scene_object.h"

#include <functional>
#include <limits>

namespace sm::test {
namespace {

// Feeds numbers, shapes, scales, rays and joint targets that make no sense to the physics layer
// and checks that each leaves the simulation usable. The tests share a fixture world with a
// ground, a crate falling onto it (the probe) and a second body off to the side that takes the
// abuse. A test makes its bad calls, checks their direct effect, and ends in expectWorldValid,
// which steps on until the probe should be at rest and looks for non-finite state. The probe must
// therefore still be alive, or be replaced, when that final check runs.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Components are tested with isfinite because NaN compares false with everything, itself included;
// infinities fail here too.
bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Built anew for each test. The victim starts at x = 5, clear of the probe at x = 0, so what is
// done to it can reach the probe only through the shared world.
struct RobustnessTest : PhysicsTest {
    RigidBody* probe = nullptr;
    SceneObject* victim = nullptr;
    RobustnessTest() {
        ground();
        probe = crate(Vec3(0, 3, 0), Vec3(1), 1, "Probe");
        victim = object("Victim", Vec3(5, 2, 0));
        box(victim, Vec3(1));
        body(victim, 1);
    }
    // The probe must land on the ground as usual, and nothing may hold a NaN.
    void expectWorldValid() {
        steps(100);
        // The crate is 1 high, so its centre rests at 0.5 above ground level. A NaN height fails
        // this too, since no comparison with NaN holds.
        EXPECT_NEAR(probe->position().y, 0.5f, 5e-3f);
        for (Behaviour* b : engine.behaviours())
            if (auto* rb = dynamic_cast<RigidBody*>(b)) {
                EXPECT_TRUE(finite(rb->position())) << rb->object().name();
                EXPECT_TRUE(finite(rb->velocity())) << rb->object().name();
            }
    }
};

// The cases run in order on one victim, so a bad value that got through would also spoil the cases
// after it.
TEST_F(RobustnessTest, BadCallsAreRefused) {
    // `call` makes the bad call and `unchanged` tells whether the victim still holds what it held
    // before. Both take the fixture as an argument, so the table stores no pointer to a behaviour.
    struct Case {
        std::function<void(RobustnessTest&)> call;
        std::function<bool(RobustnessTest&)> unchanged;
        const char* why;
    };
    auto rb = [](RobustnessTest& t) { return t.victim->getBehaviour<RigidBody>(); };
    auto bc = [](RobustnessTest& t) { return t.victim->getBehaviour<BoxCollider>(); };
    // Size, centre and mass are compared with their starting values. Velocity and position change
    // under gravity anyway, so for them being finite is the test. A zero quaternion has length 0,
    // so a length above 0.99 shows that the old unit rotation was kept.
    const Case cases[] = {
        {[&](RobustnessTest& t) { bc(t)->setSize(Vec3(0, 1, 1)); },
         [&](RobustnessTest& t) { return bc(t)->size() == Vec3(1); }, "zero box size"},
        {[&](RobustnessTest& t) { bc(t)->setSize(Vec3(-1, 1, 1)); },
         [&](RobustnessTest& t) { return bc(t)->size() == Vec3(1); }, "negative box size"},
        {[&](RobustnessTest& t) { bc(t)->setSize(Vec3(kNaN)); },
         [&](RobustnessTest& t) { return bc(t)->size() == Vec3(1); }, "NaN box size"},
        {[&](RobustnessTest& t) { bc(t)->setCenter(Vec3(kInf)); },
         [&](RobustnessTest& t) { return bc(t)->center() == Vec3(0); }, "infinite centre"},
        {[&](RobustnessTest& t) { rb(t)->setMass(0); }, [&](RobustnessTest& t) { return rb(t)->mass() == 1; },
         "zero mass"},
        {[&](RobustnessTest& t) { rb(t)->setMass(-3); },
         [&](RobustnessTest& t) { return rb(t)->mass() == 1; }, "negative mass"},
        {[&](RobustnessTest& t) { rb(t)->setMass(kNaN); },
         [&](RobustnessTest& t) { return rb(t)->mass() == 1; }, "NaN mass"},
        {[&](RobustnessTest& t) { rb(t)->addForce(Vec3(kNaN, 0, 0)); },
         [&](RobustnessTest& t) { return finite(rb(t)->velocity()); }, "NaN force"},
        {[&](RobustnessTest& t) { rb(t)->addForce(Vec3(kInf, 0, 0), ForceMode::Impulse); },
         [&](RobustnessTest& t) { return finite(rb(t)->velocity()); }, "infinite impulse"},
        {[&](RobustnessTest& t) { rb(t)->addTorque(Vec3(0, kNaN, 0)); },
         [&](RobustnessTest& t) { return finite(rb(t)->angularVelocity()); }, "NaN torque"},
        {[&](RobustnessTest& t) { rb(t)->setVelocity(Vec3(kInf)); },
         [&](RobustnessTest& t) { return finite(rb(t)->velocity()); }, "infinite velocity"},
        {[&](RobustnessTest& t) { rb(t)->movePosition(Vec3(kNaN)); },
         [&](RobustnessTest& t) { return finite(rb(t)->position()); }, "NaN move"},
        {[&](RobustnessTest& t) { rb(t)->moveRotation(Quat(0, 0, 0, 0)); },
         [&](RobustnessTest& t) { return glm::length(rb(t)->rotation()) > 0.99f; }, "zero rotation"},
        {[&](RobustnessTest& t) { rb(t)->setCenterOfMass(Vec3(kNaN)); },
         [&](RobustnessTest& t) { return !rb(t)->hasCustomCenterOfMass(); }, "NaN centre of mass"},
        {[&](RobustnessTest& t) { rb(t)->addExplosionForce(kNaN, Vec3(0), 3); },
         [&](RobustnessTest& t) { return finite(rb(t)->velocity()); }, "NaN explosion"},
        {[&](RobustnessTest& t) { rb(t)->addExplosionForce(10, Vec3(0), -1); },
         [&](RobustnessTest& t) { return finite(rb(t)->velocity()); }, "negative radius"},
        {[&](RobustnessTest& t) { t.engine.physics()->step(kNaN); }, [&](RobustnessTest&) { return true; },
         "NaN step"},
        {[&](RobustnessTest& t) { t.engine.physics()->step(-0.02f); }, [&](RobustnessTest&) { return true; },
         "negative step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        c.call(*this);
        EXPECT_TRUE(c.unchanged(*this));
        // A force or move may take effect only when the world steps, so the condition is checked
        // once right after the call and again after one step.
        steps(1);
        EXPECT_TRUE(c.unchanged(*this));
    }
    // The two bad step lengths have a condition that is always true, so they are judged here, by
    // the probe still landing and the bodies staying finite.
    expectWorldValid();
}

// The text parses, but its shapes are unusable: a box flat on one axis, a negative sphere radius,
// a capsule of no height with direction 7, a triangle that names vertex 5 of two, a wheel without
// radius, and a joint with a zero axis. The build must still return an object.
TEST_F(RobustnessTest, DegenerateAuthoredShapesLeaveTheColliderInert) {
    std::string error;
    SceneObject* built = Content::buildFromText(R"({"name": "Junk", "position": [10, 2, 0], "behaviours": [
        {"type": "RigidBody", "mass": 1},
        {"type": "BoxCollider", "size": [0, 1, 1]}], "children": [
        {"name": "a", "behaviours": [{"type": "SphereCollider", "radius": -2}]},
        {"name": "b", "behaviours": [{"type": "CapsuleCollider", "radius": 0.5, "height": 0, "direction": 7}]},
        {"name": "c", "behaviours": [{"type": "MeshCollider", "vertices": [[0, 0, 0], [1, 0, 0]], "triangles": [0, 1, 5]}]},
        {"name": "d", "behaviours": [{"type": "WheelCollider", "radius": 0, "suspensionDistance": -1}]},
        {"name": "e", "behaviours": [{"type": "ConfigurableJoint", "axis": [0, 0, 0], "targetRotation": [0, 0, 0]}]}]})",
                                                "junk.json", error);
    // A fatal check, because the next line dereferences the result; `error` carries the builder's
    // reason.
    ASSERT_NE(built, nullptr) << error;
    auto* rb = built->getBehaviour<RigidBody>();
    steps(50);
    EXPECT_LT(rb->position().y, 1) << "a body with no usable shape still falls, through everything";
    EXPECT_FALSE(Physics::raycast(Vec3(10, 20, 0), Vec3(0, -1, 0), 15)) << "nothing to hit";
    expectWorldValid();
}

// A pressable panel button pops in from nothing: its collider has no shape while the object's scale
// is zero, says nothing about it (a zero authored size is still refused aloud, above), and is there
// to be hit once the object has grown.
TEST_F(RobustnessTest, ACollapsedScaleWaitsQuietlyForTheObjectToGrow) {
    struct Case { Vec3 scale; const char* why; };
    // Verbosity outlives this test, so the old setting is kept here and put back after the loop.
    // With it on, silence is asked for even when the log is at its most talkative.
    const bool verbose = log::isVerbose();
    log::setVerbose(true);
    for (const Case& c : {Case{Vec3(0), "popping in from nothing"}, Case{Vec3(1, 0, 1), "flattened on one axis"},
                          Case{Vec3(1e-6f), "almost nothing yet"}}) {
        SCOPED_TRACE(c.why);
        SceneObject* button = object("Button", Vec3(20, 1, 0));
        // The scale collapses before the box is added, so the collider has to cope with it from
        // its very first moment.
        button->transform().setLocalScale(c.scale);
        // The ray runs from y = 10 down to y = -10, past the button at y = 1. Comparing the object
        // matters, since a hit on something else along the way, such as the ground, must not
        // count.
        auto hitsButton = [&] {
            const auto hit = Physics::raycast(Vec3(20, 10, 0), Vec3(0, -1, 0), 20);
            return hit && hit->object == button;
        };
        // Capture starts before the collider is made, so a complaint from its creation or from the
        // two steps after it is caught. It must be ended before the next case, as googletest
        // allows one stderr capture at a time.
        testing::internal::CaptureStderr();
        box(button, Vec3(2));
        steps(2);
        const std::string said = testing::internal::GetCapturedStderr();
        // The button's name is searched for instead of demanding empty output, so unrelated log
        // lines do not fail the case.
        EXPECT_EQ(said.find("Button"), std::string::npos) << said;
        EXPECT_FALSE(hitsButton()) << "nothing to hit yet";
        button->transform().setLocalScale(Vec3(1));
        steps(2);
        EXPECT_TRUE(hitsButton()) << "a grown button is there to be hit";
        // The next case puts a button of the same name in the same place, so this one is destroyed
        // and a step is run first.
        engine.destroy(button);
        steps(1);
    }
    log::setVerbose(verbose);
    expectWorldValid();
}

TEST_F(RobustnessTest, BadRaysAreRefused) {
    struct Case {
        Vec3 origin, direction;
        float distance;
        const char* why;
    };
    // Each ray has one bad part and is otherwise the good ray tested below, starting at y = 10
    // above the probe and pointing down. A miss can then be put down to the bad part.
    const Case cases[] = {
        {Vec3(0, 10, 0), Vec3(0), Physics::kInfinity, "zero direction"},
        {Vec3(0, 10, 0), Vec3(kNaN, -1, 0), Physics::kInfinity, "NaN direction"},
        {Vec3(kInf, 10, 0), Vec3(0, -1, 0), Physics::kInfinity, "infinite origin"},
        {Vec3(0, 10, 0), Vec3(0, -1, 0), 0, "zero length"},
        {Vec3(0, 10, 0), Vec3(0, -1, 0), -5, "negative length"},
        {Vec3(0, 10, 0), Vec3(0, -1, 0), kNaN, "NaN length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(Physics::raycast(c.origin, c.direction, c.distance));
    }
    EXPECT_TRUE(Physics::raycast(Vec3(0, 10, 0), Vec3(0, -1, 0))) << "a good ray still works";
    expectWorldValid();
}

TEST_F(RobustnessTest, JointsToDestroyedOrOwnBodiesAreRefused) {
    auto* joint = victim->addBehaviour<FixedJoint>();
    // The Ref is taken while the probe is alive and is what gets passed once it is gone; the raw
    // pointer would dangle by then.
    Ref<RigidBody> other(probe);
    joint->setConnectedBody(victim->getBehaviour<RigidBody>());
    EXPECT_EQ(joint->connectedBody(), nullptr) << "its own body";
    // Destruction is deferred: the body is only marked here and goes away in runFrame below, which
    // gives two separate states to refuse.
    engine.destroy(&probe->object());
    joint->setConnectedBody(other);
    EXPECT_EQ(joint->connectedBody(), nullptr) << "pending destruction";
    engine.runFrame();
    joint->setConnectedBody(other);
    EXPECT_EQ(joint->connectedBody(), nullptr) << "destroyed";
    // The old probe is gone, so the pointer must be replaced before expectWorldValid reads it.
    probe = crate(Vec3(0, 3, 0), Vec3(1), 1, "Probe");
    expectWorldValid();
    // With no connected body the joint ties the victim to the world at its starting height of 2; a
    // free victim would have fallen during the steps above.
    EXPECT_NEAR(victim->transform().position().y, 2, 0.01f) << "the joint still holds to the world";
}

} // namespace
} // namespace sm::test
