// Registers the vehicle-building behaviours by content name and connects the sound cues to the
// vehicle. Call once at start-up, with the other registrations.
#pragma once

namespace game {

void registerVehicleTypes();

} // namespace game
