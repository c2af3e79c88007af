// Mesh filter (which mesh) and mesh renderer (which materials, one per sub-mesh). The renderer draws
// pieces sharing a mesh and a material look in one instanced call.
#pragma once

#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

#include <memory>
#include <tuple>
#include <vector>

namespace sm {

class MeshFilter : public Behaviour {
public:
    std::shared_ptr<Mesh> mesh;

    static constexpr auto fields = std::tuple{field("mesh", &MeshFilter::mesh)};
};

class MeshRenderer : public Behaviour {
public:
    // Shared materials, one per sub-mesh (the last one repeats for further sub-meshes).
    std::vector<std::shared_ptr<Material>> materials;

    static constexpr auto fields = std::tuple{field("materials", &MeshRenderer::materials)};

    // The first shared material (nullptr when none).
    Material* sharedMaterial() const { return materials.empty() ? nullptr : materials.front().get(); }
    // Sets the first material slot, keeping the others.
    void setMaterial(std::shared_ptr<Material> material);
    // Replaces the whole material list.
    void setMaterials(std::vector<std::shared_ptr<Material>> list) { materials = std::move(list); }
    // This renderer's own copy of material `slot`, made on first use so that changing it leaves the
    // shared material alone; a new white material when the slot is empty.
    Material& ownMaterial(size_t slot = 0);
    // True when slot `slot` holds this renderer's own copy.
    bool hasOwnMaterial(size_t slot = 0) const;

private:
    std::vector<const Material*> m_owned; // copies made by ownMaterial, by slot
};

} // namespace sm
