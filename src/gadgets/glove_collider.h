// GloveCollider: on the fist of a glove. A fist that strikes the ground pushes the vehicle away in a
// level and makes the car jump in a duel; a fist that enters a crate breaks it.
#pragma once

#include "boot/game.h"
#include "gadgets/glove.h"

namespace game {

class GloveCollider final : public Behaviour {
public:
    Ref<Glove> scr;        // the glove two levels up, found on the first frame
    Ref<SceneObject> vfx;  // template: the hit effect

    static constexpr auto fields = std::tuple{field("scr", &GloveCollider::scr), field("vfx", &GloveCollider::vfx)};

    void onFirstFrame() override;
    void onTriggerEnter(Collider& other) override;
    void Undone();
    // Pushes a value into the punch history ("punch_1" oldest ... "punch_10" newest).
    static void SavePunch(float bonus);

private:
    bool done = false; // a hit was just handled; blocks further hits for half a second
};

} // namespace game
