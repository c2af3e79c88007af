// WheelMesh: the visible shell the vehicle adds to each wheel at activation; links it back to its
// wheel so that a saw cutting the shell can remove the wheel too.
#pragma once

#include "boot/game.h"

namespace game {

class WheelMesh final : public Behaviour {
public:
    Ref<SceneObject> my_wheel;

    static constexpr auto fields = std::tuple{field("my_wheel", &WheelMesh::my_wheel)};
};

} // namespace game
