// ToolScript: the placement record on the root of every gadget and driver template. Lets a placed
// piece be grabbed and dropped again, tells whether it may stay where it is (pointer inside the
// drawing area and, for a wheel, no other wheel overlapping) and plays the attach pop or sends the
// piece back to its case.
#pragma once

#include "boot/game.h"

#include <vector>

namespace game {

class RagdollController;

class ToolScript final : public Behaviour {
public:
    int my_case_id = 0;
    Ref<SceneObject> vfxPrefab;  // template: the attach effect
    Ref<SceneObject> myCollider; // the working collider, inactive while building
    bool attachable = false;

    static constexpr auto fields = std::tuple{
        field("my_case_id", &ToolScript::my_case_id), field("vfxPrefab", &ToolScript::vfxPrefab),
        field("myCollider", &ToolScript::myCollider), field("attachable", &ToolScript::attachable)};

    void onPress() override;
    void onRelease() override;
    void physicsTick() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    // The piece stays on: pins the driver's handles, or pops a gadget with its effect and sound.
    void Attached();
    // The piece goes back to its case and is removed.
    void Detached();

private:
    Vec3 offset{0}; // grab offset between pointer and piece
    bool mouse_down = false;
    int collisions = 0; // other wheels overlapping this wheel
    // The wheel colliders counted in `collisions`: a wheel removed while overlapping sends no exit.
    std::vector<Ref<Collider>> overlapping;

    void Move();
    void CheckAttachabillity();
    Routine PinObject(int i, int steps);
    bool isDriver() const { return object().compareTag("ragdoll"); }
    // The driver's RagdollController when this piece is the driver, else nullptr.
    RagdollController* driver() const;
};

} // namespace game
