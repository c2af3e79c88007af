// DuelButton: the accept and decline buttons of the duel offer panel. Accepting from the drawing
// screen's offer costs a rewarded ad; after a win it loads the duel directly.
#pragma once

#include "boot/game.h"

namespace game {

class DuelButton final : public Behaviour {
public:
    bool accept = false;
    bool not_accept = false;

    static constexpr auto fields =
        std::tuple{field("accept", &DuelButton::accept), field("not_accept", &DuelButton::not_accept)};

    void onFirstFrame() override;
    void frameTick() override;
};

} // namespace game
