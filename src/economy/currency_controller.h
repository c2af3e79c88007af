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
        // The balance is read again only once the profile may have changed.
        if (const uint64_t revision = prefs().revision(); revision != m_readAt) {
            m_text = std::to_string(prefs().getInt("money"));
            m_readAt = revision;
        }
        coins->text = m_text;
    }

private:
    std::string m_text;
    uint64_t m_readAt = 0; // PrefsStore::revision() when the balance was read; 0: not yet
};

} // namespace game
