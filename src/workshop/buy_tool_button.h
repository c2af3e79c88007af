// BuyToolButton: the workshop's two purchase buttons. The coin button (`unlock`) turns 50 coins into a
// random level-1 item and greys out while it cannot; the other one offers coins for a rewarded ad.
#pragma once

#include "boot/game.h"
#include "platform/render/sprite.h"

#include <memory>

namespace game {

class BuyToolButton final : public Behaviour {
public:
    static constexpr int price = 50;

    bool unlock = false;
    std::shared_ptr<Sprite> touchable;
    std::shared_ptr<Sprite> not_touchable;
    bool active = true;

    static constexpr auto fields = std::tuple{
        field("unlock", &BuyToolButton::unlock), field("touchable", &BuyToolButton::touchable),
        field("not_touchable", &BuyToolButton::not_touchable), field("active", &BuyToolButton::active)};

    void onFirstFrame() override;
    void frameTick() override;

private:
    void CheckButton();
    void show(const std::shared_ptr<Sprite>& look);
};

} // namespace game
