/*
 * Computes the canopy and cone meshes from formulas and registers them as assets under fixed
 * names. Each builder lists vertices and triangle indices, and a common last step turns them into
 * a mesh with normals and bounds. Corner order decides which way a face looks, so it must be kept
 * when triangles are changed.
 */
#include "gadgets/gadget_meshes.h"

#include "platform/assets.h"
#include "platform/render/mesh.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace game {

using namespace sm;

namespace {

// Must stay even: the canopy lowers every second rim point, and an odd count would put two raised
// points side by side where the ring closes.
constexpr int kSides = 16;

// Normals and bounds are derived from the geometry, so they come after the vertices and triangles
// are set.
std::shared_ptr<Mesh> finish(const std::string& name, std::vector<Vec3> v, std::vector<int> t) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    m->setVertices(std::move(v));
    m->setTriangles(std::move(t));
    m->recalculateNormals();
    m->recalculateBounds();
    return m;
}

std::shared_ptr<Mesh> canopy() {
    // Rings from the top down to the rim; the rim dips between the ribs. The underside has vertices of
    // its own so that its normals face down.
    constexpr int rings = 4;
    std::vector<Vec3> top;
    top.push_back({0, 0.45f, 0});
    for (int i = 1; i <= rings; ++i) {
        const float r = static_cast<float>(i) / rings;
        for (int j = 0; j < kSides; ++j) {
            const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(j) / kSides;
            // The dome follows 0.45 * (1 - r * r): halfway out it is 0.3375 high, and at the rim
            // 0, or -0.06 at the odd points.
            const float dip = (i == rings && j % 2 == 1) ? 0.06f : 0.0f;
            top.push_back({r * std::cos(a), 0.45f * (1 - r * r) - dip, r * std::sin(a)});
        }
    }
    // Vertex 0 is the top and each ring takes 16 places after it. The modulo closes a ring: at(2,
    // 16) is 17, the same as at(2, 0).
    auto at = [](int ring, int j) { return ring == 0 ? 0 : 1 + (ring - 1) * kSides + (j % kSides); };
    std::vector<int> up;
    for (int j = 0; j < kSides; ++j)
        up.insert(up.end(), {0, at(1, j + 1), at(1, j)});
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < kSides; ++j)
            up.insert(up.end(),
                      {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i + 1, j)});
    std::vector<Vec3> v = top;
    v.insert(v.end(), top.begin(), top.end());
    std::vector<int> t = up;
    const int n = static_cast<int>(top.size());
    // Swapping the last two corners turns the face over, and the offset of 65 selects the second
    // vertex set.
    for (size_t k = 0; k < up.size(); k += 3)
        t.insert(t.end(), {up[k] + n, up[k + 2] + n, up[k + 1] + n});
    return finish("gadget_canopy", std::move(v), std::move(t));
}

// Vertex 0 is the tip, 1 the base centre and 2 to 17 the rim. Each step adds one side triangle and
// one base triangle, wound oppositely so that both face outward.
std::shared_ptr<Mesh> cone() {
    std::vector<Vec3> v{{0, 0.5f, 0}, {0, -0.5f, 0}};
    for (int j = 0; j < kSides; ++j) {
        const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(j) / kSides;
        v.push_back({0.5f * std::cos(a), -0.5f, 0.5f * std::sin(a)});
    }
    std::vector<int> t;
    for (int j = 0; j < kSides; ++j) {
        const int a = 2 + j, b = 2 + (j + 1) % kSides;
        t.insert(t.end(), {0, b, a, 1, a, b});
    }
    return finish("gadget_cone", std::move(v), std::move(t));
}

} // namespace

void putGadgetMeshes() {
    Assets::put<Mesh>("gadget_canopy", canopy());
    Assets::put<Mesh>("gadget_cone", cone());
}

} // namespace game
