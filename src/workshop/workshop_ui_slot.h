// WorkshopUiSlot: the equip slot of one gadget kind. Shows the equipped level as an icon, a number, a
// level bar and a stat line, and takes the items dropped on it (WorkshopItem decides the rules).
#pragma once

#include "boot/game.h"
#include "platform/render/sprite.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/render/sprite_renderer.h"
#include "platform/render/text.h"

namespace game {

class WorkshopUiSlot final : public Behaviour {
public:
    int ID = 1; // 1 wheel, 2 firework, 3 glove, 4 umbrella, 5 propeller
    Ref<Text> levelText;
    Ref<Text> descText;
    Ref<SpriteRenderer> progressBar;
    std::vector<Ref<SceneObject>> activateObjects; // hidden until the kind is unlocked
    std::shared_ptr<Sprite> unlockedSprite;
    Ref<SceneObject> previous; // the icon on show

    static constexpr auto fields = std::tuple{
        field("ID", &WorkshopUiSlot::ID), field("levelText", &WorkshopUiSlot::levelText),
        field("descText", &WorkshopUiSlot::descText), field("progressBar", &WorkshopUiSlot::progressBar),
        field("activateObjects", &WorkshopUiSlot::activateObjects),
        field("unlockedSprite", &WorkshopUiSlot::unlockedSprite)};

    void onFirstFrame() override { Refresh(); }
    // An item was just equipped here: the effect, then the new look.
    void Equip();

    // The stat line shown for a kind (ID 1 ... 5) at an equipped level.
    static std::string statLine(int id, int level);

private:
    void Refresh();
    void CreateIcon(SceneObject& prefab);
};

} // namespace game
