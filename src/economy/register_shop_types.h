// Registers the shop, spin wheel and ranking board behaviours by their content names.
#pragma once

namespace game {

void registerShopTypes();

} // namespace game
