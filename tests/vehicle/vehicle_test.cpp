// The vehicle: switches at creation, activation and release, speed, ground logic, angle fixing,
// centre of mass, the empty-body loss and clearing the build.
#include "vehicle_fixture.h"

#include "platform/physics/fixed_joint.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/wheel_collider.h"
#include "vehicle/wheel_mesh.h"

namespace game::test {
namespace {

// Drives the vehicle through building, activation, release and running, on a level that
// buildLevel() sets up before each fixture test. Tests draw a body, put pieces on the pod and fill
// bar->cases to match, then call start() and step frames; the release falls on the third frame.
// The ground logic is tested without real contacts: the wheel counters are written by hand and
// physicsTick() is called directly. Vehicle::STATUS, the gadget switches, the speed and
// LevelManager::PVP are statics, so a test sets them before the step that depends on them.
struct VehicleBuildTest : VehicleTest {
    void SetUp() override { buildLevel(); }

    // A gadget placed on the pod as the case bar leaves it: tagged, with its placement record,
    // sphere collider, kinematic body, a joint and an inactive working collider.
    SceneObject* placeGadget(const std::string& tag, int caseId, Vec3 at) {
        SceneObject* g = engine->createObject(tag, &vehicle->pod->transform());
        g->setTag(tag);
        g->transform().setLocalPosition(at);
        g->transform().setLocalScale(Vec3{500});
        auto* rb = g->addBehaviour<sm::RigidBody>();
        rb->setKinematic(true);
        g->addBehaviour<sm::SphereCollider>()->setTrigger(true);
        g->addBehaviour<sm::FixedJoint>();
        // The working collider has to be the first child, because tests fetch it with child(0).
        SceneObject* working = engine->createObject("working", &g->transform());
        working->addBehaviour<sm::SphereCollider>()->setRadius(0.05f);
        // Starts inactive so a test can see activation switch it on.
        working->setActive(false);
        auto* tool = g->addBehaviour<ToolScript>();
        // Index of the bar case the piece came from, e.g. 1 for a firework held in bar->cases[1].
        tool->my_case_id = caseId;
        tool->myCollider = working;
        return g;
    }
    // The wheel template already carries its ToolScript, so only the case id is filled in. The yaw
    // of 270 is the same rotation as the -90 that the angle-fixing test expects once the wheel
    // hangs directly on the vehicle.
    SceneObject* placeWheel(int caseId, Vec3 at) {
        SceneObject* w = sm::instantiate(*templ("wheel_1"), &vehicle->pod->transform());
        w->transform().setLocalPosition(at);
        w->transform().setLocalEulerAngles(Vec3{0, 270, 0});
        w->transform().setLocalScale(Vec3{500});
        w->getBehaviour<ToolScript>()->my_case_id = caseId;
        return w;
    }
    // A failed ASSERT in a helper returns from the helper only; the calling test records the
    // failure and still runs on.
    void drawBody() {
        stroke(-150, 150, -60);
        ASSERT_GT(vehicle->carLenght, 10);
    }
    // Begins the release without finishing it: STATUS stays "waitForPlay" for two frame ticks and
    // becomes "play" on the third, so a test that needs a free car steps three frames after this.
    void start() {
        Vehicle::STATUS = "waitForPlay";
        vehicle->Activate();
    }
    // Gives the one layer the objects share, -1 when there is no live object and -2 when layers
    // differ. Comparing the result with a real layer index therefore also proves that the whole
    // list agrees.
    int layerOf(const std::vector<Ref<SceneObject>>& objects) {
        int layer = -1;
        for (const auto& o : objects) {
            // Refs whose object is gone are skipped and do not count as a mismatch.
            if (!o) continue;
            if (layer >= 0 && o->layer() != layer) return -2;
            layer = o->layer();
        }
        return layer;
    }
};

// A plain TEST, because each case needs its own preference store holding the level number before
// the vehicle is created. The fixture would already have built a vehicle by then.
TEST(VehicleCreation, UmbrellaStartsOffOnLevelThirteenAndWhereTheLevelSaysSo) {
    struct Case {
        int level;
        bool umbrella;
        const char* why;
        // Defaults to false so that just the last case has to name it. That case uses level 5, so
        // the closed umbrella can come only from the authored flag and not from the level 13 rule.
        bool authoredClosed = false;
    };
    for (const Case& c : {Case{1, true, "first level"}, Case{12, true, "the level before"},
                          Case{13, false, "level 13 starts closed"}, Case{14, true, "the level after"},
                          Case{5, false, "a level's vehicle authored with the umbrella shut", true}}) {
        SCOPED_TRACE(c.why);
        sm::PrefsStore store;
        ASSERT_TRUE(store.open(":memory:").ok);
        // The store must be current and hold the level before buildFromText runs, since creation
        // picks the umbrella state from it.
        sm::PrefsStore::setCurrent(&store);
        store.setInt("level", c.level);
        sm::Engine engine;
        registerVehicleTypes();
        // Each static starts at the opposite of what is expected, so the checks pass only if
        // creation really writes it. For level 13 the umbrella goes in as true and must come out
        // false.
        Vehicle::umbrella_enabled = !c.umbrella;
        Vehicle::wheels_enabled = Vehicle::propeller_enabled = Vehicle::gloves_enabled_down = true;
        Vehicle::speed = Vec2{3, 4};
        std::string error;
        SceneObject* car = sm::Content::buildFromText(
            std::string(R"({"name": "car", "position": [2, 3, 0], "behaviours": [{"type": "Vehicle", )") +
                "\"umbrellaStartsClosed\": " + (c.authoredClosed ? "true" : "false") + "}]}",
            "test", error);
        ASSERT_TRUE(car) << error;
        EXPECT_EQ(Vehicle::me.get(), car);
        EXPECT_EQ(Vehicle::umbrella_enabled, c.umbrella);
        EXPECT_FALSE(Vehicle::wheels_enabled || Vehicle::propeller_enabled || Vehicle::gloves_enabled_down);
        EXPECT_EQ(Vehicle::speed, Vec2{0});
        // The store is a local of this loop pass, so the global pointer is cleared before the
        // store is destroyed.
        sm::PrefsStore::setCurrent(nullptr);
    }
    // The statics outlive the engines made above and would otherwise leak into later tests in the
    // same process.
    resetGameStatics();
}

// Until the release the car is kinematic and hangs under the result canvas. The third tick changes
// the status, the body and the parent together, so both sides of that step are checked.
TEST_F(VehicleBuildTest, PlayStartsOnTheThirdFrameTick) {
    drawBody();
    auto* rb = vehicle->object().getBehaviour<sm::RigidBody>();
    start();
    // Checked before a frame has run: the canvas distance is set by Activate itself, not by the
    // later release.
    EXPECT_FLOAT_EQ(resultCanvas->getBehaviour<sm::Canvas>()->planeDistance, 5);
    for (int tick = 1; tick <= 2; ++tick) {
        frames(1);
        SCOPED_TRACE(tick);
        EXPECT_EQ(Vehicle::STATUS, "waitForPlay");
        EXPECT_TRUE(rb->isKinematic());
        EXPECT_EQ(vehicle->transform().parent(), &resultCanvas->transform());
    }
    frames(1);
    EXPECT_EQ(Vehicle::STATUS, "play");
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_EQ(vehicle->transform().parent(), nullptr);
}

// The counts come from active_amount, the last value of a slot, and not from pieces on the pod;
// none are placed here. Two wheel cases with 2 and 1 give 1, not 3, because the later case
// replaces the earlier one.
TEST_F(VehicleBuildTest, ActivationCountsTheFirstFourCases) {
    using S = UI_Controller::Slot;
    struct Case {
        std::vector<S> cases;
        int wheels, propellers;
        const char* why;
    };
    for (const Case& c :
         {Case{{{"wheel", "", 0, 3}, {"propeller", "", 0, 1}, {}, {}}, 3, 1, "one case of each"},
          Case{{{"wheel", "", 0, 2}, {"wheel", "", 0, 1}, {}, {}}, 1, 0, "a later case overrides"},
          Case{{{}, {}, {}, {}, {"wheel", "", 0, 4}}, 0, 0, "a fifth case is not read"}}) {
        SCOPED_TRACE(c.why);
        bar->cases = c.cases;
        // Cleared between cases so that an expected 0 cannot be confused with a count left by the
        // case before.
        vehicle->active_wheels = vehicle->active_propellers = 0;
        vehicle->Activate();
        EXPECT_EQ(vehicle->active_wheels, c.wheels);
        EXPECT_EQ(vehicle->active_propellers, c.propellers);
        // The list gets one entry per counted wheel, even though no wheel object stands on the
        // pod.
        EXPECT_EQ(vehicle->wheel_meshes.size(), static_cast<size_t>(c.wheels));
    }
}

// Follows the pieces through three stages: what Activate changes at once, what has gone one frame
// later, and what the release sets free on the third frame.
TEST_F(VehicleBuildTest, ActivationTurnsPlacedPiecesIntoWorkingGadgets) {
    drawBody();
    bar->cases = {{"wheel", "", 0, 2}, {"firework", "up", 0, 1}, {}, {}};
    SceneObject* w1 = placeWheel(0, {0, -120, -120});
    SceneObject* w2 = placeWheel(0, {0, -120, 120});
    SceneObject* fw = placeGadget("firework", 1, {0, 50, 0});
    // Fetched while the firework is still as placed; the pointer is used after activation to see
    // the collider switched on.
    SceneObject* working = &fw->transform().child(0).object();
    frames(1);
    start();
    EXPECT_EQ(w1->layer(), sm::Layers::index("Wheels"));
    EXPECT_TRUE(working->activeSelf());
    EXPECT_EQ(vehicle->spheres.size(), pieces(DrawTile::Type::sphere).size());
    // The build-time components are looked for one frame after activation, not directly after it.
    // This is also the first of the three ticks to the release.
    frames(1);
    for (SceneObject* w : {w1, w2}) {
        EXPECT_FALSE(w->getBehaviour<sm::RigidBody>()) << "the wheel rides on the vehicle's body";
        EXPECT_FALSE(w->getBehaviour<ToolScript>());
        EXPECT_FALSE(w->getBehaviour<sm::SphereCollider>());
    }
    EXPECT_FALSE(fw->getBehaviour<ToolScript>());
    // One shell per wheel, standing where its wheel stands.
    std::vector<WheelMesh*> shells;
    for (SceneObject* o : live(vehicle->pod->transform()))
        if (auto* m = o->getBehaviour<WheelMesh>()) shells.push_back(m);
    ASSERT_EQ(shells.size(), 2u);
    // Shells are found in the order of their wheels, so the first belongs to w1 and the second to
    // w2.
    EXPECT_EQ(shells[0]->my_wheel.get(), w1);
    EXPECT_EQ(shells[1]->my_wheel.get(), w2);
    EXPECT_EQ(shells[1]->transform().localPosition(), w2->transform().localPosition());
    EXPECT_EQ(shells[1]->transform().localScale(), w2->transform().localScale());
    // Released: the firework is its own dynamic body, jointed to the vehicle.
    frames(2);
    ASSERT_EQ(Vehicle::STATUS, "play");
    EXPECT_EQ(fw->transform().parent(), nullptr);
    EXPECT_FALSE(fw->getBehaviour<sm::RigidBody>()->isKinematic());
    EXPECT_EQ(fw->getBehaviour<sm::FixedJoint>()->connectedBody(),
              vehicle->object().getBehaviour<sm::RigidBody>());
    EXPECT_EQ(w1->transform().parent(), &vehicle->pod->transform()) << "wheels stay on the vehicle";
}

// The same three frames that free the firework in the test above leave a duel glove under the
// vehicle, with its working collider turned into a trigger.
TEST_F(VehicleBuildTest, DuelGadgetsStayOnTheCarAsTriggers) {
    drawBody();
    // Must be set before start(), so that activation and release both run under the duel rules.
    LevelManager::PVP = true;
    SceneObject* glove = placeGadget("glove", 1, {0, 0, 0});
    SceneObject* working = &glove->transform().child(0).object();
    start();
    frames(3);
    EXPECT_TRUE(working->getBehaviour<sm::SphereCollider>()->isTrigger());
    EXPECT_TRUE(glove->transform().isChildOf(vehicle->transform()));
}

TEST_F(VehicleBuildTest, DriverGoesLimpAtRelease) {
    drawBody();
    drop(2, 0, 0); // the driver's case
    SceneObject* driver = vehicle->ragdollToDeleteOnSave.get();
    ASSERT_TRUE(driver);
    // Held as Refs because these objects are destroyed during the test: a Ref then reads as empty,
    // where a raw pointer would dangle.
    sm::Ref<SceneObject> grab(driver->findChild("grab"));
    ASSERT_TRUE(grab);
    sm::Ref<SceneObject> hand(vehicle->handFixerToDeleteOnSave);
    ASSERT_TRUE(hand);
    start();
    // Two ticks stop just short of the release, so an empty buffer here shows that the pose is
    // saved by the release and not by activation.
    frames(2);
    // The driver's Activate saves its built pose for a restart.
    EXPECT_TRUE(CAMERA_OBJECT::posBuff.empty());
    frames(1);
    EXPECT_FALSE(CAMERA_OBJECT::posBuff.empty()) << "the driver went limp";
    EXPECT_FALSE(hand) << "its handles are gone";
    EXPECT_EQ(driver->transform().parent(), nullptr);
    EXPECT_FALSE(grab) << "the placement collider object is destroyed with the release";
    // The driver's own rigid body is checked one frame later than the rest of the release.
    frames(1);
    EXPECT_FALSE(driver->getBehaviour<sm::RigidBody>());
}

// A separate car is moved by hand and ticked directly, with no engine frames in between, so
// exactly ten samples go in. The 0.7 step along z must not show in the result: float_speed is the
// length of the x and y mean, about 0.316.
TEST_F(VehicleBuildTest, SpeedIsTheMeanOfExactlyTenSteps) {
    SceneObject* car = engine->createObject("car");
    auto* v = car->addBehaviour<Vehicle>();
    const Vec2 step{0.3f, -0.1f};
    for (int i = 0; i < 10; ++i) {
        car->transform().setPosition(car->transform().position() + Vec3{step, 0.7f});
        v->physicsTick();
    }
    EXPECT_NEAR(Vehicle::speed.x, 0.3f, 1e-5);
    EXPECT_NEAR(Vehicle::speed.y, -0.1f, 1e-5);
    EXPECT_NEAR(Vehicle::float_speed, glm::length(step), 1e-5);
    struct Case {
        int still;
        float x;
        const char* why;
    };
    // The cases run on from one another, each still tick pushing out one moving sample. After one,
    // nine of 0.3 remain: 2.7 / 10 = 0.27. After nine, one remains: 0.03. After ten the window
    // holds only zeros.
    for (const Case& c : {Case{1, 0.27f, "one still step drops a tenth"},
                          Case{8, 0.03f, "one moving step left"}, Case{1, 0, "ten still steps: standing"}}) {
        SCOPED_TRACE(c.why);
        for (int i = 0; i < c.still; ++i)
            v->physicsTick();
        EXPECT_NEAR(Vehicle::speed.x, c.x, 1e-5);
    }
    // Compared exactly, so a standing car must give a true zero with no rounding residue from
    // earlier samples.
    EXPECT_EQ(Vehicle::float_speed, 0);
}

// Each step writes the counters and ticks once. With two wheels the body leaves the road layer
// when at least two are grounded or one is displaced; with a single wheel it stays on it whatever
// the other counters say.
TEST_F(VehicleBuildTest, BodyLayerFollowsTheGroundedWheels) {
    drawBody();
    start();
    const int road = sm::Layers::index("Ignore Raycast"), ignore = sm::Layers::index("IgnoreRoad");
    ASSERT_EQ(layerOf(vehicle->spheres), road);
    struct Step {
        int wheels, onGround, notInPlace, layer;
        const char* why;
    };
    // Order matters, as the steps share one vehicle: going from "none down but one displaced" to
    // "none displaced" also proves that the body returns to the road layer.
    for (const Step& s :
         {Step{2, 0, 0, road, "no wheel down: on the road layer"}, Step{2, 1, 0, road, "one wheel down"},
          Step{2, 2, 0, ignore, "two wheels carry the body"},
          Step{2, 1, 1, ignore, "one down, one hanging: still carried"},
          Step{2, 0, 1, ignore, "none down but one displaced"},
          Step{2, 1, 0, road, "fewer than two and none displaced"}, Step{2, 3, 0, ignore, "three down"},
          Step{1, 1, 1, road, "with one wheel the body always meets the road"}}) {
        SCOPED_TRACE(s.why);
        vehicle->active_wheels = s.wheels;
        vehicle->wheelsOnGround = s.onGround;
        vehicle->wheelsNotInPlace = s.notInPlace;
        vehicle->physicsTick();
        EXPECT_EQ(layerOf(vehicle->spheres), s.layer);
        // The flag has to agree with the layer after each tick: true exactly while the body
        // ignores the road.
        EXPECT_EQ(vehicle->deactivated, s.layer == ignore);
    }
}

// Two active and two grounded wheels would move the body to "IgnoreRoad" in a normal level; under
// duel rules the same counts leave it where it was.
TEST_F(VehicleBuildTest, DuelBodyNeverChangesLayer) {
    drawBody();
    LevelManager::PVP = true;
    start();
    vehicle->active_wheels = 2;
    vehicle->wheelsOnGround = 2;
    vehicle->physicsTick();
    EXPECT_EQ(layerOf(vehicle->spheres), sm::Layers::index("Ignore Raycast"));
}

TEST_F(VehicleBuildTest, TwoGroundedWheelsFixTheAngleAndMoveTheCentreOfMass) {
    drawBody();
    bar->cases = {{"wheel", "", 0, 2}, {}, {}, {}};
    SceneObject* w1 = placeWheel(0, {0, -120, -120});
    placeWheel(0, {0, -120, 120});
    start();
    frames(3);
    ASSERT_EQ(Vehicle::STATUS, "play");
    auto* rb = vehicle->object().getBehaviour<sm::RigidBody>();
    SceneObject* pod = vehicle->pod.get();
    EXPECT_FALSE(rb->hasCustomCenterOfMass());
    // Stands in for real contacts. Two grounded wheels trigger the fixing, which moves the wheels
    // and the body from the pod to the vehicle and discards the pod.
    vehicle->wheelsOnGround = 2;
    vehicle->physicsTick();
    // The raw pod pointer can still be read here because destruction is only pending until a frame
    // runs.
    EXPECT_TRUE(pod->isPendingDestroy());
    EXPECT_EQ(w1->transform().parent(), &vehicle->transform());
    EXPECT_EQ(vehicle->body->transform().parent(), &vehicle->transform());
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(w1->transform().localRotation(), sm::quatFromEuler(Vec3{0, -90, 0}))), 1,
                1e-5);
    EXPECT_TRUE(rb->hasCustomCenterOfMass());
    // A saw takes a wheel: the next step gives the automatic centre of mass back.
    vehicle->active_wheels = 1;
    vehicle->wheelsOnGround = 1;
    vehicle->physicsTick();
    EXPECT_FALSE(rb->hasCustomCenterOfMass());
}

