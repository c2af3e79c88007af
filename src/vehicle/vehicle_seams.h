// Calls from vehicle building into behaviours that other parts of the game provide. None is left.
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
    static void clear() {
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
