// ToolDestroy: on a sub-collider of a gadget; names the object a saw removes when it cuts here.
#pragma once

#include "boot/game.h"

namespace game {

class ToolDestroy final : public Behaviour {
public:
    Ref<SceneObject> destroy;

    static constexpr auto fields = std::tuple{field("destroy", &ToolDestroy::destroy)};
};

} // namespace game
