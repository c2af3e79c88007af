#include "economy/restart_button.h"

#include "boot/level_manager.h"
#include "economy/pending_ads.h"
#include "ui/button_impact.h"

namespace game {

void RestartButton::frameTick() {
    ButtonImpact* tap = object().getBehaviour<ButtonImpact>();
    if (!tap || !tap->tap_completed) return;
    tap->tap_completed = false;
    if (pvpRestart) {
        pending_ads::ShowRewarded("try_again");
    } else if (skipLevel) {
        pending_ads::ShowRewarded("skip_level");
    } else if (pvpNoThanks) {
        if (LevelManager::me) LevelManager::me->LoadLevel(false);
    } else if (standardRestart) {
        if (LevelManager::me) LevelManager::me->Restart();
    }
}

} // namespace game
