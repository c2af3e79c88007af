/*
 * Builds the road's box and joint meshes in code. makeRoadMesh picks a builder by name, the
 * builder describes its shape to a Faces as flat polygons, and finish turns the collected corners
 * and triangles into a Mesh with one or two submeshes. putRoadMeshes stores the results under the
 * same names.
 */
#include "world/road_meshes.h"

#include "platform/assets.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace game {

using namespace sm;

namespace {

// Collects geometry for one mesh. Polygons never share vertices, even where their corners
// coincide, so the recalculated normals stay flat and the edges hard. finish moves the data out,
// so an instance serves for a single mesh.
struct Faces {
    std::vector<Vec3> v;
    std::vector<std::vector<int>> sub{{}, {}};

    // A flat polygon (a fan from its first corner), turned to face `outward`.
    void polygon(const std::vector<Vec3>& corners, Vec3 outward, int subMesh) {
        // Triangle indices count through the whole vertex list, so a second four-cornered polygon
        // starts at 4.
        const int first = static_cast<int>(v.size());
        v.insert(v.end(), corners.begin(), corners.end());
        // Four corners give the triangles 0-1-2 and 0-2-3. Writing i + 1 on the left avoids the
        // unsigned wrap that size() - 1 would have on an empty list.
        for (size_t i = 1; i + 1 < corners.size(); ++i) {
            int a = first, b = first + static_cast<int>(i), c = first + static_cast<int>(i) + 1;
            const Vec3 f = glm::cross(v[static_cast<size_t>(b)] - v[static_cast<size_t>(a)],
                                      v[static_cast<size_t>(c)] - v[static_cast<size_t>(a)]);
            // Swapping two corners reverses the winding, so callers may list corners in either
            // direction.
            if (glm::dot(f, outward) < 0) std::swap(b, c);
            sub[static_cast<size_t>(subMesh)].insert(sub[static_cast<size_t>(subMesh)].end(), {a, b, c});
        }
    }

    std::shared_ptr<Mesh> finish(const std::string& name, bool twoParts) {
        auto m = std::make_shared<Mesh>();
        m->name = name;
        m->setVertices(std::move(v));
        if (twoParts) {
            m->setSubMeshCount(2);
            m->setTriangles(std::move(sub[0]), 0);
            m->setTriangles(std::move(sub[1]), 1);
        } else {
            std::vector<int> all = std::move(sub[0]);
            all.insert(all.end(), sub[1].begin(), sub[1].end());
            m->setTriangles(std::move(all));
        }
        m->recalculateNormals();
        m->recalculateBounds();
        return m;
    }
};

std::shared_ptr<Mesh> roadBox(const std::string& name, bool twoParts) {
    Faces f;
    const Vec3 h(0.5f, 0.5f, kRoadDepth / 2);
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (int s = -1; s <= 1; s += 2) {
            const Vec3 n = axes[a] * static_cast<float>(s);
            // For the top, a is 1 and s is 1: u runs along z, w along x, and the centre c lies at
            // y 0.5.
            const Vec3 u = axes[(a + 1) % 3] * h[(a + 1) % 3], w = axes[(a + 2) % 3] * h[(a + 2) % 3];
            const Vec3 c = n * h[a];
            // The top is the road surface: the colour look's first material.
            const int part = (a == 1 && s == 1) ? 0 : 1;
            f.polygon({c - u - w, c + u - w, c + u + w, c - u + w}, n, twoParts ? part : 0);
        }
    return f.finish(name, twoParts);
}

// A twelve-sided prism along z, as deep as the box; its diameter of 1 equals the box's height.
std::shared_ptr<Mesh> roadJoint(const std::string& name, bool twoParts) {
    Faces f;
    const int sides = 12;
    const float r = 0.5f, z = kRoadDepth / 2;
    auto rim = [&](int i) {
        // Starts at the top and goes towards +x: i = 0 gives (0, 0.5) and i = 3 gives (0.5, 0).
        const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / sides;
        return Vec2(r * std::sin(a), r * std::cos(a));
    };
    for (int i = 0; i < sides; ++i) {
        const Vec2 p = rim(i), q = rim(i + 1);
        // The edge's midpoint, seen from the axis, points outward; only its direction matters, so
        // it is not normalised.
        const Vec2 mid = (p + q) * 0.5f;
        f.polygon({{p.x, p.y, -z}, {q.x, q.y, -z}, {q.x, q.y, z}, {p.x, p.y, z}}, Vec3(mid.x, mid.y, 0), 0);
    }
    for (int s = -1; s <= 1; s += 2) {
        std::vector<Vec3> cap;
        for (int i = 0; i < sides; ++i)
            cap.push_back(Vec3(rim(i), z * static_cast<float>(s)));
        // Both caps list their corners in the same order; the opposite outward vectors make
        // polygon flip one of them.
        f.polygon(cap, Vec3(0, 0, static_cast<float>(s)), twoParts ? 1 : 0);
    }
    return f.finish(name, twoParts);
}

} // namespace

std::shared_ptr<Mesh> makeRoadMesh(const std::string& name) {
    if (name == "world_road_box") return roadBox(name, false);
    if (name == "world_road_box_2") return roadBox(name, true);
    if (name == "world_road_joint") return roadJoint(name, false);
    if (name == "world_road_joint_2") return roadJoint(name, true);
    return nullptr;
}

void putRoadMeshes() {
    // Each name here must also be known to makeRoadMesh, which returns null for others.
    for (const char* name : {"world_road_box", "world_road_box_2", "world_road_joint", "world_road_joint_2"})
        Assets::put<Mesh>(name, makeRoadMesh(name));
}

} // namespace game
