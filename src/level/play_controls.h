// The play controls: StartButton ends the building phase, SwitchButton is one in-play gadget button,
// InputManager is the in-play panel's single touch dispatcher. LevelProgressBar shows how far the
// vehicle is from the finish.
#pragma once

#include "boot/game.h"
#include "platform/render/image.h"
#include "platform/render/sprite.h"
#include "platform/render/text.h"

#include <memory>
#include <vector>

namespace game {

// A rectangle in an element's own space: x min, y min, width, height.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
};

// What the dispatcher needs of a registered button: its place in the panel and its press.
class TapTarget : public Behaviour {
public:
    Vec2 pos{0};
    UiRect rect;
    virtual void OnMouseDownCustom() = 0;
    // Captures pos and rect from the element's transform and image.
    void GetCanvasPosition();
};

class StartButton final : public Behaviour {
public:
    Ref<SceneObject> prefab; // in-play gadget button with SwitchButton
    static constexpr auto fields = std::tuple{field("prefab", &StartButton::prefab)};
    void frameTick() override;
};

class SwitchButton final : public TapTarget {
public:
    std::string my_name;
    std::string direction;
    std::vector<std::shared_ptr<Sprite>> active_sprites, inactive_sprites;
    bool activated = false;
    static inline Ref<SwitchButton> wheel, firework, umbrella, glove, propeller;
    static inline bool turnOnWheels = false, turnOnPropeller = false;
    Ref<SceneObject> fingerPrefab;
    // What the gadget is doing, under its picture: on, off, ready (a firework not yet fired, an idle
    // glove) or used (a spent firework, whose button stays greyed and takes no more taps). The disc
    // behind the picture and the picture's tint follow the state.
    Ref<Text> stateLabel;
    Ref<Image> stateBack;
    std::string onText, offText, readyText, usedText;
    Color onColor{1, 1, 1, 1}, offColor{1, 1, 1, 1}, readyColor{1, 1, 1, 1}, usedColor{1, 1, 1, 1};
    Color usedTint{1, 1, 1, 1};

    static constexpr auto fields = std::tuple{
        field("my_name", &SwitchButton::my_name), field("direction", &SwitchButton::direction),
        field("active_sprites", &SwitchButton::active_sprites),
        field("inactive_sprites", &SwitchButton::inactive_sprites), field("activated", &SwitchButton::activated),
        field("fingerPrefab", &SwitchButton::fingerPrefab), field("stateLabel", &SwitchButton::stateLabel),
        field("stateBack", &SwitchButton::stateBack), field("onText", &SwitchButton::onText),
        field("offText", &SwitchButton::offText), field("readyText", &SwitchButton::readyText),
        field("usedText", &SwitchButton::usedText), field("onColor", &SwitchButton::onColor),
        field("offColor", &SwitchButton::offColor), field("readyColor", &SwitchButton::readyColor),
        field("usedColor", &SwitchButton::usedColor), field("usedTint", &SwitchButton::usedTint)};

    enum class State { on, off, ready, used };
    // The state the button shows now.
    State shownState() const;

    void onFirstFrame() override;
    void OnMouseDownCustom() override;
    void frameTick() override;
    // The in-level hint points at this button: a finger on it, the button shown.
    void ShowFinger(Ref<Behaviour> hint);

private:
    void Back();
    void showFace();
    void switchWheels(bool on);
    void switchPropeller(bool on);
    bool hintWaiting() const;
    bool firedFlag() const;
    void showState();
    void showParts(bool on);
    bool fired = false; // a firework button was tapped
    std::shared_ptr<Sprite> active, inactive;
    Ref<Behaviour> saveHint;
    Ref<SceneObject> finger;
};

class InputManager final : public Behaviour {
public:
    static inline Ref<InputManager> me;
    std::vector<Ref<TapTarget>> switchItems, settingsItems, svItems;

    void onCreate() override;
    void frameTick() override;
    void AddItem(SwitchButton* item) { switchItems.emplace_back(item); }
    // Settings buttons and sound/vibration buttons register themselves here.
    void AddSettingsItem(TapTarget* item) { settingsItems.emplace_back(item); }
    void AddSoundVibroItem(TapTarget* item) { svItems.emplace_back(item); }
    void RemoveButton(SwitchButton* item);

    // Sends a press at a canvas point to the first registered button it hits; false when none.
    bool Dispatch(Vec2 canvas);
    // A press on nothing in a duel in play.
    void DuelTap();
    // Whether a canvas point hits a target's rectangle (strictly inside).
    static bool hits(const TapTarget& t, Vec2 canvas);
};

class LevelProgressBar final : public Behaviour {
public:
    void onFirstFrame() override { frameTick(); }
    void frameTick() override;
};

} // namespace game
