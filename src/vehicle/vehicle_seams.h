// Calls from vehicle building into behaviours that other parts of the game provide: the ragdoll
// driver, the gadgets' direction field and the duel car. Each hook stays empty until its owner fills
// it (at registration or creation); an empty hook does nothing and an empty query answers "none".
#pragma once

#include "platform/math.h"
#include "platform/object.h"

#include <functional>
#include <optional>
#include <string>

namespace sm {
class SceneObject;
}

namespace game {

// What the vehicle reads of a driver's RagdollController.
struct RagdollParts {
    Ref<sm::SceneObject> myCollider;                             // the grab collider's object
    Ref<sm::SceneObject> handFixer, legFixer;                    // the two drag handles
    Ref<sm::SceneObject> leftArm, rightArm, leftFoot, rightFoot; // what the handles follow
};

struct VehicleSeams {
    // The RagdollController on a driver root; nullopt when it has none.
    static inline std::function<std::optional<RagdollParts>(sm::SceneObject& driver)> ragdollParts;
    // RagdollController.Activate(), SetFixers(), RemoveFixers(), DestroyFixers() on a driver root.
    static inline std::function<void(sm::SceneObject&driver)> ragdollActivate, SetFixers, RemoveFixers,
        DestroyFixers;

    // Sets the `direction` of a placed firework or glove (Firework / Glove on the gadget root).
    static inline std::function<void(sm::SceneObject& gadget, const std::string& direction)> setDirection;

    // PvpCar.Init() on the vehicle root, in a duel.
    static inline std::function<void(sm::SceneObject& vehicle)> PvpCarInit;

    static void clear() {
        ragdollParts = nullptr;
        ragdollActivate = SetFixers = RemoveFixers = DestroyFixers = nullptr;
        setDirection = nullptr;
        PvpCarInit = nullptr;
    }

    // Helpers for call sites: call the hook when it is filled.
    static void call(const std::function<void()>& hook) {
        if (hook) hook();
    }
    static void call(const std::function<void(sm::SceneObject&)>& hook, sm::SceneObject* o) {
        if (hook && o) hook(*o);
    }
    static std::optional<RagdollParts> partsOf(sm::SceneObject* driver) {
        if (!ragdollParts || !driver) return std::nullopt;
        return ragdollParts(*driver);
    }
};

} // namespace game
