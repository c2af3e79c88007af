// JumpPlatPlacer: stands where the duel's numbered jump platform goes; puts the level controller's
// jump platform there on its first frame, fitted to the road look.
#pragma once

#include "boot/game.h"

namespace game {

class JumpPlatPlacer final : public Behaviour {
public:
    int childID = -1; // the platform child that gets the duel tutorial trigger; −1: none

    static constexpr auto fields = std::tuple{field("childID", &JumpPlatPlacer::childID)};

    void onFirstFrame() override;
};

} // namespace game
