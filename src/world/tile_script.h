// TileScript: the anchors of a road tile, read by the road tool: where the next tile starts, the
// tile's joint piece and the parent of its straight pieces (child 0 the end point, then the pieces).
#pragma once

#include "boot/game.h"

namespace game {

class TileScript final : public Behaviour {
public:
    Ref<SceneObject> end_point;
    Ref<SceneObject> cylinder;
    Ref<SceneObject> meshObject;

    static constexpr auto fields =
        std::tuple{field("end_point", &TileScript::end_point), field("cylinder", &TileScript::cylinder),
                   field("meshObject", &TileScript::meshObject)};
};

} // namespace game
