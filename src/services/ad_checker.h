// AdChecker: on a button that offers a rewarded ad, shows whether one is ready by swapping the
// button's sprite.
#pragma once

#include "boot/game.h"
#include "platform/render/sprite.h"

#include <memory>

namespace game {

class AdChecker final : public Behaviour {
public:
    std::shared_ptr<Sprite> activatedSprite;   // a rewarded ad is ready
    std::shared_ptr<Sprite> deactivatedSprite; // none is
    bool available = true;                     // the state shown last

    static constexpr auto fields =
        std::tuple{field("activatedSprite", &AdChecker::activatedSprite),
                   field("deactivatedSprite", &AdChecker::deactivatedSprite), field("available", &AdChecker::available)};

    void onFirstFrame() override { Check(); }
    void frameTick() override { Check(); }

private:
    void Check();
    void showSprite(const std::shared_ptr<Sprite>& sprite);
};

} // namespace game
