/*
 * Drives a button through the engine's own input: pointer events go in, a picker decides what lies
 * under them, and ButtonImpact answers with a tint, a click, a light haptic and the tap_completed
 * flag. TapConsumer plays the button's own behaviour and takes the flag up in its frame tick.
 * Since one pointer event costs one frame, the tests can state tints and action counts frame by
 * frame. Tests that press another object replace the picker first.
 */
#include "audio/feedback_fixture.h"

#include "platform/render/image.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text.h"
#include "ui/button_impact.h"

namespace game::test {
namespace {

using sm::InputEvent;
using sm::Vec2;

// A button's own behaviour: acts on a completed tap, clearing it first (or, as a faulty one, not).
class TapConsumer final : public sm::Behaviour {
public:
    bool clears = true;
    int acted = 0;
    void frameTick() override {
        ButtonImpact* impact = object().getBehaviour<ButtonImpact>();
        if (!impact || !impact->tap_completed) return;
        // The flag goes down before the action is counted, so one tap gives one action however
        // many frames follow.
        if (clears) impact->tap_completed = false;
        ++acted;
    }
};

// The button covers the left half of the screen; the pointer ray is faked by that rule.
struct ButtonTest : FeedbackTest {
    sm::Ref<sm::SceneObject> button;
    ButtonImpact* impact = nullptr;
    TapConsumer* consumer = nullptr;
    static constexpr Vec2 kOn{100, 600}, kOff{600, 600};

    void SetUp() override {
        loadLevel();
        sm::SceneObject* o = engine->createObject("Start Button");
        o->addBehaviour<sm::SpriteRenderer>();
        impact = o->addBehaviour<ButtonImpact>();
        consumer = o->addBehaviour<TapConsumer>();
        button = o;
        // The screen splits at x = 360: kOn at x = 100 picks the button, kOff at x = 600 picks
        // nothing. The lambda reads the member at pick time and so follows whatever the fixture
        // holds then.
        engine->setPointerPicker([this](Vec2 pixel) { return pixel.x < 360 ? button.get() : nullptr; });
        haptics->played.clear();
    }
    // Runs a frame after the event, so a press and its release fall in different frames here.
    void pointer(InputEvent::Kind kind, Vec2 at) {
        engine->input().feed({kind, at, ""});
        frames(1);
    }
    // Red alone is enough for the steps, because the fade test checks separately that green and
    // blue follow it.
    float shown() const { return button->getBehaviour<sm::SpriteRenderer>()->color.r; }
};

TEST_F(ButtonTest, ATapCompletesOnlyWhenReleasedOnTheButtonWhileConnected) {
    struct Case {
        Vec2 press;
        std::vector<Vec2> moves;
        Vec2 release;
        bool connected;
        int acted;
        int clicks;
        const char* why;
    };
    // The five cases share one button, so every pass sets the connection and clears the counters
    // itself. The expected clicks follow the press, not the tap: a press on the button clicks even
    // when the tap is later lost or refused offline.
    for (const Case& c : {
             Case{kOn, {}, kOn, true, 1, 1, "a plain tap"},
             Case{kOn, {kOff}, kOff, true, 0, 1, "slid off before the release"},
             Case{kOn, {kOff, kOn}, kOn, true, 0, 1, "slid off and back: the press was lost"},
             Case{kOn, {}, kOn, false, 0, 1, "offline: feedback only"},
             Case{kOff, {kOn}, kOn, true, 0, 0, "a press that began elsewhere"},
         }) {
        SCOPED_TRACE(c.why);
        InternetChecker::INTERNET_CONNECTED = c.connected;
        consumer->acted = 0;
        haptics->played.clear();
        // Kept as a starting count, so click sounds still present from before do not enter the
        // result.
        const int clicksBefore = soundCount("sound_click");
        pointer(InputEvent::Kind::Down, c.press);
        for (Vec2 m : c.moves)
            pointer(InputEvent::Kind::Move, m);
        pointer(InputEvent::Kind::Up, c.release);
        // The extra frames would expose a tap that was acted on twice or that arrived late.
        frames(3);
        EXPECT_EQ(consumer->acted, c.acted);
        EXPECT_FALSE(impact->tap_completed);
        EXPECT_EQ(soundCount("sound_click") - clicksBefore, c.clicks) << "the press clicks";
        EXPECT_EQ(played(HapticPreset::lightImpact), c.clicks) << "and gives a light haptic";
        frames(30); // let the click sounds go
    }
}

TEST_F(ButtonTest, APressDarkensInFiveFramesAndTheReleaseBrightensInFive) {
    std::vector<float> seen;
    pointer(InputEvent::Kind::Down, kOn);
    seen.push_back(shown());
    for (int i = 0; i < 6; ++i) {
        frames(1);
        seen.push_back(shown());
    }
    pointer(InputEvent::Kind::Up, kOn);
    seen.push_back(shown());
    for (int i = 0; i < 6; ++i) {
        frames(1);
        seen.push_back(shown());
    }
    // Each frame moves the tint by 0.05. The press frame already shows 0.95, four more reach 0.75
    // and the last two hold there; the release frame shows 0.8, four more reach 1.0 and it holds
    // again. That makes 7 + 7 samples.
    const std::vector<float> expected{0.95f, 0.9f,  0.85f, 0.8f,  0.75f, 0.75f, 0.75f,
                                      0.8f,  0.85f, 0.9f,  0.95f, 1.0f,  1.0f,  1.0f};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i], expected[i], 1e-4) << "frame " << i;
    const sm::Color tint = button->getBehaviour<sm::SpriteRenderer>()->color;
    EXPECT_FLOAT_EQ(tint.g, tint.r);
    EXPECT_FLOAT_EQ(tint.b, tint.r);
    EXPECT_FLOAT_EQ(tint.a, 1.0f);
}

