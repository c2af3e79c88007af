// FeatureButton: a menu button of the draw screen (shop, workshop, spin wheel, duel, preview) or the
// exit button of an opened menu. A button whose feature is not reached yet removes itself.
#pragma once

#include "boot/game.h"

namespace game {

class FeatureButton final : public Behaviour {
public:
    enum class Type : int { shop = 0, race = 1, preview = 2, noAds = 3, exit = 4, workshop = 5, exitWorkshop = 6, spin = 7 };

    Type type = Type::shop;
    // The duel offer was opened by the race button, not by the post-win flow.
    static inline bool callOffer = false;

    static constexpr auto fields = std::tuple{field("type", &FeatureButton::type)};

    // Whether a button of `type` exists at progress `level` (in a duel when `pvp`).
    static bool Available(Type type, int level, bool pvp);

    void onCreate() override;
    void frameTick() override;
};

} // namespace game
