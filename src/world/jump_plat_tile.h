// JumpPlatTile: one numbered tile (1 to 5) of the duel jump platform. The punching glove lights the
// tile it stands over, puts it out when it moves on and flashes it white on a hit.
#pragma once

#include "boot/game.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/text.h"

namespace game {

class JumpPlatTile final : public Behaviour {
public:
    int myID = 0;              // the tile's number, 1 to 5
    Ref<MeshRenderer> myRend;  // the tile's renderer
    Ref<Text> myText;          // label on the tile (code leaves it alone)
    Ref<SceneObject> center;   // the tile's centre point
    Color myColor{1, 1, 1, 1}; // the tile's own colour, remembered on the first frame
    bool highlighted = false;  // the tile is lit

    static constexpr auto fields = std::tuple{
        field("myID", &JumpPlatTile::myID),       field("myRend", &JumpPlatTile::myRend),
        field("myText", &JumpPlatTile::myText),   field("center", &JumpPlatTile::center),
        field("myColor", &JumpPlatTile::myColor), field("highlighted", &JumpPlatTile::highlighted)};

    // Lights the tile (halfway to white), once until Deactivate.
    void HighLight();
    // Back to the tile's own colour, if lit.
    void Deactivate();
    // Flashes the tile white (a hit).
    void Blink();

    void onFirstFrame() override;
};

} // namespace game
