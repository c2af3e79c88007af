// The road hints: a stop-time hint brakes and freezes the vehicle until the hinted button is pressed,
// on every try of a level until it is won; the stop sign shows once as the vehicle passes.
#include "tutorial_fixture.h"

#include "platform/render/image.h"

namespace game::test {
namespace {

struct HintTest : TutorialTest {
    // Both pointers are set by place() and dangle once a test destroys the objects, until the next
    // place().
    SwitchButton* button = nullptr;
    HardHint* hint = nullptr;

    // A wheel button with its hint finger, and a wheel hint at x = 5.
    void place(bool stopTime) {
        // The markers are part of the road; the play buttons come with the start press.
        SceneObject* h = build(std::string(R"({"name": "hint", "position": [5, 0, 4], "behaviours": [
            {"$type": "HardHint", "type": 0, "stopTime": )") + (stopTime ? "true" : "false") + "}]}");
        hint = h->getBehaviour<HardHint>();
        // Gives the marker a frame before the button exists, so the hint is already waiting when
        // the button first asks.
        frames(1);
        SceneObject* finger = build(R"({"name": "hint_finger"})", true);
        SceneObject* b = build(R"({"name": "wheel_button", "behaviours": [{"type": "Image"},
            {"type": "SwitchButton", "my_name": "wheel"}]})");
        button = b->getBehaviour<SwitchButton>();
        // Set before the next frame, so the button never runs without its finger.
        button->fingerPrefab = finger;
        frames(1);
    }
    // A hidden button only has its image disabled; the object stays, which is why a test can still
    // press it.
    bool buttonShown() { return button->object().getBehaviour<sm::Image>()->enabled(); }
};

TEST_F(HintTest, StopTimeHintFreezesTheCarUntilTheButton) {
    place(true);
    EXPECT_TRUE(HardHint::waiting("wheel"));
    EXPECT_FALSE(buttonShown()) << "the hinted button waits hidden";
    // At 6 units a second the car reaches the hint at x = 5 after about 0.83 s, which leaves about
    // 0.37 s of the 1.2 s below for the braking.
    sm::RigidBody* rb = vehicle(Vec3(0, 1, 4), Vec3(6, 0, 0));
    Vehicle::STATUS = "play";
    button->OnMouseDownCustom(); // a press before the hint is ignored
    EXPECT_FALSE(Vehicle::wheels_enabled);
    seconds(1.2); // past x = 5
    EXPECT_FALSE(store.hasKey(HardHint::sceneKey())) << "the key waits for the win";
    // The hint stops waiting when it fires, not when the button is pressed.
    EXPECT_FALSE(HardHint::waiting("wheel"));
    EXPECT_TRUE(buttonShown());
    EXPECT_TRUE(rb->isKinematic()) << "braked to a standstill and frozen";
    const Vec3 frozen = Vehicle::me->transform().position();
    seconds(1);
    EXPECT_LT(glm::length(Vehicle::me->transform().position() - frozen), 1e-4f);

    button->OnMouseDownCustom();
    frames(1);
    EXPECT_FALSE(rb->isKinematic());
    // The body stood still, so the 6 can only come from a speed kept from before the braking.
    EXPECT_NEAR(rb->velocity().x, 6, 0.01f) << "it goes on at the speed it had";
    EXPECT_TRUE(Vehicle::wheels_enabled) << "the press also switches the wheels on";
}

TEST_F(HintTest, PressDuringTheBrakingStopsItAtOnce) {
    place(true);
    // Only 0.05 short of the hint, less than a hundredth of a second away, so two frames are
    // enough to fire it but not to finish the braking.
    sm::RigidBody* rb = vehicle(Vec3(4.95f, 1, 4), Vec3(6, 0, 0));
    Vehicle::STATUS = "play";
    frames(2); // fired; the braking has begun
    // If the hint had not fired, the press below would be the ignored kind and the test would
    // prove nothing.
    ASSERT_FALSE(HardHint::waiting("wheel"));
    button->OnMouseDownCustom();
    // Time enough for a leftover braking step to slow or freeze the car again.
    seconds(0.5);
    EXPECT_FALSE(rb->isKinematic()) << "no braking step runs after the press";
    EXPECT_NEAR(rb->velocity().x, 6, 0.01f);
}

TEST_F(HintTest, HintWithoutStopTimeOnlyPoints) {
    place(false);
    EXPECT_FALSE(HardHint::waiting("wheel"));
    sm::RigidBody* rb = vehicle(Vec3(0, 1, 4), Vec3(6, 0, 0));
    Vehicle::STATUS = "play";
    // The car covers 9 units, well past the marker at x = 5.
    seconds(1.5);
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_NEAR(rb->velocity().x, 6, 0.01f);
}

