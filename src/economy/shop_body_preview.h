// ShopBodyPreview: the colour tab's picture of a drawn body, striped like the real one in the two
// shades of the selected body colour (the level controller's color_A and color_B).
#pragma once

#include "boot/game.h"

#include <vector>

namespace game {

class ShopBodyPreview final : public Behaviour {
public:
    std::vector<Ref<SceneObject>> stripesA, stripesB; // images tinted shade A and shade B

    static constexpr auto fields =
        std::tuple{field("stripesA", &ShopBodyPreview::stripesA), field("stripesB", &ShopBodyPreview::stripesB)};

    void frameTick() override;
};

} // namespace game
