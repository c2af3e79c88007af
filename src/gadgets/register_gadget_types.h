// Registers the gadget and driver behaviours by content name. Call once at start-up, after the
// physics and render types.
#pragma once

namespace game {

void registerGadgetTypes();

} // namespace game
