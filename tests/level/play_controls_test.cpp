/*
 * Checks how a tap finds its button and what tapping the level's switch buttons does to `Vehicle`.
 * The hit tests hang counting probes under a panel with an InputManager, then either dispatch a
 * canvas point directly or feed a pointer press and run a frame. The switch tests call the tap
 * handler themselves, so no hit test takes part. `Vehicle`'s flags and STATUS are reached through
 * the class rather than a scene, so the switch tests set the ones they depend on after their first
 * frame.
 */
#include "level_fixture.h"

#include "level/play_controls.h"

namespace game::test {
namespace {

struct Probe final : TapTarget {
    int presses = 0;
    void OnMouseDownCustom() override { ++presses; }
};

TEST(InputManagerHitTest, StrictRectanglesFirstRegisteredWins) {
    LevelScene s;
    sm::SceneObject* panel = s.engine->createObject("panel");
    auto* im = panel->addBehaviour<InputManager>();
    auto makeProbe = [&](sm::Vec2 pos, float w, float h) {
        auto* p = s.engine->createObject("b", &panel->transform())->addBehaviour<Probe>();
        p->pos = pos;
        // The rectangle is relative to `pos` and centred on it: width 100 at x = 80 covers 30 to
        // 130.
        p->rect = UiRect{-w / 2, -h / 2, w, h};
        im->AddSettingsItem(p);
        return p;
    };
    Probe* a = makeProbe({0, 0}, 100, 100);
    Probe* b = makeProbe({80, 0}, 100, 100); // overlaps a on x in (30, 50)
    struct Case { sm::Vec2 at; int a, b; const char* why; };
    // At x = 40 both rectangles contain the point and a, registered first, takes it. At x = 50 the
    // point lies on a's edge, which counts as outside, so b gets it.
    for (const Case& c : {Case{{0, 0}, 1, 0, "centre of a"}, Case{{40, 0}, 1, 0, "common part: the first registered"},
                          Case{{50, 0}, 0, 1, "a's border is outside a"}, Case{{0, 50}, 0, 0, "top border hits nothing"},
                          Case{{120, 10}, 0, 1, "only b"}}) {
        SCOPED_TRACE(c.why);
        // The probes are shared by all the cases, so the counts start again from zero.
        a->presses = b->presses = 0;
        im->Dispatch(c.at);
        EXPECT_EQ(a->presses, c.a);
        EXPECT_EQ(b->presses, c.b);
    }
}

TEST(InputManagerHitTest, APressReachesTheButtonThroughThePointer) {
    LevelScene s;
    sm::SceneObject* panel = s.engine->createObject("panel");
    auto* im = panel->addBehaviour<InputManager>();
    auto* p = s.engine->createObject("b", &panel->transform())->addBehaviour<Probe>();
    p->pos = {-210, -440};
    p->rect = UiRect{-60, -60, 120, 120};
    im->AddSettingsItem(p);
    // Canvas units become pixels because that is what the input is fed. The point is 10 right of
    // and 10 above the button's centre, inside its half-size of 60.
    const sm::Vec2 px = s.engine->input().canvasToPixel({-200, -430});
    s.engine->input().feed({sm::InputEvent::Kind::Down, px, {}});
    s.engine->runFrame();
    EXPECT_EQ(p->presses, 1);
    // No release was fed, so the pointer is still down in this frame.
    s.engine->runFrame();
    EXPECT_EQ(p->presses, 1) << "once per press, not while held";
}

TEST(SwitchButtonTaps, IgnoredUntilPlay) {
    LevelScene s(1);
    sm::SceneObject* panel = s.engine->createObject("game");
    panel->addBehaviour<InputManager>();
    auto* wheel = s.engine->createObject("wheel button", &panel->transform())->addBehaviour<SwitchButton>();
    wheel->my_name = "wheel";
    s.engine->runFrame();
    Vehicle::wheels_enabled = false;
    Vehicle::STATUS = "waitForPlay";
    wheel->OnMouseDownCustom();
    EXPECT_FALSE(Vehicle::wheels_enabled) << "the three activation frames ignore taps";
    Vehicle::STATUS = "play";
    wheel->OnMouseDownCustom();
    EXPECT_TRUE(Vehicle::wheels_enabled);
    EXPECT_TRUE(s.scr->game_ever_started);
    wheel->OnMouseDownCustom();
    EXPECT_FALSE(Vehicle::wheels_enabled) << "a toggle";
}

TEST(SwitchButtonTaps, AFireworkSwitchesTheWheelsOnInTheSameFrame) {
    for (bool wheelsOnBefore : {false, true}) {
        SCOPED_TRACE(wheelsOnBefore);
        LevelScene s(1);
        sm::SceneObject* panel = s.engine->createObject("game");
        panel->addBehaviour<InputManager>();
        auto* wheel = s.engine->createObject("wheel", &panel->transform())->addBehaviour<SwitchButton>();
        wheel->my_name = "wheel";
        auto* fw = s.engine->createObject("firework", &panel->transform())->addBehaviour<SwitchButton>();
        fw->my_name = "firework";
        fw->direction = "left";
        sm::Ref<SwitchButton> fwRef(fw);
        s.engine->runFrame();
        Vehicle::STATUS = "play";
        Vehicle::wheels_enabled = false;
        // Starting with the wheels on tells "switch on" from "toggle": a firework that merely
        // toggled would turn them off here.
        if (wheelsOnBefore) wheel->OnMouseDownCustom();
        fw->OnMouseDownCustom();
        EXPECT_TRUE(Vehicle::fireworks_enabled_left);
        s.engine->runFrame();
        EXPECT_TRUE(Vehicle::wheels_enabled) << "on, and stays on";
        EXPECT_FALSE(fwRef) << "a fired firework's button is gone";
        // Cleared so that the next pass cannot find the flag already set.
        Vehicle::fireworks_enabled_left = false;
    }
}

} // namespace
} // namespace game::test
