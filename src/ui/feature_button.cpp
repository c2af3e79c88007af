/*
 * Decides by progress whether a menu button stays, then switches the canvases of the current
 * CAMERA_OBJECT when it is tapped. Available is asked once, in onCreate. From then on frameTick
 * polls the ButtonImpact on the same object, takes its tap and runs the case for `type`. The menu
 * cases hide the draw canvas before showing their own; the exit cases bring it back, call
 * AdShower::EnterDraw and hide the menu.
 */
#include "ui/feature_button.h"

#include "services/ad_shower.h"

#include "boot/level_manager.h"
#include "economy/shop_controller.h"
#include "level/camera_object.h"
#include "level/follow_script.h"
#include "level/level_seams.h"
#include "services/ad_shower.h"
#include "services/ga_event_spammer.h"
#include "ui/button_impact.h"
#include "vehicle/draw_tile.h"

namespace game {

namespace {
void show(const Ref<SceneObject>& panel, bool on) {
    if (panel) panel->setActive(on);
}
// Goes through GA_EventSpammer when there is one, otherwise straight to the analytics service.
void sendDesign(const std::string& name) {
    if (GA_EventSpammer::me) GA_EventSpammer::me->Send(name);
    else services().analytics().addDesignEvent(name);
}
void enterDraw() {
    AdShower::EnterDraw();
}
} // namespace

// Outside a duel, level 10 still has no race button and level 11 has one; the workshop starts at 5
// and the spin at 8. Types not listed, such as the two exits, are available at every level.
bool FeatureButton::Available(Type type, int level, bool pvp) {
    switch (type) {
    case Type::race: return !pvp && level > 10;
    case Type::workshop: return level >= 5;
    case Type::spin: return level >= 8;
    case Type::shop:
    case Type::preview: return level != 1;
    default: return true;
    }
}

void FeatureButton::onCreate() {
    if (!Available(type, prefs().getInt("level"), LevelManager::PVP)) destroy(&object());
}

void FeatureButton::frameTick() {
    ButtonImpact* tap = object().getBehaviour<ButtonImpact>();
    if (!tap || !tap->tap_completed) return;
    // Cleared before the checks below, so a tap that cannot be served is dropped instead of being
    // tried again on the next frame.
    tap->tap_completed = false;
    CAMERA_OBJECT* scr = CAMERA_OBJECT::current();
    if (!scr) return;
    // A menu whose panel the scene lacks stays shut rather than leave the player on an empty screen.
    const bool opens = type == Type::shop || type == Type::race || type == Type::workshop || type == Type::spin;
    // spinCanvas is also what the types that open nothing end up with; `opens` keeps the null
    // check from blocking them.
    const Ref<SceneObject>& panel = type == Type::shop       ? scr->shop_canvas
                                    : type == Type::race     ? scr->PVP_UI_canvas
                                    : type == Type::workshop ? scr->workshop_canvas
                                                             : scr->spinCanvas;
    if (opens && !panel) return;
    switch (type) {
    case Type::shop:
        scr->HideDrawCanvas();
        show(scr->shop_canvas, true);
        sendDesign("openShop");
        break;
    case Type::race:
        callOffer = true;
        scr->HideDrawCanvas();
        show(scr->PVP_UI_canvas, true);
        break;
    case Type::preview:
        if (FollowScript* rig = scr->object().getBehaviour<FollowScript>()) rig->Preview(true);
        break;
    case Type::noAds:
        break;
    case Type::exit:
        // The shop stays open while its random unlock runs.
        if (ShopController::me && ShopController::me->unlocking) break;
        scr->ShowDrawCanvas();
        enterDraw();
        show(scr->shop_canvas, false);
        // A colour bought in the shop shows on the body already drawn.
        for (SceneObject* body : engine().findAllWithTag("body"))
            if (DrawTile* tile = body->getBehaviour<DrawTile>()) tile->Paint();
        break;
    case Type::workshop:
        prefs().setInt("workshopEverOpen", 1);
        scr->HideDrawCanvas();
        show(scr->workshop_canvas, true);
        show(scr->ws_numbers_canvas, true);
        sendDesign("openWorkshop");
        break;
    case Type::exitWorkshop:
        scr->ShowDrawCanvas();
        enterDraw();
        show(scr->workshop_canvas, false);
        show(scr->ws_numbers_canvas, false);
        break;
    case Type::spin:
        prefs().setInt("spinEverOpen", 1);
        scr->HideDrawCanvas();
        show(scr->spinCanvas, true);
        break;
    }
}

} // namespace game
