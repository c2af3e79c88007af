// The driver's side of the seams that vehicle building and the level controller call through
// (vehicle_seams.h, level_seams.h): the driver's parts, Activate, SetFixers, RemoveFixers,
// DestroyFixers, and rebuilding the driver after a restart. registerGadgetTypes() installs them;
// call again after a test cleared the seams.
#pragma once

namespace game {

void installDriverSeams();
// The restart: the current skin under the vehicle's pod at the saved places, with its saved pose.
void restoreDriver();

} // namespace game
