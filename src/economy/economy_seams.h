// Calls from the coin rewards into behaviours another part of the game provides. None is left.
#pragma once

#include <functional>

namespace game {

struct EconomySeams {
    static void clear() {
    }
};

} // namespace game
