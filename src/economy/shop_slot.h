// ShopSlot: one item of a shop tab. A tap selects an owned item or asks for the rewarded ad that
// unlocks an offered skin; a locked item does nothing.
#pragma once

#include "boot/game.h"

#include <string>

namespace game {

class ShopSlot final : public Behaviour {
public:
    static inline int UNLOCK_ID = 0; // the skin waiting for the "unlock_skin_shop" reward

    int id = 0;
    std::string myKey = "shop_item_current";
    std::string mySlotKey = "shop_item_";

    static constexpr auto fields = std::tuple{
        field("id", &ShopSlot::id), field("myKey", &ShopSlot::myKey), field("mySlotKey", &ShopSlot::mySlotKey)};

    void frameTick() override;
};

} // namespace game
