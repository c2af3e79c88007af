/*
 * Tints the two sets of stripes on every frame from the colour lists of the current level, so a
 * changed selection shows without any notification.
 */
#include "economy/shop_body_preview.h"

#include "economy/shop_controller.h"
#include "economy/ui_look.h"
#include "level/camera_object.h"
#include "platform/render/material.h"

namespace game {

void ShopBodyPreview::frameTick() {
    const CAMERA_OBJECT* level = CAMERA_OBJECT::current();
    if (!level) return;
    const int idx = ShopController::ShownSelection("shop_item_current");
    // An index outside a list gives null, and that set of stripes then keeps its last tint.
    auto shade = [idx](const std::vector<std::shared_ptr<Material>>& list) -> const Material* {
        return idx >= 0 && idx < static_cast<int>(list.size()) ? list[static_cast<size_t>(idx)].get() : nullptr;
    };
    if (const Material* a = shade(level->color_A))
        for (const auto& s : stripesA) setTint(s.get(), a->color);
    if (const Material* b = shade(level->color_B))
        for (const auto& s : stripesB) setTint(s.get(), b->color);
}

} // namespace game
