// Calls from vehicle building into behaviours that other parts of the game provide: the duel car.
// Each hook stays empty until its owner fills it (at registration or creation); an empty hook does
// nothing.
#pragma once

#include "platform/math.h"
#include "platform/object.h"

#include <functional>
#include <string>

namespace sm {
class SceneObject;
}

namespace game {

struct VehicleSeams {
    // PvpCar.Init() on the vehicle root, in a duel.
    static inline std::function<void(sm::SceneObject& vehicle)> PvpCarInit;

    static void clear() {
        PvpCarInit = nullptr;
    }

    // Helpers for call sites: call the hook when it is filled.
    static void call(const std::function<void()>& hook) {
        if (hook) hook();
    }
    static void call(const std::function<void(sm::SceneObject&)>& hook, sm::SceneObject* o) {
        if (hook && o) hook(*o);
    }
};

} // namespace game
