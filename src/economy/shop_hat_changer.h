// ShopHatChanger: the driver preview wears the VIP hat when the profile's "hat" is 1.
#pragma once

#include "boot/game.h"

namespace game {

class ShopHatChanger final : public Behaviour {
public:
    Ref<SceneObject> hat, vipHat; // `hat` may be absent

    static constexpr auto fields =
        std::tuple{field("hat", &ShopHatChanger::hat), field("vipHat", &ShopHatChanger::vipHat)};

    void onFirstFrame() override { Check(); }
    void frameTick() override { Check(); }
    void Check();
};

} // namespace game
