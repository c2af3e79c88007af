#include "world/jump_plat_placer.h"

#include "level/camera_object.h"
#include "world/world_generation.h"
#include "duel/pvp_tutor_trigger.h"

namespace game {

void JumpPlatPlacer::onFirstFrame() {
    CAMERA_OBJECT* scr = CAMERA_OBJECT::current();
    if (!scr || !scr->jumpPlat) return;
    // The colour look's road is thicker: the platform sits higher and flatter on it.
    const bool classic = WorldGeneration::classic;
    const Vec3 at = transform().position() + (classic ? Vec3(0, 0, 0) : Vec3(0, 0.35f, 0));
    SceneObject* plat = instantiate(*scr->jumpPlat, at, transform().rotation());
    plat->transform().setLocalScale(classic ? Vec3(1, 1, 1) : Vec3(1, 0.7f, 1));
    if (childID >= 0 && static_cast<size_t>(childID) < plat->transform().childCount())
        plat->transform().child(static_cast<size_t>(childID)).object().addBehaviour<PvpTutorTrigger>();
}

} // namespace game
