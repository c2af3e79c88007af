#include "vehicle/draw_tile.h"

#include "level/camera_object.h"
#include "platform/scene_object.h"

namespace game {

void DrawTile::onFirstFrame() {
    Paint();
}

void DrawTile::Paint() {
    CAMERA_OBJECT* level = CAMERA_OBJECT::current();
    if (!level || !my_rend) return;
    const int idx =
        transform().position().z < 5 ? prefs().getInt("shop_item_current") : prefs().getInt("enemy_skin");
    const auto& shades = (id / 3) % 2 != 0 ? level->color_B : level->color_A;
    // A colour id the level's palette does not have (a profile from a newer build) keeps the piece's
    // authored material rather than reading past the list.
    if (idx < 0 || idx >= static_cast<int>(shades.size()) || !shades[static_cast<size_t>(idx)]) return;
    my_rend->setMaterial(shades[static_cast<size_t>(idx)]);
}

void DrawTile::Close() {
    if (!whole) return;
    if (auto* filter = object().getBehaviour<MeshFilter>()) filter->mesh = whole;
    whole.reset();
}

void DrawTile::CloseAll(Transform& body) {
    for (Transform* child : body.children())
        if (auto* tile = child->object().getBehaviour<DrawTile>()) tile->Close();
}

} // namespace game
