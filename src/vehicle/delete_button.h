// DeleteButton: empties the vehicle once its tap is completed, returning every placed piece to its case.
#pragma once

#include "boot/game.h"

namespace game {

class DeleteButton final : public Behaviour {
public:
    void frameTick() override;
};

} // namespace game
