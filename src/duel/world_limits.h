// WorldLimits: the bounding box of a level's road. Widens the road look's bounds on creation; in a
// duel the player's road is copied onto the enemy's lane on the first frame.
#pragma once

#include "boot/game.h"

namespace game {

class WorldLimits final : public Behaviour {
public:
    static inline Ref<WorldLimits> me;
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;

    static constexpr auto fields = std::tuple{field("min_x", &WorldLimits::min_x), field("min_y", &WorldLimits::min_y),
                                              field("max_x", &WorldLimits::max_x), field("max_y", &WorldLimits::max_y)};

    void onCreate() override;
    void onFirstFrame() override;
};

} // namespace game
