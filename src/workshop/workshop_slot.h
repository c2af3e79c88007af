// WorkshopSlot: one of the sixteen board slots. Its first child is the lock cover, removed once the
// slot is open.
#pragma once

#include "boot/game.h"

namespace game {

class WorkshopItem;

class WorkshopSlot final : public Behaviour {
public:
    bool locked = false;
    Ref<WorkshopItem> myItem;

    static constexpr auto fields = std::tuple{field("locked", &WorkshopSlot::locked)};

    // The lock cover (the first child), or nullptr once it is gone.
    SceneObject* cover() const;
};

} // namespace game
