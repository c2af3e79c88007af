// The punching glove: the punch cycle, the push off the ground in a level, a crate broken by a fist,
// the duel's tile scan and the punch history.
#include "duel_fixture.h"

#include "world/box.h"

namespace game::test {
namespace {

// Exercises the glove from its punch switch to what the fist does to the world: pushing off,
// breaking a crate, or making a duel car jump. A static switch per direction asks for a punch, the
// glove moves its hand out and back, and the fist's collider acts on what it touches. In a duel
// the glove also scans the tiles below it and writes the bonus into its car, which the jump and
// the punch history then use. Tests that set a bonus by hand do so after the first frame, so
// start-up work cannot overwrite it.
struct GloveTest : DuelTest {
    GloveTest() {
        buildCamera();
        buildSound();
    }

    // A glove from the content, as placed on a vehicle: its direction turns its punch (local x) and
    // the scale is that of a placed gadget in play.
    Glove* buildGlove(int level, const std::string& direction, Vec3 at, bool dynamic) {
        const float angle = direction == "left" ? 180.0f : direction == "down" ? 270.0f : 0.0f;
        // The turn a placed gadget ends with: the case's turn inside the vehicle's quarter turn.
        SceneObject* vehicle = engine->createObject("turn");
        // The 90 here and the 270 below cancel around y, leaving only the turn around z. For
        // "down" that is 270, which points local x straight down.
        vehicle->transform().setEulerAngles(Vec3(0, 90, 0));
        SceneObject* placed = engine->createObject("placed", &vehicle->transform());
        placed->transform().setLocalEulerAngles(Vec3(0, 270, angle));
        // The world rotation is copied out before the helper objects are destroyed.
        const Quat turn = placed->transform().rotation();
        sm::destroy(vehicle);
        SceneObject* g = sm::instantiate(*templ("glove_" + std::to_string(level)), at, turn);
        g->transform().setLocalScale(Vec3(2.25f));
        auto* glove = g->getBehaviour<Glove>();
        // Rotation aims the fist, while this name decides which switch the glove answers to, so
        // the two must agree.
        glove->direction = direction;
        if (auto* rb = g->getBehaviour<sm::RigidBody>(); rb && dynamic) rb->setKinematic(false);
        return glove;
    }
};

TEST_F(GloveTest, PunchGoesOutHoldsAndComesBackForItsOwnDirection) {
    Glove* down = buildGlove(1, "down", Vec3(0, 5, 4), false);
    // A second glove of the same direction shows that the switch is not cleared before every
    // matching glove has seen it.
    Glove* down2 = buildGlove(1, "down", Vec3(3, 5, 4), false);
    Glove* left = buildGlove(1, "left", Vec3(6, 5, 4), false);
    frames(1);
    Vehicle::gloves_enabled_down = true;
    frames(3);
    EXPECT_TRUE(down->activated);
    EXPECT_TRUE(down2->activated) << "both gloves of the pressed direction punch";
    EXPECT_FALSE(left->activated) << "a down press does not fire a left glove";
    EXPECT_FALSE(Vehicle::gloves_enabled_down) << "the switch is consumed by the punch";
    EXPECT_TRUE(down->gloveCollider->enabled());
    // The hand rests at local x = -0.075 and travels step_lenght from there.
    const float out = down->step_lenght - 0.075f;
    // The moment after the outward steps falls within the hold, when the hand stands still at full
    // reach. The later wait covers the hold and an equally long way back.
    seconds(down->steps_amount * down->step_time + 0.04);
    EXPECT_NEAR(down->handObject->transform().localPosition().x, out, 1e-4) << "fully out";
    seconds(down->delay + down->steps_amount * down->step_time + 0.1);
    EXPECT_FALSE(down->activated);
    EXPECT_FALSE(down->gloveCollider->enabled()) << "a retracted fist strikes nothing";
    EXPECT_NEAR(down->handObject->transform().localPosition().x, -0.075f, 1e-4);
}

TEST_F(GloveTest, FistOnTheGroundPushesTheGloveAwayScaledByTheLevelsForce) {
    buildGround(-10, 10);
    struct Case { float k; const char* why; };
    float first = 0;
    for (const Case& c : {Case{0.001f, "the level's glove force"}, Case{0.002f, "twice the force"}}) {
        SCOPED_TRACE(c.why);
        scr->gloveForceK = c.k;
        Glove* glove = buildGlove(3, "down", Vec3(0, 0.6f, 4), true);
        auto* rb = glove->object().getBehaviour<sm::RigidBody>();
        // Without gravity the vertical speed comes from the push alone and can be compared between
        // the two forces.
        rb->setUseGravity(false);
        frames(1);
        Vehicle::gloves_enabled_down = true;
        float vy = 0;
        // Stops at the first frame with a clear upward speed, so both cases are measured at the
        // same stage of the push; 30 frames bound the wait if no push comes.
        for (int i = 0; i < 30 && vy <= 0.5f; ++i) {
            frames(1);
            vy = rb->velocity().y;
        }
        EXPECT_GT(vy, 0.5f) << "pushed up, away from the fist";
        EXPECT_NEAR(rb->velocity().x, 0, 0.05f * vy) << "straight up";
        // Zero means that no case has been measured yet; the second speed is then divided by the
        // first and should be about 0.002 / 0.001 = 2.
        if (first == 0)
            first = vy;
        else
            EXPECT_NEAR(vy / first, 2, 0.2f);
        sm::destroy(&glove->object());
        frames(1);
    }
}

TEST_F(GloveTest, FistBreaksACrate) {
    buildGround(-10, 10);
    // The Ref reads as empty once its object is gone, so it can be tested after the crate has
    // burst.
    Ref<SceneObject> crate = sm::instantiate(*templ("world_crate"), Vec3(1.1f, 0.5f, 4), Quat{1, 0, 0, 0});
    Glove* glove = buildGlove(3, "right", Vec3(0, 0.5f, 4), false);
    frames(2);
    // Makes sure the crate survived being placed next to the glove, so its loss can be put down to
    // the punch.
    ASSERT_FALSE(crate->isPendingDestroy());
    Vehicle::gloves_enabled_right = true;
    seconds(0.4);
    EXPECT_FALSE(crate) << "burst by the fist";
    EXPECT_FALSE(glove->activated) << "the punch is over";
}

TEST_F(GloveTest, PlayerGloveReadsTheTileBonusAndUnlightsWhenItLeaves) {
    LevelManager::PVP = true;
    PvpCar* car = buildDuelCar(Vec3(0, 1, 4));
    car->initSuccess = true;
    Vehicle::me = &car->object();
    JumpPlatTile* tile = buildTile(4, 10);
    buildGround(-10, 30);
    Glove* glove = buildGlove(1, "down", Vec3(10, 1, 4), false);
    frames(1);
    struct Case { float x; float bonus; bool ground; bool lit; const char* why; };
    for (const Case& c : {Case{10, 4, true, true, "over the centre: the tile's number"},
                          Case{9.1f, 4 - 0.9f / 1.9f, true, true, "0.9 behind the centre of a 1.9 wide tile"},
                          Case{10.9f, 4 - 0.9f / 1.9f, true, true, "and as far ahead of it"},
                          Case{15, 0, true, false, "plain ground: no bonus, the tile goes out"}}) {
        SCOPED_TRACE(c.why);
        glove->transform().setPosition(Vec3(c.x, 1, 4));
        frames(1);
        EXPECT_NEAR(car->currentBonus, c.bonus, 1e-3);
        EXPECT_EQ(car->gloveHaveGround, c.ground);
        EXPECT_EQ(tile->highlighted, c.lit);
    }
    // The glove has since moved through 9.1, 10.9 and 15, yet this value keeps the x of the first
    // scan.
    EXPECT_NEAR(car->glovePosX, 10, 1e-4) << "the first report only";
}

TEST_F(GloveTest, EnemyGlovePunchesOnlyInsideTheTilesBand) {
    LevelManager::PVP = true;
    PvpCar* enemy = buildDuelCar(Vec3(0, 1, 14), "enemy");
    enemy->object().addBehaviour<Enemy>();
    enemy->initSuccess = true;
    // A tile's band reaches half a unit to each side of its number, ends excluded: tile 2 accepts
    // aims between 1.5 and 2.5. An aim of exactly 1.5 or 4.5 therefore fires on neither neighbour.
    struct Case { float aim; int id; bool punches; const char* why; };
    for (const Case& c : {Case{1.0f, 1, true, "inside tile 1's band"}, Case{0.5f, 1, false, "0.5 or below never"},
                          Case{1.5f, 1, false, "the bounds are open"}, Case{1.5f, 2, false, "on both sides"},
                          Case{2.49f, 2, true, "inside tile 2's band"}, Case{4.5f, 4, false, "4.5 on tile 4"},
                          Case{4.5f, 5, false, "and on tile 5"}, Case{4.51f, 5, true, "above 4.5 on tile 5"},
                          Case{4.0f, 3, false, "the wrong tile"}}) {
        SCOPED_TRACE(c.why);
        JumpPlatTile* tile = buildTile(c.id, 10, 14);
        // Placed far from the tile at x = 10, so a punch can only come from the direct call below.
        Glove* glove = buildGlove(1, "down", Vec3(-50, 5, 14), false);
        frames(1);
        // Set after the frame in which a new enemy works out its own aim, which would replace this
        // value.
        enemy->currentBonus = c.aim;
        glove->EnemyCheckForPunch(*tile);
        frames(2);
        EXPECT_EQ(glove->activated, c.punches);
        sm::destroy(&glove->object());
        sm::destroy(&tile->object());
        frames(1);
    }
}

TEST(PunchHistory, NewestLastOldestDropped) {
    sm::PrefsStore store;
    ASSERT_TRUE(store.open(":memory:").ok);
    sm::PrefsStore::setCurrent(&store);
    // Distinct values make the shift visible: slot 1 takes the 2, slot 9 takes the 10 and slot 10
    // takes the new punch.
    for (int k = 1; k <= 10; ++k) store.setFloat("punch_" + std::to_string(k), static_cast<float>(k));
    GloveCollider::SavePunch(4.7f);
    EXPECT_FLOAT_EQ(store.getFloat("punch_1"), 2) << "the oldest value went";
    EXPECT_FLOAT_EQ(store.getFloat("punch_9"), 10);
    EXPECT_FLOAT_EQ(store.getFloat("punch_10"), 4.7f);
    // The current store is a global pointer to this local object and must be cleared before the
    // object goes out of scope.
    sm::PrefsStore::setCurrent(nullptr);
}

TEST_F(GloveTest, DuelHitJumpsAndKeepsOnlyGoodPunchesAfterTheFirstDuel) {
    LevelManager::PVP = true;
    buildGround(-10, 30);
    struct Case { int levelPVP; float bonus; bool saved; const char* why; };
    for (const Case& c : {Case{2, 4.6f, true, "a good punch in a later duel"}, Case{1, 4.6f, false, "never in the first duel"},
                          Case{2, 3.0f, false, "exactly 3 is not good enough"}}) {
        SCOPED_TRACE(c.why);
        store.setInt("levelPVP", c.levelPVP);
        // A known value in the newest slot reveals a save, since 4.6 would replace the 4.
        store.setFloat("punch_10", 4);
        PvpCar* car = buildDuelCar(Vec3(0, 1, 4));
        Vehicle::me = &car->object();
        Glove* glove = buildGlove(3, "down", Vec3(0, 0.6f, 4), false);
        frames(1);
        car->initSuccess = true;
        car->currentBonus = c.bonus;
        auto* fist = glove->gloveCollider->object().getBehaviour<GloveCollider>();
        glove->activated = true;
        // The contact is delivered by hand with the punch marked as running, so no frame passes in
        // which a scan could change the bonus.
        fist->onTriggerEnter(*named("ground").front()->getBehaviour<sm::BoxCollider>());
        EXPECT_TRUE(car->jumpInProccess) << "the strike makes the car jump";
        EXPECT_EQ(store.getFloat("punch_10") != 4.0f, c.saved);
        sm::destroy(&glove->object());
        sm::destroy(&car->object());
        frames(1);
    }
}

} // namespace
} // namespace game::test
