// CurrencyController: the coin counter's text, always the balance in the profile.
#pragma once

#include "boot/game.h"
#include "platform/render/text.h"

namespace game {

class CurrencyController final : public Behaviour {
public:
    Ref<Text> coins;

    static constexpr auto fields = std::tuple{field("coins", &CurrencyController::coins)};

    void onFirstFrame() override { frameTick(); }
    void frameTick() override {
        if (coins) coins->text = std::to_string(prefs().getInt("money"));
    }
};

} // namespace game
