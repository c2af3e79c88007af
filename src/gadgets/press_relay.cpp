#include "gadgets/press_relay.h"

namespace game {

void PressRelay::onPress() {
    relay(&Behaviour::onPress);
}

void PressRelay::onRelease() {
    relay(&Behaviour::onRelease);
}

void PressRelay::onPointerLeave() {
    relay(&Behaviour::onPointerLeave);
}

void PressRelay::relay(void (Behaviour::*hook)()) {
    SceneObject* to = target.get();
    if (!to || to == &object()) return;
    // A hook may destroy behaviours or the target itself; re-check both before each call.
    Ref<SceneObject> alive(to);
    for (size_t i = 0; alive && i < to->behaviours().size(); ++i) {
        Behaviour* b = to->behaviours()[i].get();
        if (b->isActiveAndEnabled() && !b->isPendingDestroy()) (b->*hook)();
    }
}

} // namespace game
