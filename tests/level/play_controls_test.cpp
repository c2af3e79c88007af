/*
 * Checks the path of a tap on the level's controls: the pointer event becomes a canvas point,
 * InputManager picks one registered item whose rectangle holds it, and that item's
 * OnMouseDownCustom runs. For a SwitchButton this changes the static Vehicle flag of its gadget,
 * and the next frame shows the new state on the button's label and disc. Those flags outlive a
 * scene, so the tests set or restore ones they use.
 */
#include "level_fixture.h"

#include "level/play_controls.h"
#include "platform/render/image.h"
#include "platform/render/text.h"

#include <algorithm>
#include <vector>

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
    // The rectangle is relative to pos and centred on it, so a covers x from -50 to 50 and b, at
    // 80, covers 30 to 130. Items are added in the order of the calls, which decides who gets a
    // press in the common part.
    auto makeProbe = [&](sm::Vec2 pos, float w, float h) {
        auto* p = s.engine->createObject("b", &panel->transform())->addBehaviour<Probe>();
        p->pos = pos;
        p->rect = UiRect{-w / 2, -h / 2, w, h};
        im->AddSettingsItem(p);
        return p;
    };
    Probe* a = makeProbe({0, 0}, 100, 100);
    Probe* b = makeProbe({80, 0}, 100, 100); // overlaps a on x in (30, 50)
    struct Case { sm::Vec2 at; int a, b; const char* why; };
    // A point on an edge is outside: x = 50 is a's right border, so the press goes to b, which
    // starts at 30. The point (0, 50) lies on a's top border and left of b, so neither gets it.
    for (const Case& c : {Case{{0, 0}, 1, 0, "centre of a"}, Case{{40, 0}, 1, 0, "common part: the first registered"},
                          Case{{50, 0}, 0, 1, "a's border is outside a"}, Case{{0, 50}, 0, 0, "top border hits nothing"},
                          Case{{120, 10}, 0, 1, "only b"}}) {
        SCOPED_TRACE(c.why);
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
    // The button covers x from -270 to -150 and y from -500 to -380, so the press at (-200, -430)
    // lands inside but off centre.
    p->pos = {-210, -440};
    p->rect = UiRect{-60, -60, 120, 120};
    im->AddSettingsItem(p);
    const sm::Vec2 px = s.engine->input().canvasToPixel({-200, -430});
    // No release is fed, so the pointer is still down in the second frame, which must not count as
    // another press.
    s.engine->input().feed({sm::InputEvent::Kind::Down, px, {}});
    s.engine->runFrame();
    EXPECT_EQ(p->presses, 1);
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
    // The watchdog does not judge the car before this flag is set, so the first accepted tap has
    // to set it.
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
        // Lets the test see whether the button still exists after firing, without touching a
        // pointer that may dangle.
        sm::Ref<SwitchButton> fwRef(fw);
        s.engine->runFrame();
        Vehicle::STATUS = "play";
        Vehicle::wheels_enabled = false;
        // With the wheels already on, a firework that merely toggled them would switch them off;
        // this case rules that out.
        if (wheelsOnBefore) wheel->OnMouseDownCustom();
        fw->OnMouseDownCustom();
        EXPECT_TRUE(Vehicle::fireworks_enabled_left);
        s.engine->runFrame();
        EXPECT_TRUE(Vehicle::wheels_enabled) << "on, and stays on";
        ASSERT_TRUE(fwRef) << "a fired firework's button stays, to show it is spent";
        const auto& live = InputManager::me->switchItems;
        EXPECT_TRUE(std::none_of(live.begin(), live.end(), [&](const auto& r) { return r.get() == fw; }))
            << "but takes no more taps";
        Vehicle::fireworks_enabled_left = false;
    }
}

// Each in-play button says what its gadget is doing: a toggle on or off, a firework ready, burning
// and then spent (until its own end clears the flag it burns on), a glove ready or punching.
TEST(SwitchButtonTaps, TheButtonShowsItsGadgetsState) {
    struct Step { bool tap; bool clearFlags; const char* label; const char* why; };
    struct Case { const char* kind; const char* direction; std::vector<Step> steps; };
    const std::vector<Case> cases = {
        {"wheel", "", {{false, false, "OFF", "the wheels start off"}, {true, false, "ON", "switched on"},
                        {true, false, "OFF", "and off again"}}},
        {"umbrella", "", {{false, false, "ON", "the umbrella starts open"}, {true, false, "OFF", "closed"}}},
        {"propeller", "", {{false, false, "OFF", "still"}, {true, false, "ON", "turning"}}},
        {"firework", "right", {{false, false, "READY", "not fired yet"}, {true, false, "ON", "burning"},
                               {false, true, "USED", "burnt out"}, {true, false, "USED", "a tap does nothing"}}},
        {"glove", "down", {{false, false, "READY", "idle"}, {true, false, "ON", "punching"},
                           {false, true, "READY", "ready to punch again"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        LevelScene s(1);
        sm::SceneObject* panel = s.engine->createObject("game");
        panel->addBehaviour<InputManager>();
        sm::SceneObject* o = s.engine->createObject("button", &panel->transform());
        o->addBehaviour<sm::Image>();
        auto* label = s.engine->createObject("state", &o->transform())->addBehaviour<sm::Text>();
        auto* back = s.engine->createObject("back", &o->transform())->addBehaviour<sm::Image>();
        auto* b = o->addBehaviour<SwitchButton>();
        b->my_name = c.kind;
        b->direction = c.direction;
        b->stateLabel = label;
        b->stateBack = back;
        b->onText = "ON", b->offText = "OFF", b->readyText = "READY", b->usedText = "USED";
        b->onColor = sm::Color{0, 1, 0, 1}, b->offColor = sm::Color{0.5f, 0.5f, 0.5f, 1};
        s.engine->runFrame();
        Vehicle::STATUS = "play";
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.why);
            // Goes through Dispatch and not straight to the handler, so a spent firework, which is
            // no longer in the manager's list, gets no tap.
            if (step.tap) InputManager::me->Dispatch(b->pos);
            // Stands in for the end of the burn or the punch, which clears the flag in play. The
            // same step leaves the firework USED but the glove READY, as only the glove can go
            // again.
            if (step.clearFlags)
                Vehicle::fireworks_enabled_right = Vehicle::gloves_enabled_down = false;
            s.engine->runFrame();
            EXPECT_EQ(label->text, step.label);
            if (label->text == "ON") {
                EXPECT_EQ(back->color.g, 1.0f) << "the disc turns the on colour";
            } else if (label->text == "OFF") {
                EXPECT_EQ(back->color.g, 0.5f) << "and the off colour";
            }
        }
        // The steps can leave flags set, and the umbrella case ends with it closed. The next scene
        // has to start with nothing burning or punching and the umbrella open.
        Vehicle::fireworks_enabled_right = Vehicle::gloves_enabled_down = false;
        Vehicle::umbrella_enabled = true;
    }
}

} // namespace
} // namespace game::test