TEST_F(VehicleBuildTest, CentreOfMassMovesHalfwayTowardTheWheels) {
    drawBody();
    bar->cases = {{"wheel", "", 0, 2}, {}, {}, {}};
    placeWheel(0, {0, -200, -100});
    placeWheel(0, {0, -200, 100});
    start();
    frames(3);
    auto* rb = vehicle->object().getBehaviour<sm::RigidBody>();
    frames(1);
    // Read before the tick, which replaces it; the expected value is built from this automatic
    // centre.
    const Vec3 before = rb->centerOfMass();
    Vec3 m{0};
    for (const auto& w : vehicle->wheel_meshes)
        m += vehicle->transform().inverseTransformPoint(w->transform().position());
    m /= 2.0f;
    vehicle->wheelsOnGround = 2;
    vehicle->physicsTick();
    // inverseTransformPoint takes the vehicle's scale out, so the wheels' mean is multiplied by it
    // again to match the units of the body's centre of mass. A centre at y = 0 and a scaled mean
    // at y = -0.4 would give -0.2.
    const Vec3 expected = 0.5f * before + 0.5f * (m * vehicle->transform().localScale());
    EXPECT_NEAR(glm::length(rb->centerOfMass() - expected), 0, 1e-4);
}

TEST_F(VehicleBuildTest, WithoutTwoGroundedWheelsThePodStays) {
    drawBody();
    start();
    frames(3);
    for (int i = 0; i < 5; ++i) {
        // Alternates 0 and 1, so several ticks with one grounded wheel must not add up to the two
        // that are needed.
        vehicle->wheelsOnGround = i % 2;
        vehicle->physicsTick();
    }
    // Lets a pending destruction take effect; without this frame the Ref could still look alive.
    frames(1);
    EXPECT_TRUE(vehicle->pod);
    EXPECT_FALSE(vehicle->object().getBehaviour<sm::RigidBody>()->hasCustomCenterOfMass());
}

