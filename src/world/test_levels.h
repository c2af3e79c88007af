// The in-game test tools: TestLevelButton jumps between levels, hides or shows the screen's buttons
// and switches the world look; TestLevels unlocks the test mode after a count of presses and shows the
// test buttons in every level once the profile has "WorldSkin".
#pragma once

#include "boot/game.h"

#include <vector>

namespace game {

class TestLevelButton final : public Behaviour {
public:
    enum class Type : int {
        hideUI = 0,
        showUI = 1,
        levelPlus = 2,
        LevelMinus = 3,
        nextSkin = 4,
        prevSkin = 5
    };
    Ref<SceneObject> showBTN;
    std::vector<Ref<SceneObject>> whatToHide;
    Type type = Type::hideUI;
    static constexpr auto fields =
        std::tuple{field("showBTN", &TestLevelButton::showBTN),
                   field("whatToHide", &TestLevelButton::whatToHide), field("type", &TestLevelButton::type)};
    void onPress() override;
};

class TestLevels final : public Behaviour {
public:
    int count = 0;
    Ref<SceneObject> settingsBack; // carries an image; presses count only while it is shown
    static constexpr auto fields =
        std::tuple{field("count", &TestLevels::count), field("settingsBack", &TestLevels::settingsBack)};
    void onFirstFrame() override;
    void onPress() override;

private:
    void TestMode();
};

} // namespace game