TEST_F(ButtonTest, WithoutASpriteRendererTheScreenTextIsTinted) {
    sm::SceneObject* label = engine->createObject("Label Button");
    auto* text = label->addBehaviour<sm::Text>();
    text->color = sm::Color{1, 1, 1, 1};
    label->addBehaviour<ButtonImpact>();
    // Answers with the label at any pixel, so the press at kOn misses the fixture's button
    // although it lies in that button's half.
    engine->setPointerPicker([label](Vec2) { return label; });
    pointer(InputEvent::Kind::Down, kOn);
    frames(5);
    EXPECT_NEAR(text->color.r, 0.75f, 1e-4);
    EXPECT_NEAR(shown(), 1.0f, 1e-4) << "the other button is untouched";
}

TEST_F(ButtonTest, AnImageButtonDarkensInItsOwnColourAndComesBack) {
    // Menu and panel buttons are screen images in a colour of their own.
    sm::SceneObject* o = engine->createObject("Image Button");
    auto* img = o->addBehaviour<sm::Image>();
    // Four different channels tell scaling from subtraction: at full press green goes from 0.7 to
    // 0.525, where taking off a flat 0.25 would give 0.45.
    const sm::Color green{0.2f, 0.7f, 0.36f, 0.9f};
    img->color = green;
    o->addBehaviour<ButtonImpact>();
    engine->setPointerPicker([o](Vec2) { return o; });
    pointer(InputEvent::Kind::Down, kOn);
    frames(5);
    EXPECT_NEAR(img->color.r, green.r * 0.75f, 1e-4);
    EXPECT_NEAR(img->color.g, green.g * 0.75f, 1e-4);
    EXPECT_NEAR(img->color.b, green.b * 0.75f, 1e-4);
    EXPECT_FLOAT_EQ(img->color.a, green.a) << "the press darkens, it does not fade";
    pointer(InputEvent::Kind::Up, kOn);
    // The release frame and these six are more than the five steps the way back needs.
    frames(6);
    EXPECT_NEAR(img->color.g, green.g, 1e-4);
}

TEST_F(ButtonTest, OnePendingTapAtATime) {
    // Two taps before the consumer looks are one tap.
    consumer->setEnabled(false);
    // The flag is a bool, not a counter: the second release finds it already up and adds nothing.
    for (int tap = 0; tap < 2; ++tap) {
        pointer(InputEvent::Kind::Down, kOn);
        pointer(InputEvent::Kind::Up, kOn);
    }
    consumer->setEnabled(true);
    frames(3);
    EXPECT_EQ(consumer->acted, 1);

    // A consumer that never clears the flag acts on every frame.
    consumer->clears = false;
    consumer->acted = 0;
    pointer(InputEvent::Kind::Down, kOn);
    pointer(InputEvent::Kind::Up, kOn);
    frames(4);
    EXPECT_EQ(consumer->acted, 5) << "the release frame and the four after";
}

} // namespace
} // namespace game::test
