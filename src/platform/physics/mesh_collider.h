// Triangle-mesh collider for static scenery (road pieces, walls). Content type "MeshCollider":
// isTrigger (false), center ([0, 0, 0]), vertices (list of [x, y, z] in local units), triangles
// (flat list of vertex indices, three per triangle). Only static meshes collide: a mesh collider that
// belongs to a dynamic rigid body is left out of its shape (debug line), as Bullet cannot move one.
#pragma once

#include "platform/physics/collider.h"

#include <vector>

namespace sm {

class MeshCollider final : public Collider {
    // Authored and run-time state (declared first: the field list below points at it).
    std::vector<Vec3> m_vertices;
    std::vector<int> m_triangles;

public:
    static constexpr auto fields = std::tuple{
        field("isTrigger", &MeshCollider::m_isTrigger), field("center", &MeshCollider::m_center),
        field("vertices", &MeshCollider::m_vertices), field("triangles", &MeshCollider::m_triangles)};

    // Which shape this collider is.
    Kind kind() const override { return Kind::Mesh; }
    const std::vector<Vec3>& vertices() const { return m_vertices; }
    const std::vector<int>& triangles() const { return m_triangles; }
    // Replaces the mesh. Refused when an index is out of range, the index count is not a multiple of
    // three, a vertex is not finite or no triangle has an area.
    void setMesh(std::vector<Vec3> vertices, std::vector<int> triangles);
};

} // namespace sm
