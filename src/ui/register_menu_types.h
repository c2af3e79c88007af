#pragma once

namespace game {

// Registers the menus' and the interface effects' behaviours by name for the content.
void registerMenuTypes();

} // namespace game