TEST_F(HintTest, EveryTryIsTaughtUntilTheLevelIsWon) {
    struct Case { const char* why; bool won; bool taughtAgain; };
    // The won row must come last: its key stays in the store and would keep a later row from being
    // taught.
    for (const Case& c : {Case{"lost: the retry stops at the hint again", false, true},
                          Case{"won: the level is not taught again", true, false}}) {
        SCOPED_TRACE(c.why);
        place(true);
        vehicle(Vec3(0, 1, 4), Vec3(6, 0, 0));
        Vehicle::STATUS = "play";
        seconds(1.2);
        ASSERT_FALSE(HardHint::waiting("wheel"));
        button->OnMouseDownCustom();
        if (c.won) HardHint::LevelWon();
        EXPECT_EQ(store.hasKey(HardHint::sceneKey()), c.won);
        // Clears the first try, car included, so that place() can build the road and button
        // afresh. The frame after it lets the removal finish.
        for (SceneObject* o : {&button->object(), &hint->object(), Vehicle::me.get()}) destroy(o);
        frames(1);
        // The retry: the scene's road and buttons again.
        place(true);
        EXPECT_EQ(HardHint::waiting("wheel"), c.taughtAgain);
        EXPECT_EQ(buttonShown(), !c.taughtAgain);
        // No car was built for the retry, so only the button and the hint are left to remove.
        for (SceneObject* o : {&button->object(), &hint->object()}) destroy(o);
        frames(1);
    }
}

// Builds the marker without place(), so there is a stop-time hint but no button in the scene.
TEST_F(HintTest, StopTimeHintHoldsNoCarWithoutItsButton) {
    // The level offers the gadget but the player left it off the car: no button could release it.
    SceneObject* h = build(R"({"name": "hint", "position": [5, 0, 4], "behaviours": [
        {"$type": "HardHint", "type": 1, "stopTime": true}]})");
    frames(1);
    sm::RigidBody* rb = vehicle(Vec3(0, 1, 4), Vec3(6, 0, 0));
    Vehicle::STATUS = "play";
    seconds(1.5);
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_NEAR(rb->velocity().x, 6, 0.01f) << "the car drives on";
    destroy(h);
}

TEST_F(HintTest, SeenOnceForGoodAndOffFromLevel20) {
    struct Case { const char* why; int level; bool seen; };
    // Each row has one reason for silence: the first has level 20 and no key, the second a low
    // level and the key. The key outlives its row, so that row comes last.
    for (const Case& c : {Case{"no hints from level 20 on", 20, false},
                          Case{"the scene's hint was seen on an earlier run", 3, true}}) {
        SCOPED_TRACE(c.why);
        // Level and key must be stored before place(), because the hint has to find them when it
        // starts.
        store.setInt("level", c.level);
        if (c.seen) store.setInt(HardHint::sceneKey(), 1);
        place(true);
        EXPECT_FALSE(HardHint::waiting("wheel"));
        EXPECT_TRUE(buttonShown());
        sm::RigidBody* rb = vehicle(Vec3(0, 1, 4), Vec3(6, 0, 0));
        Vehicle::STATUS = "play";
        seconds(1.5);
        EXPECT_FALSE(rb->isKinematic());
        // Driving past a silent hint neither writes the key nor removes it.
        EXPECT_EQ(store.hasKey(HardHint::sceneKey()), c.seen);
        for (SceneObject* o : {&button->object(), &hint->object(), Vehicle::me.get()}) destroy(o);
        frames(1);
    }
}

TEST_F(HintTest, StopSignShowsOnceInRange) {
    struct Case { const char* why; float startX; bool shown; };
    // From x = 0 the car passes the marker at about 0.83 s, so at 1.5 s the sign is about 0.67 s
    // old and still up; at 3 s it is over 2 s old and gone. Starting at 16 is 11 past the marker,
    // just out of range.
    for (const Case& c : {Case{"passing the marker shows the sign", 0, true},
                          Case{"entering more than 10 past it shows nothing", 16, false}}) {
        SCOPED_TRACE(c.why);
        SceneObject* sign = build(R"({"name": "hint_stop_sign", "behaviours": [{"type": "Image"}]})", true);
        SceneObject* h = build(R"({"name": "stop", "position": [5, 0, 4], "behaviours": [{"type": "StopHint"}]})");
        h->getBehaviour<StopHint>()->stopSpritePrefab = sign;
        vehicle(Vec3(c.startX, 1, 4), Vec3(6, 0, 0));
        // A shown sign becomes a child of the game UI, so counting children counts signs; the
        // template itself is not among them.
        auto signs = [&] { return gameUi->transform().childCount(); };
        seconds(1.5);
        EXPECT_EQ(signs(), c.shown ? 1u : 0u);
        seconds(1.5); // well past the range and past the fade
        EXPECT_EQ(signs(), 0u) << "the sign fades and goes within 1.95 s";
        destroy(h);
        destroy(Vehicle::me.get());
        frames(1);
    }
}

} // namespace
} // namespace game::test
