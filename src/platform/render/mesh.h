// Meshes: vertices, normals, texture coordinates and triangles, with one or more sub-meshes (one
// material each). Built in code at run time or taken by name: the primitives "cube" (1 x 1 x 1),
// "sphere" (diameter 1, 320 even facets; "sphere_low": 80; "sphere_joint": without the facets of
// its +z half, for a joint where a tube as wide comes in from +z), "cylinder" (height 2 along y, diameter
// 1, 16 sides; "cylinder_low": 8), "capsule" (height 2 along y, diameter 1), "quad" (1 x 1 in the
// xy plane, facing -z), "plane" (10 x 10 in the xz plane, facing +y), or content/meshes/<name>.json
// ({"vertices": [x, y, z, ...], "triangles": [i, ...], "uv": [u, v, ...]}). Front faces wind clockwise seen
// from outside (x right, y up, z away).
#pragma once

#include "platform/math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sm {

struct Bounds {
    Vec3 min{0};
    Vec3 max{0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
};

class Mesh {
public:
    std::string name;

    const std::vector<Vec3>& vertices() const { return m_vertices; }
    const std::vector<Vec3>& normals() const { return m_normals; }
    const std::vector<Vec2>& uv() const { return m_uv; }
    // Triangles of a sub-mesh: three vertex indices each.
    const std::vector<int>& triangles(int subMesh = 0) const;
    int subMeshCount() const { return static_cast<int>(m_subMeshes.size()); }
    const Bounds& bounds() const { return m_bounds; }

    // Replaces the vertices; normals and uv of another length are dropped.
    void setVertices(std::vector<Vec3> vertices);
    // Per-vertex normals (ignored unless one per vertex).
    void setNormals(std::vector<Vec3> normals);
    // Per-vertex texture coordinates (ignored unless one per vertex).
    void setUv(std::vector<Vec2> uv);
    // Sets a sub-mesh's triangles (adding sub-meshes up to it). False, and nothing changed, when the
    // count is not a multiple of 3 or an index is outside the vertices.
    bool setTriangles(std::vector<int> triangles, int subMesh = 0);
    void setSubMeshCount(int count);
    // Smooth per-vertex normals from the triangles (area weighted).
    void recalculateNormals();
    void recalculateBounds();
    // Kept for authoring code that asks for it; the renderer needs no reordering.
    void optimize() {}
    void clear();

    // Bumped on every change so the renderer refreshes its copy.
    uint32_t version() const { return m_version; }
    uint64_t uid() const { return m_uid; }
    size_t triangleCount() const;

    // A new mesh of a named primitive, or nullptr for an unknown name. The built-in sphere and
    // cylinder come with coarser versions for when they cover few pixels (see lowerDetails).
    static std::shared_ptr<Mesh> makePrimitive(const std::string& name);

    // Coarser stand-ins, most detailed first: the renderer draws the first one whose `belowPixels`
    // exceeds the mesh's size on screen (its middle world extent, in pixels) instead of the mesh.
    // Any change to the mesh drops them.
    struct Detail {
        float belowPixels;
        std::shared_ptr<Mesh> mesh;
    };
    const std::vector<Detail>& lowerDetails() const { return m_details; }
    void setLowerDetails(std::vector<Detail> details) { m_details = std::move(details); }

private:
    void touched() {
        ++m_version;
        m_details.clear();
    }
    std::vector<Detail> m_details;
    std::vector<Vec3> m_vertices;
    std::vector<Vec3> m_normals;
    std::vector<Vec2> m_uv;
    std::vector<std::vector<int>> m_subMeshes{{}};
    Bounds m_bounds;
    uint32_t m_version = 1;
    uint64_t m_uid = nextUid();
    static uint64_t nextUid();
};

} // namespace sm
