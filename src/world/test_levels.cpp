/*
 * Test controls that act through the stored profile: a button changes "level" or "WorldSkin" and
 * then asks the level manager, if there is one, to load again. The presence of the "WorldSkin"
 * key, whatever its value, is what turns the test mode on at the first frame.
 */
#include "world/test_levels.h"

#include "boot/level_manager.h"
#include "level/camera_object.h"
#include "platform/render/image.h"
#include "world/world_generation.h"

namespace game {

void TestLevelButton::onPress() {
    switch (type) {
    case Type::hideUI:
    case Type::showUI: {
        const bool show = type == Type::showUI;
        for (const Ref<SceneObject>& o : whatToHide)
            if (o) o->setActive(show);
        if (showBTN) showBTN->setActive(!show);
        return;
    }
    case Type::levelPlus:
    case Type::LevelMinus:
        prefs().setInt("level", prefs().getInt("level") + (type == Type::levelPlus ? 1 : -1));
        if (LevelManager::me) LevelManager::me->LoadLevel(false);
        return;
    case Type::nextSkin:
    case Type::prevSkin: {
        // Six looks: 0 the classic one, 1 to 5 the colour skins.
        int skin = prefs().getInt("WorldSkin") + (type == Type::nextSkin ? 1 : -1);
        // The looks form a ring: 5 plus 1 gives 0, and 0 minus 1 gives 5.
        if (skin > 5) skin = 0;
        if (skin < 0) skin = 5;
        prefs().setInt("WorldSkin", skin);
        WorldGeneration::classic = skin == 0;
        if (LevelManager::me) LevelManager::me->LoadLevel(false);
        return;
    }
    }
}

void TestLevels::onFirstFrame() {
    if (prefs().hasKey("WorldSkin")) TestMode();
}

void TestLevels::onPress() {
    const Image* image = settingsBack ? settingsBack->getBehaviour<Image>() : nullptr;
    if (!image || !image->enabled()) return;
    count += 1;
    // Matches on one exact value: a count authored as -6 unlocks at the fifth press, while one
    // starting at 0 counts away from it.
    if (count == -1) {
        prefs().setInt("WorldSkin", 0);
        TestMode();
    }
}

void TestLevels::TestMode() {
    if (transform().childCount() > 0) transform().child(0).object().setActive(true);
    if (CAMERA_OBJECT* level = CAMERA_OBJECT::current()) level->CREATIVE_MODE = true;
}

} // namespace game
