// Water: the level's water plane. A vehicle part that falls in loses the level (the lose panel follows
// 1.5 seconds later, with a splash); crates and their pieces splash. In the classic look the surface
// texture scrolls.
#pragma once

#include "boot/game.h"

namespace game {

class Water final : public Behaviour {
public:
    bool done = false;              // a contact was handled in the current 0.05-second window
    Ref<SceneObject> vfx;           // splash effect
    float offsetX = 0, offsetY = 0; // current texture offset of the surface
    float scrollX = 0, scrollY = 0; // scroll speed of the texture

    static constexpr auto fields =
        std::tuple{field("done", &Water::done),       field("vfx", &Water::vfx),
                   field("offsetX", &Water::offsetX), field("offsetY", &Water::offsetY),
                   field("scrollX", &Water::scrollX), field("scrollY", &Water::scrollY)};

    void onFirstFrame() override;
    void frameTick() override;
    void onTriggerEnter(Collider& other) override;

private:
    void ClearDone();
    SceneObject* Splash(Collider& other);
};

} // namespace game
