#include "duel/duel_button.h"

#include "boot/level_manager.h"
#include "duel/duel_seams.h"
#include "level/camera_object.h"
#include "level/level_seams.h"
#include "ui/button_impact.h"

namespace game {

namespace {
bool callOffer() {
    return DuelSeams::callOffer && DuelSeams::callOffer();
}
} // namespace

void DuelButton::onFirstFrame() {
    // The mark that accepting shows an ad.
    if (accept && callOffer() && transform().childCount() > 0) transform().child(0).object().setActive(true);
}

void DuelButton::frameTick() {
    auto* impact = object().getBehaviour<ButtonImpact>();
    if (!impact || !impact->tap_completed) return;
    impact->tap_completed = false;
    if (accept) {
        if (callOffer()) {
            if (DuelSeams::ShowRewarded) DuelSeams::ShowRewarded("start_pvp");
        } else if (LevelManager::me) {
            LevelManager::me->LoadPVP();
        }
    } else if (not_accept) {
        if (!callOffer()) {
            if (LevelManager::me) LevelManager::me->LoadLevel(false);
            return;
        }
        if (DuelSeams::clearCallOffer) DuelSeams::clearCallOffer();
        CAMERA_OBJECT* level = CAMERA_OBJECT::current();
        if (level) level->ShowDrawCanvas();
        if (LevelSeams::EnterDraw) LevelSeams::EnterDraw();
        if (level && level->PVP_UI_canvas) level->PVP_UI_canvas->setActive(false);
    }
}

} // namespace game
