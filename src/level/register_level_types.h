#pragma once

namespace game {
// Registers the level flow's behaviours under their content names.
void registerLevelTypes();
} // namespace game
