// Vehicle: the root of the player's vehicle. Kinematic inside the drawing panel while the level is in
// "draw"; Activate() turns the drawn body and the placed gadgets into a machine that the physics drives.
// Also carries the level-wide statics: the level state, the speed estimate and the gadget switches.
#pragma once

#include "boot/game.h"

#include <array>
#include <string>
#include <vector>

namespace game {

class Vehicle final : public Behaviour {
public:
    // Level state: "", "waitForPreview", "preview", "waitForDraw", "draw", "waitForPlay", "play", "win",
    // "fail".
    static inline std::string STATUS;
    // The current vehicle's root object (the object, not the behaviour); set on creation.
    static inline Ref<SceneObject> me;
    // Mean displacement in world x and y per physics step over the last ten steps.
    static inline Vec2 speed{0};
    // Length of speed.
    static inline float float_speed = 0;
    // Gadget switches, set by the in-play buttons and read by the gadgets.
    static inline bool wheels_enabled = false;
    static inline bool fireworks_enabled_left = false;
    static inline bool fireworks_enabled_up = false;
    static inline bool fireworks_enabled_right = false;
    static inline bool umbrella_enabled = true;
    static inline bool gloves_enabled_left = false;
    static inline bool gloves_enabled_down = false;
    static inline bool gloves_enabled_right = false;
    static inline bool propeller_enabled = false;

    Ref<SceneObject> wheelMesh; // template: the visual shell of a wheel (WheelMesh)
    Ref<SceneObject> pod;       // child 0: parent of body (its child 0) and of the placed gadgets
    Ref<SceneObject> body;      // parent of the drawn pieces
    Ref<SceneObject> ragdollToDeleteOnSave, handFixerToDeleteOnSave, legFixerToDeleteOnSave;
    int active_wheels = 0, active_propellers = 0;
    int wheelsNotInPlace = 0; // wheels whose suspension is displaced
    int wheelsOnGround = 0;   // wheels touching ground or boxes
    float carLenght = 0;      // half the length of the drawn chain
    bool deactivated = false; // the body's spheres are on "IgnoreRoad"
    // Authored by a level whose umbrella is to be opened by the player (its lesson, or a level that
    // needs it shut at first): the umbrella starts closed.
    bool umbrellaStartsClosed = false;
    std::vector<Ref<SceneObject>> wheel_meshes;
    std::vector<Ref<SceneObject>> spheres;
    Ref<SceneObject> isRagdoll;

    static constexpr auto fields =
        std::tuple{field("wheelMesh", &Vehicle::wheelMesh),
                   field("pod", &Vehicle::pod),
                   field("body", &Vehicle::body),
                   field("ragdollToDeleteOnSave", &Vehicle::ragdollToDeleteOnSave),
                   field("handFixerToDeleteOnSave", &Vehicle::handFixerToDeleteOnSave),
                   field("legFixerToDeleteOnSave", &Vehicle::legFixerToDeleteOnSave),
                   field("active_wheels", &Vehicle::active_wheels),
                   field("active_propellers", &Vehicle::active_propellers),
                   field("wheelsNotInPlace", &Vehicle::wheelsNotInPlace),
                   field("wheelsOnGround", &Vehicle::wheelsOnGround),
                   field("carLenght", &Vehicle::carLenght),
                   field("deactivated", &Vehicle::deactivated),
                   field("wheel_meshes", &Vehicle::wheel_meshes),
                   field("spheres", &Vehicle::spheres),
                   field("isRagdoll", &Vehicle::isRagdoll),
                   field("umbrellaStartsClosed", &Vehicle::umbrellaStartsClosed)};

    // The Vehicle behaviour on Vehicle::me, or nullptr.
    static Vehicle* current();

    void onCreate() override;
    // Start pressed: count wheels and propellers, switch gadgets to working mode, shell the wheels;
    // play starts on the third frame tick after.
    void Activate();
    void frameTick() override;
    void physicsTick() override;
    // Remove the whole build, returning every placed gadget and the driver to its case.
    void Clear();

private:
    std::vector<Ref<SceneObject>> out_put; // gadgets to be jointed to the body when play starts
    int wait_till_next_update = 0;
    bool centerOfMassModified = false;
    Vec2 previous_pos{0};
    std::array<Vec2, 10> last_ten{};
    bool angleFixed = false;

    void CheckIfOnGround();
    void DeactivateBody();
    void ActivateBody();
    void FixAngle();
    void SetCenterOfMass();
};

// Rotation freezes (per world axis, as a rigid body takes them) that leave an object free to turn
// only about its own x axis: the car's pitch, which lets it climb and flip. A car stands turned a
// quarter about y, so its own x is the world's z; the world axis its x lies along is left free.
std::array<bool, 3> pitchOnlyFreeze(const Quat& rotation);

} // namespace game