// The rotation flags are in x, y, z order. Grounding one wheel frees z alone, which lets the car
// pitch along the road, while position along z stays frozen in both cases.
TEST_F(VehicleBuildTest, LockRotationFreezesByGroundedWheels) {
    level->lockRotation = true;
    auto* rb = vehicle->object().getBehaviour<sm::RigidBody>();
    struct Case {
        int onGround;
        std::array<bool, 3> rotation;
        const char* why;
    };
    for (const Case& c : {Case{0, {true, true, true}, "airborne: every rotation frozen"},
                          Case{1, {true, true, false}, "on a wheel: free about its own x, the world's z"}}) {
        SCOPED_TRACE(c.why);
        vehicle->wheelsOnGround = c.onGround;
        vehicle->physicsTick();
        EXPECT_EQ(rb->freezeRotation(), c.rotation);
        EXPECT_TRUE(rb->freezePosition()[2]);
    }
}

TEST_F(VehicleBuildTest, LosingTheLastBodyPieceFailsAfterOneSecond) {
    drawBody();
    start();
    frames(3);
    ASSERT_EQ(Vehicle::STATUS, "play");
    // Removes the body pieces without touching the vehicle, so the loss must come from the vehicle
    // noticing its empty body.
    for (SceneObject* o : live(vehicle->body->transform()))
        sm::destroy(o);
    frames(2);
    EXPECT_EQ(Vehicle::STATUS, "fail");
    EXPECT_TRUE(level->GAME_OVER);
    // The failure is immediate but the panel waits. 0.85 s is still below the one second delay and
    // 0.85 + 0.3 = 1.15 s is past it, which leaves room for frame rounding.
    seconds(0.85);
    EXPECT_FALSE(losePanel->activeSelf());
    seconds(0.3);
    EXPECT_TRUE(losePanel->activeSelf());
}

