/*
 * Polls the ButtonImpact on the same object and resets its flag before clearing, so one tap clears
 * once.
 */
#include "vehicle/delete_button.h"

#include "ui/button_impact.h"
#include "vehicle/vehicle.h"

namespace game {

void DeleteButton::frameTick() {
    auto* tap = object().getBehaviour<ButtonImpact>();
    if (!tap || !tap->tap_completed) return;
    tap->tap_completed = false;
    if (Vehicle* vehicle = Vehicle::current()) vehicle->Clear();
}

} // namespace game
