// ShopButton: the shop's buy button (a random unlock for 100 coins) and its coins-for-an-ad button.
#pragma once

#include "boot/game.h"
#include "platform/render/sprite.h"

#include <memory>

namespace game {

class ShopButton final : public Behaviour {
public:
    bool unlock = false; // the buy button
    std::shared_ptr<Sprite> touchable, not_touchable;
    bool active = true; // the buy button is enabled

    static constexpr auto fields = std::tuple{
        field("unlock", &ShopButton::unlock), field("touchable", &ShopButton::touchable),
        field("not_touchable", &ShopButton::not_touchable), field("active", &ShopButton::active)};

    void frameTick() override;
    // Enables the buy button while an item is locked and the balance covers the price.
    void CheckButton();
};

} // namespace game
