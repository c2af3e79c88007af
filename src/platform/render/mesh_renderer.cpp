/*
 * Gives a renderer its private material copies on demand and works out a sprite's drawn size.
 * m_owned keeps, slot by slot, the address of the copy made here, and a slot counts as owned only
 * while it still holds that address, so assigning another material there ends the ownership.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/render/sprite_renderer.h"

namespace sm {

void MeshRenderer::setMaterial(std::shared_ptr<Material> material) {
    if (materials.empty()) materials.resize(1);
    materials[0] = std::move(material);
}

bool MeshRenderer::hasOwnMaterial(size_t slot) const {
    return slot < materials.size() && slot < m_owned.size() && materials[slot] &&
           materials[slot].get() == m_owned[slot];
}

Material& MeshRenderer::ownMaterial(size_t slot) {
    if (materials.size() <= slot) materials.resize(slot + 1);
    if (m_owned.size() <= slot) m_owned.resize(slot + 1, nullptr);
    // A slot reassigned since the copy was made holds someone else's material again: copy anew.
    if (!hasOwnMaterial(slot)) {
        materials[slot] = materials[slot] ? materials[slot]->clone() : std::make_shared<Material>();
        m_owned[slot] = materials[slot].get();
    }
    return *materials[slot];
}

Vec2 SpriteRenderer::drawnSize() const {
    // One non-zero component is enough to use the set size as it is; only (0, 0) falls back to the
    // sprite.
    if (size.x != 0 || size.y != 0) return size;
    return sprite ? sprite->naturalSize() : Vec2(1, 1);
}

} // namespace sm
