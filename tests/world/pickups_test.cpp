// Pickups and hazards: coins, crates, saws and the water.
#include "world_fixture.h"

#include "ui/size.h"

#include "platform/physics/box_collider.h"
#include "vehicle/draw_tile.h"
#include "vehicle/tool_destroy.h"
#include "vehicle/wheel_mesh.h"
#include "world/box.h"
#include "world/coin.h"
#include "world/saw.h"
#include "world/water.h"

namespace game::test {
namespace {

// Base for the pickup, saw and water tests. They mostly skip the physics: a part is made with
// part(), a pickup with spawn(), and the contact handler is called by hand, so each test controls
// exactly who touches what and how often.
struct PickupTest : WorldTest {
    void SetUp() override {
        buildCamera();
        buildSound();
        frames(1);
    }
    // A collider standing for a part that touches a pickup.
    sm::Collider& part(const std::string& tag, Vec3 at = Vec3(0, 0, 4), Transform* parent = nullptr) {
        SceneObject* o = engine->createObject(tag + "_part", parent);
        o->setTag(tag);
        o->transform().setPosition(at);
        return *o->addBehaviour<sm::SphereCollider>();
    }
    // The template has to carry a T; the pointer is returned unchecked and the callers use it
    // straight away.
    template <class T> T* spawn(const std::string& name, Vec3 at) {
        SceneObject* o = sm::instantiate(*templ(name), at, Quat{1, 0, 0, 0});
        return o->getBehaviour<T>();
    }
};

// ---------------------------------------------------------------- coins

TEST_F(PickupTest, CoinCountsOnceForVehiclePartsOnly) {
    // The count doubles as a yes or no: with 1 the coin must also be marked collected and start to
    // shrink, with 0 it must stay as it was.
    struct Case {
        const char* tag;
        int counted;
        const char* why;
    };
    for (const Case& c :
         {Case{"body", 1, "a drawn piece"}, Case{"firework", 1, "a gadget"}, Case{"umbrella", 1, "a gadget"},
          Case{"glove", 1, "a gadget"}, Case{"propeller", 1, "a gadget"},
          Case{"glove_puncher", 1, "a glove's fist"}, Case{"wheel", 0, "wheels do not collect"},
          Case{"vehicle", 0, "not a part's tag"}, Case{"box", 0, "a crate does not collect"}}) {
        SCOPED_TRACE(c.why);
        scr->coins_collected = 0;
        // Each case needs a new coin, as one that is already collected would ignore the touch.
        Coin* coin = spawn<Coin>("world_coin", Vec3(3, 1, 4));
        sm::Collider& p = part(c.tag);
        coin->onTriggerEnter(p);
        // The same part touches again, as happens when several contacts arrive for one coin. The
        // total must stay at 1 and not reach 2.
        coin->onTriggerEnter(p);
        EXPECT_EQ(scr->coins_collected, c.counted);
        EXPECT_EQ(coin->object().getBehaviour<SIZE>()->disappear, c.counted == 1) << "a picked coin shrinks away";
        EXPECT_EQ(coin->collected, c.counted == 1);
    }
}

TEST_F(PickupTest, CoinPickupPlaysItsCueEffectAndHaptic) {
    Coin* coin = spawn<Coin>("world_coin", Vec3(3, 1, 4));
    coin->onTriggerEnter(part("body"));
    EXPECT_EQ(cues("coin"), 1);
    EXPECT_EQ(played(HapticPreset::lightImpact), 1);
    auto vfx = named("vfx_coin");
    ASSERT_EQ(vfx.size(), 1u);
    EXPECT_EQ(vfx[0]->transform().position(), Vec3(3, 1, 4));
    // Ten shrink steps 0.02 s apart, and the coin is gone from the road.
    sm::Ref<SceneObject> picked = &coin->object();
    // The shrinking lasts 10 x 0.02 = 0.2 s. Ten frames must end inside that span, with the coin
    // smaller but present, and twenty must end beyond it. The handle turns false when its object
    // is destroyed, so the last check never touches a dead coin.
    frames(10);
    ASSERT_TRUE(picked);
    EXPECT_LT(picked->transform().localScale().x, 1.0f);
    frames(10);
    EXPECT_FALSE(picked);
}

// ---------------------------------------------------------------- crates

TEST_F(PickupTest, CrateBurstsOnlyAboveTheSpeedThreshold) {
    SceneObject* car = buildCar(Vec3(0, 0, 4));
    struct Case {
        const char* tag;
        float speed;
        bool burst;
        const char* why;
    };
    // The limit is strict: 0.18 leaves the crate whole and 0.181 bursts it. The remaining cases
    // run at 0.3, well above it, so there only the tag decides.
    for (const Case& c :
         {Case{"vehicle", 0.18f, false, "exactly 0.18 stays whole"},
          Case{"vehicle", 0.181f, true, "just above bursts"},
          Case{"firework", 0.3f, true, "a jointed gadget"}, Case{"umbrella", 0.3f, true, "a jointed gadget"},
          Case{"propeller", 0.3f, true, "a jointed gadget"}, Case{"glove", 0.3f, true, "a jointed gadget"},
          Case{"Untagged", 0.3f, false, "anything else"}}) {
        SCOPED_TRACE(c.why);
        car->setTag(c.tag);
        Vehicle::float_speed = c.speed;
        // Bursts left by the previous case would spoil the count below. Destruction is deferred,
        // so the frame that follows is needed to really remove them.
        for (SceneObject* b : named("crate_broken"))
            sm::destroy(b);
        frames(1);
        Box* box = spawn<Box>("world_crate", Vec3(5, 1, 4));
        // The collision is filled in by hand and no frame runs before the checks, so the tag and
        // speed of the case are the only things that vary.
        sm::Collision hit;
        hit.collider = car->transform().child(0).object().getBehaviour<sm::Collider>();
        hit.object =
            &car->transform().child(0).object(); // the piece is tagged "body": the body's object counts
        hit.body = car->getBehaviour<sm::RigidBody>();
        box->onCollisionEnter(hit);
        // The crate is still there after bursting, only marked for destruction, so a second hit in
        // the same frame does reach it and must not spawn another burst.
        box->onCollisionEnter(hit);
        EXPECT_EQ(box->object().isPendingDestroy(), c.burst);
        EXPECT_EQ(named("crate_broken").size(), c.burst ? 1u : 0u) << "one burst, however often it is hit";
    }
}

TEST_F(PickupTest, FastWheelsBurstCratesOnlyWhereTheLevelAllowsIt) {
    struct Case {
        bool allowed;
        float speed;
        bool burst;
        const char* why;
    };
    // Two conditions must hold together, the level's permission and a speed above 0.18. The last
    // two cases each take away one of them.
    for (const Case& c :
         {Case{true, 0.3f, true, "a fast wheel bursts it"}, Case{false, 0.3f, false, "not on this level"},
          Case{true, 0.18f, false, "too slow"}}) {
        SCOPED_TRACE(c.why);
        scr->wheelsCrashBoxes = c.allowed;
        Vehicle::float_speed = c.speed;
        Box* box = spawn<Box>("world_crate", Vec3(5, 1, 4));
        // A wheel reaches the crate through the trigger handler, not through the collision handler
        // that the car's body uses.
        box->onTriggerEnter(part("wheel"));
        EXPECT_EQ(box->collided, c.burst);
    }
}

TEST_F(PickupTest, EnemySideCratesBurstSilently) {
    struct Case {
        float z;
        int cues, haptics;
        const char* why;
    };
    for (const Case& c :
         {Case{4, 1, 1, "player's side"}, Case{14, 0, 0, "enemy's side: no sound, no haptics"}}) {
        SCOPED_TRACE(c.why);
        frames(1); // the once-per-frame cue and haptic guards re-arm
        // Cues and haptics are running totals for the whole test, so each case compares the
        // difference.
        const int before = cues("box"), hBefore = played(HapticPreset::lightImpact);
        // CRASH() is called directly, which leaves out the tag and speed checks; only the crate's
        // z differs between the cases.
        spawn<Box>("world_crate", Vec3(5, 1, c.z))->CRASH();
        EXPECT_EQ(cues("box") - before, c.cues);
        EXPECT_EQ(played(HapticPreset::lightImpact) - hBefore, c.haptics);
    }
}

TEST_F(PickupTest, BurstPiecesFlyApartFromTheCrate) {
    Vehicle::float_speed = 0.3f;
    Box* box = spawn<Box>("world_crate", Vec3(5, 2, 4));
    // The crate sets its mass on its first frame, so one has to pass before the mass is read.
    frames(1);
    EXPECT_EQ(box->object().getBehaviour<sm::RigidBody>()->mass(), 50) << "set on the first frame";
    box->CRASH();
    auto burst = named("crate_broken");
    ASSERT_EQ(burst.size(), 1u);
    std::vector<std::pair<SceneObject*, Vec3>> pieces;
    // Start positions are taken before any frame runs, while the pieces are still where the burst
    // placed them.
    for (Transform* t : burst[0]->transform().children())
        pieces.push_back({&t->object(), t->position()});
    ASSERT_EQ(pieces.size(), 8u);
    frames(3);
    for (const auto& [piece, start] : pieces) {
        // A positive dot product in x and z means that a piece moved away from the crate's centre
        // at (5, 2, 4). Height is left out, so a piece that drops while flying outwards still
        // passes.
        const Vec3 away = start - Vec3(5, 2, 4);
        const Vec3 moved = piece->transform().position() - start;
        EXPECT_GT(glm::dot(Vec2(moved.x, moved.z), Vec2(away.x, away.z)), 0)
            << piece->name() << " flies outwards";
        EXPECT_GT(glm::length(piece->getBehaviour<sm::RigidBody>()->angularVelocity()), 0) << "and spins";
    }
    EXPECT_TRUE(named("crate").empty()) << "the crate itself is gone";
}

// Unlike the tests above, nothing calls the handler here: the contact has to come from the
// simulation, which checks that the colliders, the body and the crate's handler are really
// connected.
TEST_F(PickupTest, AVehicleDroppedOnACrateBurstsItThroughThePhysics) {
    Vehicle::float_speed = 0.3f;
    spawn<Box>("world_crate", Vec3(5, 0.5f, 4));
    SceneObject* floor = engine->createObject("floor");
    floor->setTag("ground");
    // The floor is 1 thick and centred at -0.5, so its top is at y 0, below the crate centred at
    // 0.5.
    floor->transform().setPosition(Vec3(5, -0.5f, 4));
    floor->addBehaviour<sm::BoxCollider>()->setSize(Vec3(20, 1, 10));
    SceneObject* car = buildCar(Vec3(5, 2.5f, 4));
    auto* rb = car->getBehaviour<sm::RigidBody>();
    rb->setKinematic(false);
    // From 2.5 at 8 units per second the car covers the 2 units to the crate's centre in about a
    // quarter of a second, so the half second below leaves ample time.
    rb->setVelocity(Vec3(0, -8, 0));
    seconds(0.5);
    EXPECT_EQ(named("crate_broken").size(), 1u);
    // Names are matched whole: the "crate_broken" burst counted one line earlier does not show up
    // under "crate".
    EXPECT_TRUE(named("crate").empty());
}

// ---------------------------------------------------------------- saws

struct SawTest : PickupTest {
    Vehicle* vehicle = nullptr;
    SceneObject* bodyObj = nullptr;
    Saw* saw = nullptr;

