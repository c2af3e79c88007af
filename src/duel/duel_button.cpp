/*
 * Polls the tap flag of the button impact on the same object every frame and acts once per tap.
 * FeatureButton::callOffer tells the two uses of the panel apart: when set, the answer concerns an
 * offer over the drawing screen; when clear, it leads straight to a scene load.
 */
#include "duel/duel_button.h"

#include "boot/level_manager.h"
#include "level/camera_object.h"
#include "services/ad_shower.h"
#include "ui/button_impact.h"
#include "ui/feature_button.h"

namespace game {

void DuelButton::onFirstFrame() {
    // The mark that accepting shows an ad.
    if (accept && FeatureButton::callOffer && transform().childCount() > 0) transform().child(0).object().setActive(true);
}

void DuelButton::frameTick() {
    auto* impact = object().getBehaviour<ButtonImpact>();
    if (!impact || !impact->tap_completed) return;
    // Cleared before acting, so one tap is not handled again on the next frame.
    impact->tap_completed = false;
    if (accept) {
        if (FeatureButton::callOffer) {
            AdShower::ShowRewarded("start_pvp");
        } else if (LevelManager::me) {
            LevelManager::me->LoadPVP();
        }
    } else if (not_accept) {
        if (!FeatureButton::callOffer) {
            if (LevelManager::me) LevelManager::me->LoadLevel(false);
            return;
        }
        FeatureButton::callOffer = false;
        CAMERA_OBJECT* level = CAMERA_OBJECT::current();
        if (level) level->ShowDrawCanvas();
        AdShower::EnterDraw();
        if (level && level->PVP_UI_canvas) level->PVP_UI_canvas->setActive(false);
    }
}

} // namespace game
