// Registers the duel's behaviours (and the glove's) by their content names.
#pragma once

namespace game {

void registerDuelTypes();

} // namespace game
