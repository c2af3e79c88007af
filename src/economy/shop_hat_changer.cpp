/*
 * Polls the profile each frame and shows exactly one of two hats.
 */
#include "economy/shop_hat_changer.h"

#include "platform/scene_object.h"

namespace game {

void ShopHatChanger::Check() {
    const bool vip = prefs().getInt("hat") == 1;
    if (hat) hat->setActive(!vip);
    if (vipHat) vipHat->setActive(vip);
}

} // namespace game
