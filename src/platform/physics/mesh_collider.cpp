/*
 * Checks a run-time mesh completely before it replaces the collider's own. A failed check logs the
 * reason and returns with the old mesh intact; success moves both arrays in and reports the change
 * through shapeChanged().
 */
#include "platform/physics/mesh_collider.h"

#include "platform/log.h"
#include "platform/physics/physics_world.h"
#include "platform/scene_object.h"

namespace sm {

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
    auto refuse = [&](const char* why) {
        log::debug("physics: " + object().name() + ": mesh refused (" + why + ")");
    };
    if (triangles.empty() || triangles.size() % 3 != 0)
        return refuse("index count is not a multiple of three");
    for (const Vec3& v : vertices)
        if (!physics_detail::isFinite(v)) return refuse("a vertex is not finite");
    bool anyArea = false;
    for (size_t i = 0; i < triangles.size(); i += 3) {
        for (size_t k = 0; k < 3; ++k)
            if (triangles[i + k] < 0 || static_cast<size_t>(triangles[i + k]) >= vertices.size())
                return refuse("an index is out of range");
        const Vec3 a = vertices[static_cast<size_t>(triangles[i])];
        const Vec3 b = vertices[static_cast<size_t>(triangles[i + 1])];
        const Vec3 c = vertices[static_cast<size_t>(triangles[i + 2])];
        // The cross product's length is twice the triangle's area, so perpendicular edges of 1 and
        // 1 give 1. One triangle above the threshold is enough; flat ones are kept beside it.
        if (glm::length(glm::cross(b - a, c - a)) > 1e-12f) anyArea = true;
    }
    if (!anyArea) return refuse("no triangle has an area");
    m_vertices = std::move(vertices);
    m_triangles = std::move(triangles);
    shapeChanged();
}

} // namespace sm
