/*
 * Counts a coin once and starts its removal; the collected flag is needed because a coin with a
 * SIZE stays in the scene while it shrinks, where further vehicle parts can touch it.
 */
#include "world/coin.h"

#include "audio/sound_manager.h"
#include "audio/vibro_manager.h"
#include "level/camera_object.h"
#include "platform/physics/collider.h"
#include "ui/size.h"

namespace game {

void Coin::onTriggerEnter(Collider& other) {
    const std::string& tag = other.object().tag();
    // The "wheel" tag is not listed, so a wheel's touch collects nothing.
    const bool vehiclePart = tag == "body" || tag == "firework" || tag == "umbrella" || tag == "glove" ||
                             tag == "propeller" || tag == "glove_puncher";
    if (!vehiclePart || collected) return;
    if (CAMERA_OBJECT* scr = CAMERA_OBJECT::current()) scr->coins_collected += 1;
    VibroManager::Slight();
    SoundManager::Coin();
    collected = true;
    if (vfx) instantiate(*vfx, transform().position(), Quat{1, 0, 0, 0});
    // The picked coin shrinks away and goes.
    if (SIZE* size = object().getBehaviour<SIZE>()) size->disappear = true;
    else destroy(&object());
}

} // namespace game
