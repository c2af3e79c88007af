// SoundDes: on every one-shot sound object; removes the object once its clip has played.
#pragma once

#include "boot/game.h"

namespace game {

class SoundDes final : public Behaviour {
private:
    void onFirstFrame() override;
};

} // namespace game