    // Builds the vehicle by hand as root, pod and body, with the wheel and propeller counts typed
    // in. No wheel or propeller exists yet; tests add the ones they cut, and a cut is seen as the
    // count going down from 2 or 1.
    void SetUp() override {
        PickupTest::SetUp();
        SceneObject* root = engine->createObject("vehicle");
        root->setTag("vehicle");
        SceneObject* pod = engine->createObject("pod", &root->transform());
        bodyObj = engine->createObject("body", &pod->transform());
        vehicle = root->addBehaviour<Vehicle>();
        vehicle->pod = pod;
        vehicle->body = bodyObj;
        vehicle->active_wheels = 2;
        vehicle->active_propellers = 1;
        saw = spawn<Saw>("world_saw", Vec3(10, 1, 4));
    }
    // Drawn pieces hang under the body. A sphere is also entered in the vehicle's list, as a cut
    // must remove it from there too; a cylinder has no such entry.
    SceneObject* drawn(DrawTile::Type type, float z = 4) {
        sm::Collider& c = part("body", Vec3(10, 1, z), &bodyObj->transform());
        c.object().addBehaviour<DrawTile>()->type = type;
        if (type == DrawTile::Type::sphere) vehicle->spheres.push_back(&c.object());
        return &c.object();
    }
    // A wheel and the visible shell that dresses it.
    std::pair<SceneObject*, SceneObject*> wheel(float z = 4) {
        // Only the shell gets a collider and a position. The wheel itself is reached through
        // my_wheel, so cutting the shell has to follow that link. The pair is returned as wheel,
        // then shell.
        SceneObject* w = engine->createObject("wheel");
        w->setTag("wheel");
        sm::Collider& shell = part("wheel", Vec3(10, 1, z));
        shell.object().addBehaviour<WheelMesh>()->my_wheel = w;
        return {w, &shell.object()};
    }
    // A gadget root with `colliders` sub-colliders that name it.
    std::pair<SceneObject*, std::vector<sm::Collider*>> gadget(const std::string& tag, int colliders = 1) {
        // The colliders are children that all name the same root, so one gadget can be touched
        // several times in a single cut.
        SceneObject* root = engine->createObject(tag);
        root->setTag(tag);
        std::vector<sm::Collider*> subs;
        for (int i = 0; i < colliders; ++i) {
            sm::Collider& c = part(tag, Vec3(10, 1, 4), &root->transform());
            c.object().addBehaviour<ToolDestroy>()->destroy = root;
            subs.push_back(&c);
        }
        return {root, subs};
    }
};

TEST_F(SawTest, CutsEachKindOfPart) {
    // Nearly all these parts sit right on the saw at (10, 1, 4). No frame runs until the end of
    // the test, so the physics cannot cut them before the calls below do, and the pointers to
    // parts marked for destruction stay usable.
    SceneObject* sphere = drawn(DrawTile::Type::sphere);
    SceneObject* stick = drawn(DrawTile::Type::cylinder);
    auto [w, shell] = wheel();
    auto [prop, propColliders] = gadget("propeller");
    auto [rocket, rocketColliders] = gadget("firework");
    Box* box = spawn<Box>("world_crate", Vec3(10, 1, 4));
    SceneObject* driver = &part("ragdoll").object();

    saw->onTriggerEnter(*sphere->getBehaviour<sm::Collider>());
    EXPECT_TRUE(sphere->isPendingDestroy());
    EXPECT_TRUE(vehicle->spheres.empty()) << "a cut sphere leaves the vehicle's list";
    saw->onTriggerEnter(*stick->getBehaviour<sm::Collider>());
    EXPECT_TRUE(stick->isPendingDestroy());
    saw->onTriggerEnter(*shell->getBehaviour<sm::Collider>());
    EXPECT_TRUE(w->isPendingDestroy() && shell->isPendingDestroy()) << "the wheel goes with its shell";
    EXPECT_EQ(vehicle->active_wheels, 1);
    saw->onTriggerEnter(*propColliders[0]);
    EXPECT_TRUE(prop->isPendingDestroy());
    EXPECT_EQ(vehicle->active_propellers, 0);
    saw->onTriggerEnter(*rocketColliders[0]);
    EXPECT_TRUE(rocket->isPendingDestroy());
    saw->onTriggerEnter(*box->object().getBehaviour<sm::Collider>());
    EXPECT_TRUE(box->collided) << "a crate is burst";
    saw->onTriggerEnter(*driver->getBehaviour<sm::Collider>());
    EXPECT_FALSE(driver->isPendingDestroy()) << "unlisted tags are ignored";
    // The five are the sphere, the stick, the wheel, the propeller and the rocket. The burst crate
    // and the ignored ragdoll add no sparks.
    EXPECT_EQ(named("vfx_sparks").size(), 5u) << "one effect per cut part";
    frames(1);
    // The sphere and the stick were the body's only children, and the frame carries out their
    // pending destruction.
    EXPECT_EQ(bodyObj->transform().childCount(), 0u);
}

// A cut opens the body: the joints beside it would show the halves their tubes hid.
TEST_F(SawTest, CuttingTheBodyMakesItsJointsWhole) {
    SceneObject* stick = drawn(DrawTile::Type::cylinder);
    SceneObject* joint = drawn(DrawTile::Type::sphere);
    // The two meshes are separate objects, so comparing pointers later tells which one the joint
    // shows.
    auto whole = sm::Mesh::makePrimitive("sphere"), half = sm::Mesh::makePrimitive("sphere_joint");
    joint->addBehaviour<sm::MeshFilter>()->mesh = half;
    joint->getBehaviour<DrawTile>()->whole = whole;
    // It is the stick that gets cut. The joint is never touched and changes only because it
    // belongs to the same body.
    saw->onTriggerEnter(*stick->getBehaviour<sm::Collider>());
    EXPECT_EQ(joint->getBehaviour<sm::MeshFilter>()->mesh, whole);
    // The stored mesh is cleared once it has been put to use, which marks the joint as already
    // whole.
    EXPECT_FALSE(joint->getBehaviour<DrawTile>()->whole);
}

TEST_F(SawTest, APartIsCutOnceEvenWhenItTouchesTwice) {
    auto [prop, colliders] = gadget("propeller", 2);
    auto [w, shell] = wheel();
    saw->onTriggerEnter(*colliders[0]);
    // This is a different collider, so the saw can recognise the repeat only by the gadget root
    // that both name. Counting it again would take active_propellers from 0 to -1.
    saw->onTriggerEnter(*colliders[1]);
    saw->onTriggerEnter(*shell->getBehaviour<sm::Collider>());
    saw->onTriggerEnter(*shell->getBehaviour<sm::Collider>()); // a second collider of the saw
    EXPECT_EQ(vehicle->active_propellers, 0);
    EXPECT_EQ(vehicle->active_wheels, 1);
    // Four touches on two parts give two effects, one for the propeller and one for the wheel.
    EXPECT_EQ(named("vfx_sparks").size(), 2u);
}

TEST_F(SawTest, EnemySideSawsCutSilentlyAndEnemyPartsLeaveThePlayersCounts) {
    // Here saw and shell both stand at z 14, on the enemy's side, while the saw from SetUp stays
    // at z 4.
    Saw* far = spawn<Saw>("world_saw", Vec3(10, 1, 14));
    auto [w, shell] = wheel(14);
    far->onTriggerEnter(*shell->getBehaviour<sm::Collider>());
    EXPECT_TRUE(shell->isPendingDestroy());
    EXPECT_EQ(vehicle->active_wheels, 2) << "the enemy car's wheel is not one of the player's";
    EXPECT_EQ(cues("saw"), 0);
    EXPECT_EQ(played(HapticPreset::lightImpact), 0);
    // The same kind of cut on the player's side gives one cue and one haptic, which shows that the
    // silence above came from the side and not from missing sound.
    SceneObject* sphere = drawn(DrawTile::Type::sphere);
    saw->onTriggerEnter(*sphere->getBehaviour<sm::Collider>());
    EXPECT_EQ(cues("saw"), 1);
    EXPECT_EQ(played(HapticPreset::lightImpact), 1);
}

// ---------------------------------------------------------------- water

struct WaterTest : PickupTest {
    Water* water = nullptr;
    SceneObject* losePanel = nullptr;

