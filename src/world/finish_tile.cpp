/*
 * Checks each frame whether a car is within one unit of the tile, along x on horizontal levels and
 * y on vertical ones. Player and enemy tiles run the same code, told apart by z, and share the
 * controller's playerFirst and enemyFirst flags, of which a tile sets its own only if the other is
 * unset.
 */
#include "world/finish_tile.h"

#include "audio/sound_manager.h"
#include "audio/vibro_manager.h"
#include "level/camera_object.h"
#include "vehicle/vehicle.h"
#include "duel/enemy.h"

#include <cmath>

namespace game {

void FinishTile::onFirstFrame() {
    scr = CAMERA_OBJECT::current();
}

void FinishTile::frameTick() {
    // "win" passes too, so a tile can still fire once the level is won.
    if (Vehicle::STATUS != "play" && Vehicle::STATUS != "win") return;
    if (!scr) return;
    const Vec3 tile = transform().position();
    bool reached = false;
    if (tile.z < 5) {
        // Player side.
        if (!Vehicle::me) return;
        const Vec3 car = Vehicle::me->transform().position();
        reached = scr->horizontal ? std::abs(tile.x - car.x) < 1 : std::abs(tile.y - car.y) < 1;
        if (!reached) return;
        if (!scr->enemyFirst) scr->playerFirst = true;
        VibroManager::Medium();
        SoundManager::FinishSplash();
        scr->Victory();
    } else {
        // Enemy side, horizontal levels only.
        if (!scr->horizontal) return;
        SceneObject* enemy = Enemy::me.get();
        if (!enemy) return;
        reached = std::abs(tile.x - enemy->transform().position().x) < 1;
        if (!reached) return;
        if (!scr->playerFirst) scr->enemyFirst = true;
    }
    // Each tile fires once.
    if (VFX) VFX->setActive(true);
    // This removes the behaviour alone; the tile and its effect stay on the road.
    destroy(this);
}

} // namespace game
