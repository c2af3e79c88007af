/*
 * Redraws an equip slot from the level saved for its kind. Refresh does this on the first frame
 * and again from Equip, so the new level must be in prefs before Equip is called. ID counts from
 * 1, while tool keys and WorkshopItem::Type count from 0, hence the ID - 1 where they meet.
 */
#include "workshop/workshop_ui_slot.h"

#include "platform/render/image.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text.h"
#include "workshop/workshop_controller.h"
#include "workshop/workshop_item.h"

namespace game {

// Each stat grows by a fixed step per level: ID 1 at level 3 gives 6 * 3 + 12, "SPEED: 30". An ID
// outside 1 to 5 gives an empty line.
std::string WorkshopUiSlot::statLine(int id, int level) {
    switch (id) {
    case 1: return "SPEED: " + std::to_string(6 * level + 12);
    case 2: return "BOOST: " + std::to_string(8 * level + 16);
    case 3: return "POWER: " + std::to_string(2 * level + 4);
    case 4: return "GLIDE: " + std::to_string(4 * level + 8);
    case 5: return "POWER: " + std::to_string(5 * level + 20);
    default: return "";
    }
}

void WorkshopUiSlot::Refresh() {
    const int L = prefs().getInt(WorkshopController::toolKey(ID - 1));
    if (L <= 0) return; // the kind keeps its locked look until it is unlocked
    for (const Ref<SceneObject>& o : activateObjects)
        if (o) o->setActive(true);
    if (levelText) levelText->text = std::to_string(L);
    // Half a unit of width per level, so level 5 is 2.5 wide.
    if (progressBar) progressBar->size = Vec2(static_cast<float>(L) * 0.5f, 0.3f);
    if (unlockedSprite) {
        if (auto* look = object().getBehaviour<SpriteRenderer>()) look->sprite = unlockedSprite;
        if (auto* look = object().getBehaviour<Image>()) look->sprite = unlockedSprite;
    }
    // The old icon goes first, or icons would pile up. The reference is cleared because no new
    // icon follows when the board or a template is lacking.
    if (previous) destroy(previous.get());
    previous = nullptr;
    if (WorkshopController* board = WorkshopController::me.get())
        if (ID >= 1 && ID <= WorkshopItem::kinds)
            if (SceneObject* prefab = board->templateOf(static_cast<WorkshopItem::Type>(ID - 1), L)) CreateIcon(*prefab);
    if (descText) descText->text = statLine(ID, L);
}

void WorkshopUiSlot::CreateIcon(SceneObject& prefab) {
    SceneObject* icon = instantiate(prefab, &transform());
    previous = icon;
    if (auto* item = icon->getBehaviour<WorkshopItem>()) {
        // The pose is read from the item, so this must come before the item is destroyed.
        icon->transform().setLocalPosition(item->myDefaultPos);
        icon->transform().setLocalEulerAngles(item->myDefaultRot);
        // The icon can be neither dragged nor pulled back to the board.
        destroy(item);
    }
    icon->transform().setLocalScale(Vec3(4));
}

void WorkshopUiSlot::Equip() {
    if (WorkshopController* board = WorkshopController::me.get())
        if (board->vfxPrefab) instantiate(*board->vfxPrefab, &transform());
    Refresh();
}

} // namespace game
