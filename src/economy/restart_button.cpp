/*
 * Turns a finished tap into one of four actions chosen by the content's flags. The tap is consumed
 * first, so it acts once.
 */
#include "economy/restart_button.h"

#include "boot/level_manager.h"
#include "services/ad_shower.h"
#include "ui/button_impact.h"

namespace game {

void RestartButton::frameTick() {
    ButtonImpact* tap = object().getBehaviour<ButtonImpact>();
    if (!tap || !tap->tap_completed) return;
    tap->tap_completed = false;
    // The flags are tested in order and the first one set wins; with none set the tap is just
    // swallowed.
    if (pvpRestart) {
        AdShower::ShowRewarded("try_again");
    } else if (skipLevel) {
        AdShower::ShowRewarded("skip_level");
    } else if (pvpNoThanks) {
        if (LevelManager::me) LevelManager::me->LoadLevel(false);
    } else if (standardRestart) {
        if (LevelManager::me) LevelManager::me->Restart();
    }
}

} // namespace game
