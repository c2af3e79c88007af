// DrawTile: one drawn piece of the body (a sphere or a cylinder). Knows its kind and its stripe number
// and paints itself in the selected body colour, in stripes of three pieces.
#pragma once

#include "boot/game.h"
#include "platform/render/mesh_renderer.h"

namespace game {

class DrawTile final : public Behaviour {
public:
    enum class Type : int { cylinder = 0, sphere = 1 };

    Type type = Type::cylinder;
    Ref<MeshRenderer> my_rend;
    int id = 0; // stripe number
    // A sphere inside the stroke draws as a joint, its half toward the previous sphere left out
    // (the tube from there hides it); this keeps the whole mesh for when that tube is cut away.
    std::shared_ptr<Mesh> whole;

    // Content files name a behaviour by its "type" key, so the piece's kind is authored as "tileType".
    static constexpr auto fields =
        std::tuple{field("tileType", &DrawTile::type), field("my_rend", &DrawTile::my_rend),
                   field("id", &DrawTile::id), field("whole", &DrawTile::whole)};

    void onFirstFrame() override;
    // Applies the body colour: the player's ("shop_item_current") on the player side, the enemy's
    // ("enemy_skin") at world z 5 or more; shade B on odd triples of stripe numbers, else shade A.
    void Paint();
    // Draws the piece whole again, if it was a joint.
    void Close();
    // Every joint under the body whole again: a cut leaves the halves they hid open to view.
    static void CloseAll(Transform& body);
};

} // namespace game
