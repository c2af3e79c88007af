// FinishTile: the tile laid on the road at the finish. Wins the level when the player's vehicle comes
// within one unit of it; in a duel it records which car came first. Fires once, then removes itself.
#pragma once

#include "boot/game.h"
#include "level/camera_object.h"

namespace game {

class FinishTile final : public Behaviour {
public:
    Ref<SceneObject> VFX;   // effect switched on when the finish is reached
    Ref<CAMERA_OBJECT> scr; // the level controller, looked up on the first frame

    static constexpr auto fields = std::tuple{field("VFX", &FinishTile::VFX), field("scr", &FinishTile::scr)};

    void onFirstFrame() override;
    void frameTick() override;
};

} // namespace game
