#pragma once

namespace game {

// Registers the coin rewards' behaviours by name for the content.
void registerEconomyTypes();

} // namespace game
