/*
 * Switches the shop between its two tabs. A tap restyles both buttons, swaps the slots and
 * previews, then points ShopController::me at the controller now visible. The shop's buttons and
 * slots work through that pointer.
 */
#include "economy/shop_tab.h"

#include "economy/shop_controller.h"
#include "economy/ui_look.h"
#include "platform/scene_object.h"
#include "ui/button_impact.h"

namespace game {

namespace {
void labelColour(SceneObject* tab, Color colour) {
    if (SceneObject* label = childAt(tab, 0))
        if (auto* text = label->getBehaviour<Text>()) text->color = colour;
}
} // namespace

void ShopTab::frameTick() {
    auto* tap = object().getBehaviour<ButtonImpact>();
    if (!tap || !tap->tap_completed) return;
    tap->tap_completed = false;
    // Switching during an unlock would move ShopController::me away from the controller still
    // running its highlight, so the tap is dropped.
    if (ShopController::me && ShopController::me->unlocking) return;

    transform().setLocalScale(Vec3(95));
    setLook(&object(), selected);
    labelColour(&object(), Color{1, 1, 0, 1});
    if (mySlots) mySlots->setActive(true);
    if (myPreview) myPreview->setActive(true);

    if (anotherTab) {
        anotherTab->transform().setLocalScale(Vec3(85));
        setLook(anotherTab.get(), unselected);
        labelColour(anotherTab.get(), Color{1, 1, 1, 1});
    }
    if (otherSlots) otherSlots->setActive(false);
    if (otherPreview) otherPreview->setActive(false);

    // Done last, so the tab just shown is the one that receives purchases.
    if (mySlots)
        if (auto* controller = mySlots->getBehaviour<ShopController>()) ShopController::me = controller;
}

} // namespace game