    // The panel starts hidden so that its activation can be seen, and the status is set to "play"
    // so that a change to "fail" comes from the water. The water's height of -5 is the y where
    // splashes are expected.
    void SetUp() override {
        PickupTest::SetUp();
        losePanel = engine->createObject("lose");
        losePanel->setActive(false);
        scr->lose_UI_canvas = losePanel;
        Vehicle::STATUS = "play";
        water = spawn<Water>("world_water", Vec3(10, -5, 450));
        frames(1);
    }
};

TEST_F(WaterTest, APlayersPartFailsTheLevelOncePerWindowWithASplash) {
    water->onTriggerEnter(part("body", Vec3(3, -4.5f, 4)));
    EXPECT_TRUE(scr->GAME_OVER);
    EXPECT_EQ(Vehicle::STATUS, "fail");
    EXPECT_EQ(cues("water"), 1);
    auto splashes = named("vfx_splash");
    ASSERT_EQ(splashes.size(), 1u);
    EXPECT_EQ(splashes[0]->transform().position(), Vec3(3, -5, 4)) << "at the part's x and z, on the water";
    water->onTriggerEnter(part("wheel", Vec3(4, -4.5f, 4)));
    EXPECT_EQ(named("vfx_splash").size(), 1u) << "a second part in the same window is ignored";
    frames(4); // past the 0.05-second window
    water->onTriggerEnter(part("glove", Vec3(5, -4.5f, 4)));
    EXPECT_EQ(named("vfx_splash").size(), 2u) << "the next window splashes again";
    EXPECT_EQ(cues("water"), 1) << "no splash sound once the level is lost";
    EXPECT_FALSE(losePanel->activeSelf());
    // The delay runs from the first contact, and the four frames above have used up part of it, so
    // another 1.5 s is sure to pass the mark.
    seconds(1.5);
    EXPECT_TRUE(losePanel->activeSelf()) << "the lose panel follows 1.5 s after the first contact";
}

TEST_F(WaterTest, WhatTheWaterReactsTo) {
    struct Case {
        bool classic;
        const char* tag;
        float z;
        bool fails;
        int splashes;
        float splashScale;
        int sounds;
        const char* why;
    };
    // The side is decided by a strict comparison: z 4 is the player's, z 5 no longer is. Parts of
    // the player's vehicle fail the level, while crates and their pieces only splash, and in the
    // colour look nothing splashes.
    for (const Case& c :
         {Case{true, "umbrella", 14, false, 0, 0, 0, "an enemy-side part does nothing"},
          Case{true, "body", 5, false, 0, 0, 0, "z = 5 is already the enemy's side"},
          Case{true, "box", 4, false, 1, 0.5f, 1, "a crate splashes at half size, quietly"},
          Case{true, "box_particle", 4, false, 1, 1 / 3.0f, 0, "a crate piece splashes without sound"},
          Case{true, "coin", 4, false, 0, 0, 0, "unlisted tags are ignored"},
          Case{false, "box", 4, false, 0, 0, 0, "colour look: crates make no splash"},
          Case{false, "propeller", 4, true, 0, 0, 0, "colour look: fail at once, no splash"}}) {
        SCOPED_TRACE(c.why);
        WorldGeneration::classic = c.classic;
        scr->GAME_OVER = false;
        Vehicle::STATUS = "play";
        for (SceneObject* s : named("vfx_splash"))
            sm::destroy(s);
        // These frames remove the old splashes and also let the 0.05-second window of the previous
        // case run out; inside it, the next contact would be ignored.
        frames(4);
        const int sounds = cues("water");
        water->onTriggerEnter(part(c.tag, Vec3(3, -4.5f, c.z)));
        EXPECT_EQ(scr->GAME_OVER, c.fails);
        EXPECT_EQ(cues("water") - sounds, c.sounds);
        auto splashes = named("vfx_splash");
        // Asserted so that splashes[0] below cannot index an empty list.
        ASSERT_EQ(splashes.size(), static_cast<size_t>(c.splashes));
        if (c.splashes) {
            EXPECT_NEAR(splashes[0]->transform().localScale().x, c.splashScale, 1e-6);
        }
    }
}

TEST_F(WaterTest, ColourLookShowsTheLosePanelAtOnce) {
    WorldGeneration::classic = false;
    water->onTriggerEnter(part("body", Vec3(3, -4.5f, 4)));
    // One frame is enough here, whereas the classic look holds the panel back for 1.5 s.
    frames(1);
    EXPECT_TRUE(losePanel->activeSelf());
}

TEST_F(WaterTest, SurfaceScrollsPerFrameInTheClassicLook) {
    water->scrollX = 2;
    water->scrollY = 1;
    sm::Material& m = water->object().getBehaviour<sm::MeshRenderer>()->ownMaterial();
    const Vec2 tiling = m.mainTextureScale;
    const Vec2 start = m.mainTextureOffset;
    frames(10);
    // Each frame moves the offset by -scroll x tiling / 1000, whatever the frame's length. With
    // scrollX 2, ten frames give -0.02 x tiling.x, and with scrollY 1 they give -0.01 x tiling.y.
    EXPECT_NEAR(m.mainTextureOffset.x - start.x, -10 * 2 * tiling.x / 1000, 1e-5);
    EXPECT_NEAR(m.mainTextureOffset.y - start.y, -10 * 1 * tiling.y / 1000, 1e-5);
    WorldGeneration::classic = false;
    // Leaving the classic look freezes the offset where it is and does not reset it to the start.
    const Vec2 held = m.mainTextureOffset;
    frames(5);
    EXPECT_EQ(m.mainTextureOffset, held) << "the colour look's water stands still";
}

} // namespace
} // namespace game::test
