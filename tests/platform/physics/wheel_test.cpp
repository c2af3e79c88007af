/*
 * Puts a small two-wheeled car on roads, a slope, a bump and a sliding plank, and compares what
 * its wheel colliders do with mechanics worked out by hand. The fixture loads the collision layers
 * first, because car() and road() look layers up by name. A test then builds its scene, sets motor
 * or brake torque, advances with steps() and reads back the chassis and the wheels. Tests that
 * drive first let the car settle, so the suspension's first movement does not enter the
 * measurement. Twenty-five steps count as half a second throughout.
 */
#include "physics_fixture.h"

#include "platform/scene_object.h"

#include <glm/gtc/quaternion.hpp>
#include <numbers>

namespace sm::test {
namespace {

constexpr float kWheelPi = std::numbers::pi_v<float>;
constexpr float kRadius = 0.1f;
constexpr float kTravel = 0.1f;
constexpr float kRideHeight = 0.25f; // chassis centre above the ground at rest: 0.1 + travel/2 + radius

// A toy car: a 2 kg chassis riding on two wheels, 0.8 m apart along z, rolling toward +z. Like the
// game's vehicle it lives in a plane: it may pitch but not roll, yaw or drift sideways.
struct Car {
    SceneObject* root = nullptr;
    RigidBody* rb = nullptr;
    WheelCollider* wheels[2] = {nullptr, nullptr};
    void motor(float torque) {
        for (auto* w : wheels)
            w->setMotorTorque(torque);
    }
    void brake(float torque) {
        for (auto* w : wheels)
            w->setBrakeTorque(torque);
    }
    // Projects the velocity onto the chassis's own forward axis, so the result is right when the
    // car is pitched, and negative when it rolls backwards.
    float speed() const { return glm::dot(rb->velocity(), rb->rotation() * Vec3(0, 0, 1)); }
};

// The layer file is checked with EXPECT because the ASSERT macros return from the function, which
// a constructor does not allow.
struct WheelTest : PhysicsTest {
    WheelTest() {
        std::string error;
        EXPECT_TRUE(Physics::loadCollisionsFile(std::string(TEST_CONTENT_DIR) + "/layers.json", error))
            << error;
    }

    // Builds the car with its chassis centre at position. Both wheels are children of the chassis,
    // so rotation turns their mounts and suspension with it.
    Car car(Vec3 position, Quat rotation = Quat(1, 0, 0, 0), bool kinematic = false) {
        Car c;
        c.root = object("Car", position);
        c.root->transform().setRotation(rotation);
        // Which layers collide is decided by layers.json, so the names used here and in road()
        // must exist there.
        c.root->setLayer(Layers::index("IgnoreRoad"));
        box(c.root, Vec3(0.4f, 0.1f, 1.0f));
        c.rb = body(c.root, 2, kinematic);
        c.rb->setFreezePosition({true, false, false});
        c.rb->setFreezeRotation({false, true, true});
        for (int i = 0; i < 2; ++i) {
            // The mounts lie 0.4 m in front of and behind the centre. This symmetry is what lets
            // the tests expect half of the 2 kg on each wheel.
            SceneObject* w = object(i == 0 ? "Front" : "Back", Vec3(0, -0.1f, i == 0 ? 0.4f : -0.4f),
                                    &c.root->transform());
            w->setLayer(Layers::index("Wheels"));
            auto* wc = w->addBehaviour<WheelCollider>();
            wc->setRadius(kRadius);
            wc->setSuspensionDistance(kTravel);
            wc->setSpring(2000);
            wc->setDamper(100);
            // Rest is at half the travel: 0.1 down to the mount, 0.05 of suspension and 0.1 of
            // radius give kRideHeight = 0.25. Changing any of these means changing that constant.
            wc->setTargetPosition(0.5f);
            wc->setMass(0.5f);
            // With no damping of the spin, the expected acceleration can be worked out from torque
            // and inertia alone.
            wc->setWheelDampingRate(0);
            c.wheels[i] = wc;
        }
        return c;
    }

