#include "economy/get_skin_button.h"

#include "platform/scene_object.h"
#include "services/ad_shower.h"
#include "ui/button_impact.h"

#include <vector>

namespace game {

void GetSkinButton::onFirstFrame() {
    std::vector<int> free;
    for (int id = 1; id <= 8; ++id)
        if (prefs().getInt("skin_item_" + std::to_string(id)) == 0) free.push_back(id);
    // The post-win flow shows the panel only while a skin is free; with none, nothing is offered.
    if (free.empty()) return;
    SKIN_ID = free[static_cast<size_t>(random().range(0, static_cast<int>(free.size())))];
    const size_t preview = static_cast<size_t>(SKIN_ID - 1);
    if (preview < skins.size() && skins[preview]) skins[preview]->setActive(true);
    prefs().setInt("skin_item_" + std::to_string(SKIN_ID), 2);
}

void GetSkinButton::frameTick() {
    auto* tap = object().getBehaviour<ButtonImpact>();
    if (!tap || !tap->tap_completed) return;
    tap->tap_completed = false;
    AdShower::ShowRewarded("unlock_skin");
}

} // namespace game
