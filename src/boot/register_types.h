#pragma once

namespace game {
// Registers the start-up behaviours under their content names.
void registerBootTypes();
} // namespace game
