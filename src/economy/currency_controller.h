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
        if (!coins) return;
        coins->text = m_balance.get(prefs(), [] { return std::to_string(prefs().getInt("money")); });
    }

private:
    ProfileValue<std::string> m_balance; // the balance as shown
};

} // namespace game
