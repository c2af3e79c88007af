/*
 * Every frame copies the item's level and position to a label that is not the item's child, so the
 * label must destroy itself once the item is gone.
 */
#include "workshop/item_level_text.h"

#include "level/camera_object.h"
#include "platform/render/text.h"
#include "workshop/workshop_item.h"

namespace game {

void ItemLevelText::Follow() {
    SceneObject* item = myItem.get();
    if (!item || item->isPendingDestroy()) {
        destroy(&object());
        return;
    }
    if (auto* w = item->getBehaviour<WorkshopItem>(); w && myText) myText->text = std::to_string(w->myLevel);
    CAMERA_OBJECT* level = CAMERA_OBJECT::current();
    if (!level || !level->workshop_canvas) return;
    // World position becomes canvas coordinates, then shifts 25 right and 25 down.
    const Vec3 local = level->workshop_canvas->transform().inverseTransformPoint(item->transform().position());
    transform().setLocalPosition(local + Vec3(25, -25, 0));
}

} // namespace game
