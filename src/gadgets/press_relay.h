// PressRelay: hands the pointer hooks that reach this object's collider on to the behaviours of
// `target`. The driver's grab collider sits on a child of the driver, while the placement record that
// moves the driver (ToolScript) sits on the driver's root; presses land on the collider's own object.
#pragma once

#include "boot/game.h"

namespace game {

class PressRelay final : public Behaviour {
public:
    Ref<SceneObject> target;

    static constexpr auto fields = std::tuple{field("target", &PressRelay::target)};

    void onPress() override;
    void onRelease() override;
    void onPointerLeave() override;

private:
    void relay(void (Behaviour::*hook)());
};

} // namespace game
