#include "economy/leaderboard_next_button.h"

#include "boot/level_manager.h"
#include "ui/button_impact.h"

namespace game {

void LeaderboardNextButton::frameTick() {
    auto* tap = object().getBehaviour<ButtonImpact>();
    if (!tap || !tap->tap_completed) return;
    tap->tap_completed = false;
    // A second tap while the next level is on its way would load it twice.
    if (m_leaving) return;
    m_leaving = true;
    startRoutine(DoAction());
}

Routine LeaderboardNextButton::DoAction() {
    co_await seconds(0.5);
    if (LevelManager::me) LevelManager::me->LoadLevel(false);
}

} // namespace game