// Clear moves each piece's count from active_amount back to amount, so two wheels go from 0 and 2
// to 2 and 0. Destroyed objects linger until the next frame, so a second call still finds them and
// must not count them again; otherwise the wheels would come to 4.
TEST_F(VehicleBuildTest, ClearHandsEveryPieceBackOnce) {
    drawBody();
    bar->cases = {{"wheel", "", 0, 2}, {"firework", "up", 0, 1}, {"ragdoll", "", 0, 1}, {}};
    placeWheel(0, {0, -120, -120});
    placeWheel(0, {0, -120, 120});
    placeGadget("firework", 1, {0, 0, 0});
    SceneObject* driver = sm::instantiate(*bar->ragdolls[0], &vehicle->pod->transform());
    driver->getBehaviour<ToolScript>()->my_case_id = 2;
    // Set by hand because the driver is instantiated directly here, not dropped from the bar.
    vehicle->ragdollToDeleteOnSave = driver;
    vehicle->Clear();
    vehicle->Clear(); // the shop and the delete button in one frame
    EXPECT_EQ(vehicle->carLenght, 0);
    using S = UI_Controller::Slot;
    const std::vector<S> expected{{"wheel", "", 2, 0}, {"firework", "up", 1, 0}, {"ragdoll", "", 1, 0}, {}};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bar->cases[i].amount, expected[i].amount);
        EXPECT_EQ(bar->cases[i].active_amount, expected[i].active_amount);
    }
    // The counts are right at once, but the objects themselves disappear only when a frame runs.
    frames(1);
    EXPECT_TRUE(live(vehicle->body->transform()).empty());
    EXPECT_TRUE(gadgets().empty());
    EXPECT_FALSE(vehicle->ragdollToDeleteOnSave);
}

} // namespace
} // namespace game::test
