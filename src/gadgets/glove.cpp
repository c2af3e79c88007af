/*
 * Runs the glove's punch and, in a started duel, reads what lies under it. For the player a static
 * direction switch starts the punch; for the enemy the tile test does. A punch is a set of
 * routines started together, each waiting for its own moment, with the last one ending it. The
 * results of the downward ray go into the fields of the side's PvpCar, which the enemy's aim test
 * reads as well.
 */
#include "gadgets/glove.h"

#include "audio/sound_manager.h"
#include "duel/enemy.h"
#include "duel/pvp_car.h"
#include "platform/physics/physics.h"
#include "vehicle/vehicle.h"

namespace game {

PvpCar* Glove::car() const {
    if (playerSide()) return Vehicle::me ? Vehicle::me->getBehaviour<PvpCar>() : nullptr;
    return Enemy::me ? Enemy::me->getBehaviour<PvpCar>() : nullptr;
}

bool Glove::switchOn() const {
    if (direction == "left") return Vehicle::gloves_enabled_left;
    if (direction == "down") return Vehicle::gloves_enabled_down;
    if (direction == "right") return Vehicle::gloves_enabled_right;
    return false;
}

void Glove::frameTick() {
    // `triggered` covers the frame between the request and the punch, while the switch is still
    // set; without it the next tick could start a second punch.
    if (playerSide() && !activated && !triggered && switchOn()) {
        triggered = true;
        startRoutine(Punch());
    }
    PvpCar* pvp = car();
    if (!pvp) return;
    const Vec3 at = transform().position();
    pvp->glovePosLive = at.x;
    // In a level, or a duel before "go", the glove only punches.
    if (!pvp->initSuccess) return;
    // A value below -999 stands for not yet recorded, so this keeps the glove's x from the first
    // tick after the duel has started.
    if (pvp->glovePosX < -999) pvp->glovePosX = at.x;

    // The ray starts 2 units lower in z than the glove and takes whatever it hits first below.
    const auto hit = Physics::raycast(Vec3(at.x, at.y, at.z - 2), Vec3(0, -1, 0), Physics::kInfinity,
                                      Physics::defaultRaycastLayers());
    JumpPlatTile* tile = hit && hit->tag == "jumpPlat" && hit->object ? hit->object->getBehaviour<JumpPlatTile>() : nullptr;
    if (tile) {
        pvp->gloveHaveGround = true;
        tile->HighLight();
        if (playerSide()) {
            // The bonus falls off with the distance from the tile's centre, in tile widths.
            const Transform& t = tile->transform();
            const float width = t.localScale().x != 0 ? t.localScale().x : 1;
            const float f = (hit->point.x - t.position().x) / width;
            const float centerX = tile->center ? tile->center->transform().position().x : t.position().x;
            // `f` is negative left of the tile's position and positive right of it, so both
            // branches subtract the distance when the centre is at that position. On tile 4 with
            // width 2, a hit 0.5 to either side gives 3.75.
            pvp->currentBonus = hit->point.x < centerX ? static_cast<float>(tile->myID) + f : static_cast<float>(tile->myID) - f;
        }
        if (previous && previous.get() != tile) previous->Deactivate();
        previous = tile;
        if (!playerSide()) EnemyCheckForPunch(*tile);
    } else {
        // Only the player's bonus is cleared off the tiles; the enemy's value is its aim and must
        // survive until a matching tile comes.
        pvp->currentBonus = playerSide() ? 0.0f : pvp->currentBonus;
        if (previous) {
            previous->Deactivate();
            previous = nullptr;
        }
        pvp->gloveHaveGround = hit && hit->tag == "ground";
    }
}

void Glove::EnemyCheckForPunch(JumpPlatTile& tile) {
    if (!enemyPunchAvailable) return;
    PvpCar* pvp = car();
    if (!pvp) return;
    const float aim = pvp->currentBonus;
    const float centerX = tile.center ? tile.center->transform().position().x : tile.transform().position().x;
    // Punch only once the tile's centre has come under the glove.
    if (!(tile.transform().position().x > centerX - 0.01f)) return;
    const int id = tile.myID;
    // Tile 3 accepts an aim strictly between 2.5 and 3.5, while tile 5 has no upper limit. An aim
    // of exactly 2.5 matches neither 2 nor 3, and ids outside 1 to 5 give no punch.
    const bool inBand = id == 5 ? aim > 4.5f : (aim > id - 0.5f && aim < id + 0.5f);
    if (id >= 1 && id <= 5 && inBand) StartPunch();
}

void Glove::StartPunch() {
    enemyPunchAvailable = false;
    startRoutine(Punch());
    invoke("ResetPunch", 1.0, &Glove::ResetPunch);
}

void Glove::ResetPunch() {
    enemyPunchAvailable = true;
}

Routine Glove::Punch() {
    co_await nextFrame();
    if (playerSide()) {
        SoundManager::Swoosh();
        // Every glove that saw its switch last frame has asked for its punch already.
        Vehicle::gloves_enabled_left = Vehicle::gloves_enabled_down = Vehicle::gloves_enabled_right = false;
    }
    triggered = false;
    activated = true;
    if (gloveCollider) gloveCollider->setEnabled(true);
    // At least one step, so the routines never divide by zero.
    const int n = std::max(steps_amount, 1);
    for (int i = 1; i <= n; ++i) startRoutine(GoForward(i));
    for (int i = 1; i <= n; ++i) startRoutine(GoBackward(i));
    startRoutine(Fin());
}

Routine Glove::GoForward(int i) {
    const int n = std::max(steps_amount, 1);
    co_await seconds(i * step_time);
    const float k = static_cast<float>(i) / static_cast<float>(n);
    if (springObject) springObject->transform().setLocalScale(Vec3(0.01f, 0.04f * step_lenght * k, 0.01f));
    if (handObject) handObject->transform().setLocalPosition(Vec3(step_lenght * k - 0.075f, 0, 0));
}

// Counts from the same start as the forward steps, hence the n added to i. By default the first
// step back comes at 0.21 seconds and the last at 0.3, leaving the spring at scale 0 and the fist
// at -0.075.
Routine Glove::GoBackward(int i) {
    const int n = std::max(steps_amount, 1);
    co_await seconds(delay + (n + i) * step_time);
    const float k = static_cast<float>(i) / static_cast<float>(n);
    if (springObject)
        springObject->transform().setLocalScale(Vec3(0.01f, 0.04f * step_lenght - 0.04f * step_lenght * k, 0.01f));
    if (handObject) handObject->transform().setLocalPosition(Vec3(step_lenght - step_lenght * k - 0.075f, 0, 0));
}

// Waits exactly as long as the last backward step, so a change to the timing there must be made
// here too.
Routine Glove::Fin() {
    const int n = std::max(steps_amount, 1);
    co_await seconds(delay + 2 * n * step_time);
    activated = false;
    if (gloveCollider) gloveCollider->setEnabled(false);
}

} // namespace game
