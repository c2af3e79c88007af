// WinTextLink: the level win panel's texts, the level caption and the coins won; the level
// controller fills them when it shows the panel.
#pragma once

#include "boot/game.h"
#include "platform/render/text.h"

namespace game {

class WinTextLink final : public Behaviour {
public:
    Ref<Text> level;
    Ref<Text> coins;

    static constexpr auto fields = std::tuple{field("level", &WinTextLink::level), field("coins", &WinTextLink::coins)};
};

} // namespace game
