// Finish: the marker at the finish line. On creation it tells the level controller where the finish
// is and lays the finish tile on the road under it (on both side walls of a vertical level, and once
// more on the enemy's road in a horizontal duel).
#pragma once

#include "boot/game.h"

namespace game {

class Finish final : public Behaviour {
public:
    void onCreate() override;
};

} // namespace game
