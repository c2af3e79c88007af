// Registers the gadget and driver behaviours by content name and fills the seams through which the
// vehicle and the level controller reach the driver. Call once at start-up, after the physics and
// render types.
#pragma once

namespace game {

void registerGadgetTypes();

} // namespace game
