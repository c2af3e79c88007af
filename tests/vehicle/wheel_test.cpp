// Wheels: motor and brake rules, the ground and suspension counters, smoke and the visible spin.
#include "vehicle_fixture.h"

#include "platform/physics/box_collider.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/particle_system.h"
#include "vehicle/wheel.h"
#include "vehicle/wheel_collision_listener.h"

namespace game::test {
namespace {

// Checks how a wheel drives, brakes and turns, and how its collision listener counts ground
// contacts and controls smoke. Most tests write the shared inputs, namely the Vehicle and
// ZoomObject statics and the vehicle's grounded count, and then call a single tick by hand, so no
// physics is needed. The listener feeds that grounded count, which the wheel's brake and damping
// rules depend on. The last test joins the parts: the engine runs a released car on a real road.
struct WheelTest : VehicleTest {
    void SetUp() override { buildLevel(); }

    // The world z picks the lane: below 5 the wheel takes the player's torque, from 5 on the
    // enemy's. Level speeds have to be set before this call, because the torque is settled in the
    // frame it runs.
    SceneObject* looseWheel(float worldZ) {
        SceneObject* w = sm::instantiate(*templ("wheel_1"), Vec3{0, 20, worldZ}, Quat{1, 0, 0, 0});
        frames(1); // first frame: the torque the wheel drives with
        return w;
    }
    // The tag decides whether a contact counts: "ground" and "boxy" do, "Untagged" does not.
    SceneObject* ground(const char* tag) {
        SceneObject* g = engine->createObject(tag);
        g->setTag(tag);
        g->addBehaviour<sm::BoxCollider>();
        return g;
    }
};

TEST_F(WheelTest, MotorAndBrakeFollowTheSwitchesAndZoomZones) {
    level->mySpeed = 420;
    Wheel* wheel = looseWheel(0)->getBehaviour<Wheel>();
    sm::WheelCollider* wc = wheel->collider();
    ASSERT_TRUE(wc);
    struct Step {
        bool on;
        float speed;
        bool zoom, brakeFlag;
        int grounded;
        float motor, brake;
        const char* why;
    };
    // The steps share one wheel, so order matters: the fourth has no brake flag and keeps its 500
    // only because the third applied it. The brake is let go by switching on, by having no
    // grounded wheel, or by leaving the zone.
    for (const Step& s : {Step{true, 0.2f, false, false, 0, 420, 0, "switched on and slow: drive"},
                          Step{true, 0.5f, false, false, 0, 0, 0, "at the speed limit the motor rests"},
                          Step{false, 0, true, true, 1, 0, 500, "zoom zone with brake, wheels off"},
                          Step{false, 0, true, false, 1, 0, 500, "the brake stays while in the zone"},
                          Step{true, 0.1f, true, true, 1, 420, 0, "switching on releases it"},
                          Step{false, 0, true, true, 0, 0, 0, "in the zone but airborne: released"},
                          Step{false, 0, false, true, 1, 0, 0, "outside a zone the brake is released"}}) {
        SCOPED_TRACE(s.why);
        Vehicle::wheels_enabled = s.on;
        Vehicle::float_speed = s.speed;
        ZoomObject::zoom = s.zoom;
        ZoomObject::wheelBreak = s.brakeFlag;
        // The brake rule looks at the vehicle's count, not at this wheel's own contact, so no road
        // is needed here.
        vehicle->wheelsOnGround = s.grounded;
        wheel->physicsTick();
        EXPECT_EQ(wc->motorTorque(), s.motor);
        EXPECT_EQ(wc->brakeTorque(), s.brake);
    }
}

TEST_F(WheelTest, EachUpgradeDrivesLikeTheBasicWheelAndPushesOnToAHigherTopSpeed) {
    // An upgrade keeps the basic wheel's size, grip and suspension, so a car drives the same with it
    // until the basic wheel would stop pushing; past that it pushes on, each level further.
    level->mySpeed = 400;
    // Kept beside the upgrades as the reference for size, grip, suspension and mass.
    SceneObject* basic = sm::instantiate(*templ("wheel_1"), Vec3{0, 20, 0}, Quat{1, 0, 0, 0});
    const sm::WheelCollider& b = *basic->getBehaviour<Wheel>()->collider();
    // Zero for the first pass, so wheel_1 is simply tried at 0.01 in the second step below.
    float lastLimit = 0;
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("wheel_" + std::to_string(n));
        SceneObject* w = sm::instantiate(*templ("wheel_" + std::to_string(n)), Vec3{0, 20, 0}, Quat{1, 0, 0, 0});
        frames(1);
        Wheel* wheel = w->getBehaviour<Wheel>();
        sm::WheelCollider* wc = wheel->collider();
        ASSERT_TRUE(wc);
        EXPECT_EQ(wc->radius(), b.radius());
        EXPECT_EQ(wc->forwardFriction(), b.forwardFriction());
        EXPECT_EQ(wc->sidewaysFriction(), b.sidewaysFriction());
        EXPECT_EQ(wc->suspensionDistance(), b.suspensionDistance());
        EXPECT_EQ(wc->spring(), b.spring());
        EXPECT_EQ(wc->mass(), b.mass());
        EXPECT_GT(wheel->topSpeed, lastLimit) << "a higher level reaches a higher top speed";
        Vehicle::wheels_enabled = true;
        struct Step {
            float speed;
            float motor;
            const char* why;
        };
        // Each level is tried just above the limit of the one below: if that limit is 0.5, the
        // next wheel must still push at 0.51. The limit itself is excluded, so at exactly topSpeed
        // the torque is 0.
        for (const Step& s : {Step{0.3f, 400, "slow: the same push as the basic wheel"},
                              Step{lastLimit + 0.01f, 400, "where the level below rests, this one pushes"},
                              Step{wheel->topSpeed, 0, "at its own top speed it rests"}}) {
            SCOPED_TRACE(s.why);
            Vehicle::float_speed = s.speed;
            wheel->physicsTick();
            EXPECT_EQ(wc->motorTorque(), s.motor);
        }
        lastLimit = wheel->topSpeed;
    }
}

TEST_F(WheelTest, EnemyWheelsDriveWithTheEnemyTorque) {
    level->mySpeed = 400;
    level->enemySpeed = 350;
    struct Case {
        float z;
        float motor;
        const char* why;
    };
    // 4.9 and 5 sit on either side of the lane border, and the border value itself belongs to the
    // enemy.
    for (const Case& c : {Case{4.9f, 400, "player's lane"}, Case{5, 350, "z = 5 is the enemy's lane"}}) {
        SCOPED_TRACE(c.why);
        Wheel* wheel = looseWheel(c.z)->getBehaviour<Wheel>();
        Vehicle::wheels_enabled = true;
        Vehicle::float_speed = 0;
        wheel->physicsTick();
        EXPECT_EQ(wheel->collider()->motorTorque(), c.motor);
    }
}

TEST_F(WheelTest, ZoomDampingAppliesToTheVehicle) {

    Wheel* wheel = looseWheel(0)->getBehaviour<Wheel>();
    auto* rb = vehicle->object().getBehaviour<sm::RigidBody>();
    // The car has not been released here, so it is made dynamic by hand to carry the velocities
    // being damped.
    rb->setKinematic(false);
    rb->setVelocity(Vec3{10, 0, 0});
    rb->setAngularVelocity(Vec3{0, 0, 5});
    ZoomObject::zoom = ZoomObject::posDrag = ZoomObject::angDrag = true;
    vehicle->wheelsOnGround = 1;
    wheel->physicsTick();
    // One tick of one wheel takes the speed from 10 to 9.9 and the spin from 5 to 4, on the
    // vehicle's body and not on the wheel.
    EXPECT_NEAR(rb->velocity().x, 9.9f, 1e-4);
    EXPECT_NEAR(rb->angularVelocity().z, 4.0f, 1e-4);
}

// Two road contacts overlap, as when a wheel rolls from one piece to the next. The count goes up
// on the first and down on the last, so leaving roadA while roadB still touches keeps it at 1. The
// untagged collider changes nothing on entering or leaving.
TEST_F(WheelTest, GroundCountChangesOnlyOnTheFirstAndLastContact) {
    SceneObject* roadA = ground("ground");
    SceneObject* roadB = ground("boxy");
    SceneObject* other = ground("Untagged");
    auto* a = roadA->getBehaviour<sm::Collider>();
    auto* b = roadB->getBehaviour<sm::Collider>();
    auto* x = other->getBehaviour<sm::Collider>();
    struct Case {
        float z;
        int afterBoth, afterOne, afterNone;
        const char* why;
    };
    for (const Case& c :
         {Case{0, 1, 1, 0, "player's wheel counts once"}, Case{6, 0, 0, 0, "enemy's wheel never counts"}}) {
        SCOPED_TRACE(c.why);
        vehicle->wheelsOnGround = 0;
        SceneObject* sensor = engine->createObject("sensor");
        sensor->transform().setPosition(Vec3{0, 0, c.z});
        auto* l = sensor->addBehaviour<WheelCollisionListener>();
        l->onTriggerEnter(*a);
        l->onTriggerEnter(*b);
        l->onTriggerEnter(*x);
        EXPECT_EQ(vehicle->wheelsOnGround, c.afterBoth);
        l->onTriggerExit(*a);
        l->onTriggerExit(*x);
        EXPECT_EQ(vehicle->wheelsOnGround, c.afterOne);
        // The listener's own flag follows contacts in both lanes; only the vehicle's count leaves
        // the enemy's wheel out.
        EXPECT_TRUE(l->collision);
        l->onTriggerExit(*b);
        EXPECT_EQ(vehicle->wheelsOnGround, c.afterNone);
        EXPECT_FALSE(l->collision);
    }
}

TEST_F(WheelTest, SmokeOnlyWhileDrivenGroundedAndMoving) {
    SceneObject* w = looseWheel(0);
    auto* l = w->getBehaviourInChildren<WheelCollisionListener>();
    ASSERT_TRUE(l && l->smoke);
    struct Case {
        bool on;
        float speed;
        bool grounded;
        bool smoke;
        const char* why;
    };
    // Smoke needs all three conditions at once, and a speed of 0.05 is not enough while 0.1 is.
    // The last case follows one without smoke and proves that emission starts again.
    for (const Case& c :
         {Case{true, 0.1f, true, true, "driving on the ground"}, Case{true, 0.05f, true, false, "too slow"},
          Case{false, 0.1f, true, false, "wheels switched off"}, Case{true, 0.1f, false, false, "in the air"},
          Case{true, 0.2f, true, true, "again"}}) {
        SCOPED_TRACE(c.why);
        Vehicle::wheels_enabled = c.on;
        Vehicle::float_speed = c.speed;
        // Written directly in place of a contact, so the frame tick sees the wanted state without
        // any road.
        l->collision = c.grounded;
        l->frameTick();
        EXPECT_EQ(l->smoke->isEmitting(), c.smoke);
    }
}

TEST_F(WheelTest, VisibleWheelTurnsOnlyOutOfDraw) {
    SceneObject* w = looseWheel(0);
    Transform& model = w->transform().child(0);
    // Tilted on three axes so that any write by lateTick would show: in "draw" the rotation must
    // stay exactly equal, while in "play" it is replaced as a whole, tilt included.
    const Quat tilted = sm::quatFromEuler(Vec3{10, 20, 30});
    model.setLocalRotation(tilted);
    Vehicle::STATUS = "draw";
    w->getBehaviour<Wheel>()->lateTick();
    EXPECT_EQ(model.localRotation(), tilted);
    Vehicle::STATUS = "play";
    w->getBehaviour<Wheel>()->lateTick();
    EXPECT_NEAR(std::abs(glm::dot(model.localRotation(), sm::quatFromEuler(Vec3{0, 270, 0}))), 1, 1e-5)
        << "a wheel that has not turned shows its rest pose";
}

TEST_F(WheelTest, DrivenWheelsRollTheCarAlongTheRoad) {
    // A flat road under a released two-wheel car: the wheels settle, touch, and drive it along +x.
    stroke(-150, 150, -60);
    bar->cases = {{"wheel", "", 0, 2}, {}, {}, {}};
    // One wheel on each side of the body; both must touch for the body to be carried.
    for (float z : {-130.0f, 130.0f}) {
        SceneObject* wl = sm::instantiate(*templ("wheel_3"), &vehicle->pod->transform());
        wl->transform().setLocalPosition(Vec3{0, -130, z});
        wl->transform().setLocalEulerAngles(Vec3{0, 270, 0});
        wl->transform().setLocalScale(Vec3{500});
    }
    Vehicle::STATUS = "waitForPlay";
    vehicle->Activate();
    frames(3);
    ASSERT_EQ(Vehicle::STATUS, "play");
    // The road is added after the release, so it can be placed relative to where the free car
    // actually is.
    SceneObject* road = engine->createObject("road");
    // The listener counts contacts by this tag; without it wheelsOnGround would stay at 0.
    road->setTag("ground");
    road->setLayer(sm::Layers::index("Road"));
    auto* box = road->addBehaviour<sm::BoxCollider>();
    box->setSize(Vec3{400, 2, 40});
    const Vec3 start = vehicle->transform().position();
    // The box is 2 high and centred 2 below the car, so its top lies 1 below the car's starting
    // position.
    road->transform().setPosition(start - Vec3{0, 2.0f, 0});
    // Time to drop and settle with the wheels switched off, so that the x read afterwards is a
    // resting position and the later gain comes from the motor.
    seconds(1.5);
    EXPECT_EQ(vehicle->wheelsOnGround, 2) << "both wheels stand on the road";
    EXPECT_TRUE(vehicle->deactivated) << "the body rides on its wheels";
    const float settledX = vehicle->transform().position().x;
    Vehicle::wheels_enabled = true;
    seconds(1);
    EXPECT_GT(vehicle->transform().position().x, settledX + 1) << "driving forward along the road";
    // Guards against a car that moves forward while sinking through the road.
    EXPECT_GT(vehicle->transform().position().y, road->transform().position().y)
        << "still on top of the road";
}

} // namespace
} // namespace game::test