    // The box is 1 m thick and centred 0.5 below the object, so its top face passes through the
    // origin at any rotation. A car placed at slope * (0, kRideHeight, 0) is therefore at ride
    // height on a tilted road too.
    SceneObject* road(Quat rotation = Quat(1, 0, 0, 0)) {
        SceneObject* g = object("Road", Vec3(0));
        g->setLayer(Layers::index("Road"));
        g->setTag("ground");
        g->transform().setRotation(rotation);
        box(g, Vec3(20, 1, 200), Vec3(0, -0.5f, 0));
        return g;
    }
};

TEST_F(WheelTest, RestsOnItsSuspensionAtTheTargetCompressionWithoutJitter) {
    road();
    // Starts 3 cm too high, so the suspension has to absorb a small drop before it rests.
    Car c = car(Vec3(0, kRideHeight + 0.03f, 0));
    steps(150);
    EXPECT_NEAR(c.root->transform().position().y, kRideHeight, 5e-3f);
    for (WheelCollider* w : c.wheels) {
        EXPECT_TRUE(w->isGrounded());
        EXPECT_NEAR(w->sprungMass(), 1.0f, 1e-3f) << "half the chassis each";
        WheelHit hit;
        ASSERT_TRUE(w->getGroundHit(hit));
        EXPECT_NEAR(hit.force, 9.81f, 0.05f * 9.81f) << "each wheel carries its share of the weight";
        Vec3 p;
        Quat q;
        w->getWorldPose(p, q);
        EXPECT_NEAR(p.y, kRadius, 5e-3f) << "the wheel stands on the ground";
        // With the mount at 0.15 and the wheel centre at 0.1, the suspension hangs out by 0.05,
        // which leaves 0.1 - 0.05 = 0.05 of compression.
        const float compression = kTravel - glm::dot(w->transform().position() - p, Vec3(0, 1, 0));
        EXPECT_NEAR(compression, kTravel * 0.5f, 5e-3f);
    }
    const Vec3 settled = c.root->transform().position();
    float drift = 0, speed = 0;
    // Keeps the largest value over two seconds, since a chassis that shakes could happen to be in
    // place at the last step.
    for (int i = 0; i < 100; ++i) {
        steps(1);
        drift = std::max(drift, glm::length(c.root->transform().position() - settled));
        speed = std::max(speed, glm::length(c.rb->velocity()));
    }
    EXPECT_LT(drift, 2e-4f);
    EXPECT_LT(speed, 2e-3f);
}

TEST_F(WheelTest, AcceleratesUnderMotorTorqueWithRpmMatchingGroundSpeed) {
    road();
    Car c = car(Vec3(0, kRideHeight, 0));
    steps(50);
    c.motor(0.5f);
    float last = 0;
    for (int second = 1; second <= 3; ++second) {
        // The loop counts half seconds: three passes make 1.5 s of driving.
        steps(25);
        const float v = c.speed();
        SCOPED_TRACE("after " + std::to_string(second * 0.5f) + " s");
        EXPECT_GT(v, last + 0.5f) << "still gaining speed";
        last = v;
        // Metres a second over the circumference gives turns a second, then times 60: at 3 m/s, 3
        // / 0.628 * 60 is about 286 rpm. Slipping or free-spinning wheels would turn faster than
        // this.
        const float expected = v / (2 * kWheelPi * kRadius) * 60;
        for (WheelCollider* w : c.wheels)
            EXPECT_NEAR(w->rpm(), expected, 0.05f * expected);
    }
    // 1 N of drive at the tyres per 0.1 N·m, on the chassis plus the wheels' spin inertia.
    const float accel = 2 * 0.5f / kRadius / (2 + 2 * 0.5f * 0.5f * kRadius * kRadius / (kRadius * kRadius));
    // The drive is 2 * 0.5 / 0.1 = 10 N on 2 + 0.5 = 2.5 kg, so 4 m/s² and 6 m/s after 1.5 s, with
    // 0.6 allowed either way.
    EXPECT_NEAR(last, accel * 1.5f, 0.1f * accel * 1.5f);
    EXPECT_NEAR(c.root->transform().position().y, kRideHeight, 0.02f) << "keeps riding on its wheels";
}

TEST_F(WheelTest, StopsUnderBrakeTorqueAndStaysStopped) {
    road();
    Car c = car(Vec3(0, kRideHeight, 0));
    steps(30);
    c.motor(0.5f);
    steps(50);
    // Makes sure there is real speed to lose before the brakes are tested.
    ASSERT_GT(c.speed(), 2);
    c.motor(0);
    c.brake(5);
    steps(50);
    EXPECT_LT(std::abs(c.speed()), 0.01f);
    const Vec3 stopped = c.root->transform().position();
    // Two more seconds under the brake show that the car does not creep once stopped.
    steps(100);
    EXPECT_LT(glm::length(c.root->transform().position() - stopped), 0.005f);
    for (WheelCollider* w : c.wheels)
        EXPECT_LT(std::abs(w->rpm()), 1);
}

// The free car is the control: it shows that the slope moves a car that is not braked, so standing
// still can be credited to the brake.
TEST_F(WheelTest, HoldsOnASlopeUnderBrakeAndRollsWithout) {
    struct Case {
        float brake;
        bool holds;
        const char* why;
    };
    for (const Case& k : {Case{5, true, "braked"}, Case{0, false, "free"}}) {
        SCOPED_TRACE(k.why);
        // A positive turn about x tips +z downwards, so the car faces downhill. Gravity along the
        // slope is 9.81 * sin 15°, about 2.5 m/s².
        const Quat slope = glm::angleAxis(glm::radians(15.0f), Vec3(1, 0, 0));
        SceneObject* g = road(slope);
        Car c = car(slope * Vec3(0, kRideHeight, 0), slope);
        c.brake(k.brake);
        steps(50);
        const Vec3 start = c.root->transform().position();
        steps(200);
        const float moved = glm::length(c.root->transform().position() - start);
        if (k.holds)
            EXPECT_LT(moved, 0.01f);
        else
            EXPECT_GT(moved, 0.5f);
        // Both cases share one world and build at the same place, so the first road and car must
        // be out of the way before the second pair appears.
        g->setActive(false);
        c.root->setActive(false);
    }
}

TEST_F(WheelTest, ClimbsABump) {
    road();
    SceneObject* bump = object("Bump", Vec3(0, 0.025f, 2));
    // The bump spans z = 1.75 to 2.25 and its top is at 0.05, half the wheel radius. The front
    // wheel starts at z = 0.4.
    bump->setLayer(Layers::index("Road"));
    box(bump, Vec3(2, 0.05f, 0.5f));
    Car c = car(Vec3(0, kRideHeight, 0));
    steps(30);
    c.motor(0.3f);
    float lowest = 10;
    for (int i = 0; i < 150; ++i) {
        steps(1);
        // Sampled after each step, because a dip while crossing would be gone by the end.
        lowest = std::min(lowest, c.root->transform().position().y);
    }
    EXPECT_GT(c.root->transform().position().z, 3.5f) << "over the bump and on";
    EXPECT_GT(lowest, kRideHeight - 0.05f) << "never sank onto its body";
    EXPECT_LT(glm::angle(c.root->transform().rotation()), glm::radians(20.0f));
}

TEST_F(WheelTest, TheGroundFeelsTheEqualAndOppositePush) {
    // A floating plank that can only slide along z.
    SceneObject* plank = object("Plank", Vec3(0, -0.05f, 0));
    plank->setLayer(Layers::index("Road"));
    box(plank, Vec3(1, 0.1f, 8));
    RigidBody* board = body(plank, 2);
    board->setUseGravity(false);
    // Gravity is off and y is frozen, so the plank carries the car without sinking, and only a
    // push along z can move it.
    board->setFreezePosition({true, true, false});
    board->setFreezeRotation({true, true, true});
    board->setAngularDrag(0);
    Car c = car(Vec3(0, kRideHeight, 0));
    steps(30);
    // Both bodies weigh 2 kg, hence the factor 2. Settling may leave some motion along z, so the
    // change is measured from here and not from zero.
    const float before = 2 * c.rb->velocity().z + 2 * board->velocity().z;
    c.motor(0.3f);
    steps(25);
    // The wheels push with 2 * 0.3 / 0.1 = 6 N for half a second, so each side can gain up to
    // about 3 kg·m/s, in opposite directions.
    const float car = 2 * c.rb->velocity().z, wood = 2 * board->velocity().z;
    EXPECT_GT(car, 0.5f);
    EXPECT_LT(wood, -0.5f);
    EXPECT_NEAR(car + wood - before, 0, 0.1f * car) << "momentum along z is conserved";
}

// Neither torque nor gravity may move a kinematic car. At y = 2 the road is out of the wheels'
// reach, so they show the rest pose at half travel: 2 - 0.1 - 0.05 = 1.85.
TEST_F(WheelTest, KinematicCarsShowTheirWheelsAtRest) {
    road();
    Car c = car(Vec3(0, 2, 0), Quat(1, 0, 0, 0), true);
    c.motor(5);
    steps(20);
    for (WheelCollider* w : c.wheels) {
        EXPECT_FALSE(w->isGrounded());
        Vec3 p;
        Quat q;
        w->getWorldPose(p, q);
        EXPECT_NEAR(p.y, 2 - 0.1f - kTravel * 0.5f, 1e-4f);
    }
    EXPECT_NEAR(c.root->transform().position().y, 2, 1e-6f);
}

} // namespace
} // namespace sm::test
