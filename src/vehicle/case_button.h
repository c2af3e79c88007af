// CaseButton: one case of the case bar. A press takes a piece out of the case and drags it with the
// pointer across the vehicle's plane; the release attaches it there or sends it back.
#pragma once

#include "boot/game.h"

#include <string>

namespace game {

class DrawScript;

class CaseButton final : public Behaviour {
public:
    int my_id = 0; // the case index

    static constexpr auto fields = std::tuple{field("my_id", &CaseButton::my_id)};

    // Reads the case record and picks the template at the level equipped in the workshop; called by
    // the case bar on its first frame and again after an item is equipped.
    void Init();
    void onPress() override;
    void onRelease() override;
    void physicsTick() override;

private:
    std::string my_name, direction;
    Ref<SceneObject> prefab;
    float angle = 0; // roll of the gadget by direction, degrees
    Ref<DrawScript> ds;
    bool mouse_down = false;
    Ref<SceneObject> current_prefab;

    void Move();
    // Brings a placed gadget's looks `front` drawing units in front of the plane of the body.
    static void standInFront(SceneObject& gadget, const Transform& plane, float front);
};

} // namespace game
