// Glove: a punching glove on a spring. Its direction's switch shoots the fist out along the spring in
// a fixed number of steps, holds it and pulls it back. In a duel it also reports the ground and the
// jump-platform tile under it to its car, and the enemy's glove punches by itself over the tile that
// matches the enemy's aim.
#pragma once

#include "boot/game.h"
#include "platform/physics/sphere_collider.h"
#include "world/jump_plat_tile.h"

#include <string>

namespace game {

class PvpCar;

class Glove final : public Behaviour {
public:
    bool activated = false;        // the fist is out, from the start of a punch until its end
    std::string direction;         // "left", "down" or "right", set when the glove is placed
    Ref<SceneObject> springObject; // stretched along its local y
    Ref<SceneObject> handObject;   // the fist, moved along its local x
    Ref<SphereCollider> gloveCollider; // on the fist; enabled only while activated
    Ref<JumpPlatTile> previous;    // the tile the glove stood over last
    int steps_amount = 10;
    float delay = 0.1f;      // seconds fully out
    float step_time = 0.01f; // seconds between two extension steps
    float step_lenght = 0.3f; // full extension, in the spring's local units

    static constexpr auto fields = std::tuple{
        field("activated", &Glove::activated),       field("direction", &Glove::direction),
        field("springObject", &Glove::springObject), field("handObject", &Glove::handObject),
        field("gloveCollider", &Glove::gloveCollider), field("previous", &Glove::previous),
        field("steps_amount", &Glove::steps_amount), field("delay", &Glove::delay),
        field("step_time", &Glove::step_time),       field("step_lenght", &Glove::step_lenght)};

    void frameTick() override;

    // The punch cycle: out in steps, hold, back in steps.
    Routine Punch();
    Routine GoForward(int i);
    Routine GoBackward(int i);
    Routine Fin();

    // The enemy's punch request; re-armed by ResetPunch a second later.
    void StartPunch();
    void ResetPunch();
    // The enemy's aim test for the tile under the glove.
    void EnemyCheckForPunch(JumpPlatTile& tile);

    // The duel car this glove reports to: the player's on the near lane, the enemy's on the far one;
    // nullptr when there is none.
    PvpCar* car() const;
    bool playerSide() const { return transform().position().z < 5; }

private:
    bool triggered = false;
    bool enemyPunchAvailable = true;

    bool switchOn() const;
};

} // namespace game
