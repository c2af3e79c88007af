// Calls from the menus into behaviours another part of the game provides: the shop's random unlock.
// Empty until its owner fills it; an empty query answers "no".
#pragma once

#include <functional>

namespace game {

struct UiSeams {
    // ShopController.me.unlocking: the shop's random unlock is running.
    static inline std::function<bool()> shopUnlocking;

    static void clear() { shopUnlocking = nullptr; }
};

} // namespace game
