/*
 * Holds the editing operations of a mesh and generates the built-in shapes. Normals and texture
 * coordinates are either empty or as long as the vertex list, and triangle indices are checked
 * against that list, so vertices have to be set before the rest. Each shape function gathers
 * corners and triangles in a Builder, which settles the winding and then feeds the finished lists
 * through the same public setters. makePrimitive() maps a name to a shape and attaches coarser
 * versions to some of them.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <map>

namespace sm {

// The atomic counter gives meshes created on different threads different ids. Counting starts at
// 1.
uint64_t Mesh::nextUid() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

// An index out of range yields a shared empty list, static so that the returned reference stays
// valid.
const std::vector<int>& Mesh::triangles(int subMesh) const {
    static const std::vector<int> none;
    if (subMesh < 0 || subMesh >= subMeshCount()) return none;
    return m_subMeshes[static_cast<size_t>(subMesh)];
}

void Mesh::setVertices(std::vector<Vec3> vertices) {
    m_vertices = std::move(vertices);
    // Normals and texture coordinates survive when the count is unchanged, so moving vertices
    // keeps them, though the normals are not recomputed. With another count they no longer pair up
    // and are dropped.
    if (m_normals.size() != m_vertices.size()) m_normals.clear();
    if (m_uv.size() != m_vertices.size()) m_uv.clear();
    // Triangles pointing past the new end would read garbage on the GPU; drop them.
    for (auto& tris : m_subMeshes)
        if (std::any_of(tris.begin(), tris.end(),
                        [&](int i) { return i >= static_cast<int>(m_vertices.size()); }))
            tris.clear();
    recalculateBounds();
    touched();
}

void Mesh::setNormals(std::vector<Vec3> normals) {
    // A list of the wrong length is ignored without a report, and the old normals stay.
    if (normals.size() != m_vertices.size()) return;
    m_normals = std::move(normals);
    touched();
}

void Mesh::setUv(std::vector<Vec2> uv) {
    if (uv.size() != m_vertices.size()) return;
    m_uv = std::move(uv);
    touched();
}

// Everything is checked before anything is stored, so a refusal leaves the mesh as it was. With 4
// vertices, indices 0 to 3 pass and 4 is refused.
bool Mesh::setTriangles(std::vector<int> triangles, int subMesh) {
    if (subMesh < 0 || triangles.size() % 3 != 0) return false;
    const int n = static_cast<int>(m_vertices.size());
    for (int i : triangles)
        if (i < 0 || i >= n) return false;
    // Submeshes skipped over are created empty: setting number 3 on a mesh that has one also adds
    // 1 and 2.
    if (subMesh >= subMeshCount()) m_subMeshes.resize(static_cast<size_t>(subMesh) + 1);
    m_subMeshes[static_cast<size_t>(subMesh)] = std::move(triangles);
    touched();
    return true;
}

void Mesh::setSubMeshCount(int count) {
    // At least one submesh remains, even for zero or a negative count; shrinking discards the
    // triangles of those cut off.
    m_subMeshes.resize(static_cast<size_t>(std::max(1, count)));
    touched();
}

// Adds each triangle's normal to its three corners, then normalises. Corners that share a vertex
// are smoothed together, while duplicated vertices keep a hard edge.
void Mesh::recalculateNormals() {
    std::vector<Vec3> n(m_vertices.size(), Vec3(0));
    for (const auto& tris : m_subMeshes)
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            const auto a = static_cast<size_t>(tris[t]), b = static_cast<size_t>(tris[t + 1]),
                       c = static_cast<size_t>(tris[t + 2]);
            // Unnormalised: longer for larger triangles, which weights the average by area.
            const Vec3 f = glm::cross(m_vertices[b] - m_vertices[a], m_vertices[c] - m_vertices[a]);
            n[a] += f;
            n[b] += f;
            n[c] += f;
        }
    for (Vec3& v : n) {
        const float len = glm::length(v);
        // A vertex with no triangles, or only zero-area ones, has no direction; it gets +y, which
        // avoids a division by zero.
        v = len > 1e-12f ? v / len : Vec3(0, 1, 0);
    }
    m_normals = std::move(n);
    touched();
}

void Mesh::recalculateBounds() {
    if (m_vertices.empty()) {
        m_bounds = {};
        return;
    }
    // Starting from a real vertex rather than from zero keeps the origin out of the box when the
    // mesh lies away from it.
    Bounds b{m_vertices[0], m_vertices[0]};
    for (const Vec3& v : m_vertices) {
        b.min = glm::min(b.min, v);
        b.max = glm::max(b.max, v);
    }
    m_bounds = b;
}

void Mesh::clear() {
    m_vertices.clear();
    m_normals.clear();
    m_uv.clear();
    m_subMeshes.assign(1, {});
    m_bounds = {};
    touched();
}

size_t Mesh::triangleCount() const {
    size_t n = 0;
    for (const auto& t : m_subMeshes)
        n += t.size() / 3;
    return n;
}

namespace {

// Collects triangles, ordering each so that it faces `outward` (clockwise seen from outside).
struct Builder {
    // add() appends to `v`, `n` and `uv` together, so one index serves all three; `t` holds such
    // indices.
    std::vector<Vec3> v;
    std::vector<Vec3> n;
    std::vector<Vec2> uv;
    std::vector<int> t;

    int add(Vec3 p, Vec3 normal, Vec2 tex) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(tex);
        return static_cast<int>(v.size()) - 1;
    }
    void tri(int a, int b, int c, Vec3 outward) {
        const Vec3 f = glm::cross(v[static_cast<size_t>(b)] - v[static_cast<size_t>(a)],
                                  v[static_cast<size_t>(c)] - v[static_cast<size_t>(a)]);
        // Swapping two corners reverses the winding. In makeQuad, corners 0, 1, 2 give a cross
        // product of (0, 0, 1) against an outward of (0, 0, -1); the dot product is -1, so the
        // triangle is stored as 0, 2, 1.
        if (glm::dot(f, outward) < 0) std::swap(b, c);
        t.insert(t.end(), {a, b, c});
    }
    void quad(int a, int b, int c, int d, Vec3 outward) { // a b c d around the rim
        // Split along the a-c diagonal. The rim may run either way, since tri() orients each half,
        // but the corners must be consecutive or the halves overlap.
        tri(a, b, c, outward);
        tri(a, c, d, outward);
    }
    std::shared_ptr<Mesh> finish(const std::string& name) {
        auto m = std::make_shared<Mesh>();
        m->name = name;
        // Vertices go first: the other setters compare against their count and would refuse the
        // data. The lists are moved out, so a builder is good for one mesh.
        m->setVertices(std::move(v));
        m->setNormals(std::move(n));
        m->setUv(std::move(uv));
        m->setTriangles(std::move(t));
        return m;
    }
};

std::shared_ptr<Mesh> makeCube() {
    Builder b;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (int s = -1; s <= 1; s += 2) {
            // Each face gets its own four corners, 24 in all, so that normals stay flat across the
            // edges. For a = 0 and s = 1 the normal is +x, u is +y, w is +z, and the first corner
            // is (0.5, -0.5, -0.5).
            const Vec3 nrm = axes[a] * static_cast<float>(s);
            const Vec3 u = axes[(a + 1) % 3], w = axes[(a + 2) % 3];
            const Vec3 c = nrm * 0.5f;
            const int i0 = b.add(c - u * 0.5f - w * 0.5f, nrm, {0, 0});
            const int i1 = b.add(c + u * 0.5f - w * 0.5f, nrm, {1, 0});
            const int i2 = b.add(c + u * 0.5f + w * 0.5f, nrm, {1, 1});
            const int i3 = b.add(c - u * 0.5f + w * 0.5f, nrm, {0, 1});
            b.quad(i0, i1, i2, i3, nrm);
        }
    return b.finish("cube");
}

// Icosphere of diameter 1: even facets, which read well flat-shaded. A joint leaves out the facets
// of its +z half: a tube of the sphere's width comes in from there and hides them.
std::shared_ptr<Mesh> makeSphere(int subdivisions, bool joint = false) {
    // The golden ratio, about 1.618, places the twelve corners of a regular icosahedron; they are
    // then scaled to unit length.
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<Vec3> p = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                           {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (Vec3& q : p)
        q = glm::normalize(q);
    std::vector<glm::ivec3> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                 {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                 {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                 {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (int s = 0; s < subdivisions; ++s) {
        // Two facets share each edge. Keying by the ordered pair of ends lets the second one reuse
        // the first's midpoint, so a pass takes 12 corners to 42, and the next to 162, without
        // duplicates.
        std::map<std::pair<int, int>, int> mid;
        auto midpoint = [&](int a, int c) {
            const auto key = std::minmax(a, c);
            if (auto it = mid.find(key); it != mid.end()) return it->second;
            p.push_back(glm::normalize(p[static_cast<size_t>(a)] + p[static_cast<size_t>(c)]));
            return mid[key] = static_cast<int>(p.size()) - 1;
        };
        std::vector<glm::ivec3> next;
        for (const auto& tr : f) {
            const int ab = midpoint(tr.x, tr.y), bc = midpoint(tr.y, tr.z), ca = midpoint(tr.z, tr.x);
            // Three corner facets and the middle one replace each facet: 20 become 80, then 320.
            next.insert(next.end(), {{tr.x, ab, ca}, {tr.y, bc, ab}, {tr.z, ca, bc}, {ab, bc, ca}});
        }
        f = std::move(next);
    }
    if (joint) {
        const auto hidden = [&](int i) { return p[static_cast<size_t>(i)].z >= -1e-6f; };
        // A facet goes only when all three corners are in the +z half; one that straddles the
        // boundary stays. The small tolerance counts corners on z = 0 as hidden despite rounding.
        std::erase_if(f, [&](const glm::ivec3& tr) { return hidden(tr.x) && hidden(tr.y) && hidden(tr.z); });
    }
    // Only the corners the facets use: all of them in order for a whole sphere.
    std::vector<int> at(p.size(), -1);
    Builder b;
    const auto corner = [&](int i) {
        int& k = at[static_cast<size_t>(i)];
        if (k < 0) {
            const Vec3 q = p[static_cast<size_t>(i)];
            // Longitude and latitude mapped to 0..1: +z gives u = 0.5 and +x gives 0.75, while v
            // runs from 0 at the bottom pole to 1 at the top.
            const float u = 0.5f + std::atan2(q.x, q.z) / glm::two_pi<float>();
            const float v = 0.5f + std::asin(std::clamp(q.y, -1.0f, 1.0f)) / glm::pi<float>();
            // `q` has unit length, so it serves as the normal as it is, and half of it lies on the
            // sphere of radius 0.5.
            k = b.add(q * 0.5f, q, {u, v});
        }
        return k;
    };
    if (!joint)
        for (size_t i = 0; i < p.size(); ++i)
            corner(static_cast<int>(i));
    for (const auto& tr : f) {
        // The sum of the corners points away from the centre. It needs no division by three, as
        // tri() uses only the sign of the dot product.
        const Vec3 c =
            (p[static_cast<size_t>(tr.x)] + p[static_cast<size_t>(tr.y)] + p[static_cast<size_t>(tr.z)]);
        b.tri(corner(tr.x), corner(tr.y), corner(tr.z), c);
    }
    return b.finish(joint ? "sphere_joint" : "sphere");
}

// Radius 0.5, with y from -1 to 1. Caps and side have separate vertices so the rim keeps a hard
// edge: 16 sides take 34 for the caps and 34 for the side.
std::shared_ptr<Mesh> makeCylinder(int sides) {
    Builder b;
    const float r = 0.5f;
    for (int cap = -1; cap <= 1; cap += 2) {
        const Vec3 nrm(0, static_cast<float>(cap), 0);
        const int centre = b.add(nrm, nrm, {0.5f, 0.5f});
        std::vector<int> rim;
        for (int i = 0; i < sides; ++i) {
            const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(sides);
            rim.push_back(b.add({r * std::sin(a), static_cast<float>(cap), r * std::cos(a)}, nrm,
                                {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)}));
        }
        for (int i = 0; i < sides; ++i)
            b.tri(centre, rim[static_cast<size_t>(i)], rim[static_cast<size_t>((i + 1) % sides)], nrm);
    }
    // Runs one step past the last side, repeating the first column with u = 1; otherwise the last
    // strip would squeeze the whole texture backwards.
    for (int i = 0; i <= sides; ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(sides);
        const Vec3 nrm(std::sin(a), 0, std::cos(a));
        const float u = static_cast<float>(i) / static_cast<float>(sides);
        b.add({r * nrm.x, -1, r * nrm.z}, nrm, {u, 0});
        b.add({r * nrm.x, 1, r * nrm.z}, nrm, {u, 1});
    }
    const int base = 2 * (sides + 1);
    // The side's vertices were added last, in bottom and top pairs, so they are found by counting
    // back from the end: 68 - 34 = 34 for 16 sides.
    const int first = static_cast<int>(b.v.size()) - base;
    for (int i = 0; i < sides; ++i) {
        const int a0 = first + 2 * i, a1 = a0 + 1, b0 = a0 + 2, b1 = a0 + 3;
        // The angle at the middle of the strip gives the outward direction for its winding.
        const float a = glm::two_pi<float>() * (static_cast<float>(i) + 0.5f) / static_cast<float>(sides);
        b.quad(a0, b0, b1, a1, {std::sin(a), 0, std::cos(a)});
    }
    return b.finish("cylinder");
}

std::shared_ptr<Mesh> makeCapsule(int sides, int rings) {
    Builder b;
    const float r = 0.5f;
    // Latitude rows from the bottom pole to the top pole; the two middle rows sit at y = -0.5, 0.5.
    std::vector<std::pair<float, float>> rows; // (y, ring radius)
    for (int i = 0; i <= rings; ++i) {
        const float phi = -glm::half_pi<float>() +
                          glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
        rows.push_back({-0.5f + r * std::sin(phi), r * std::cos(phi)});
    }
    // Starts at the equator again, so there are two full-width rows, and the band between them
    // forms the straight wall. With 4 rings that makes 10 rows.
    for (int i = 0; i <= rings; ++i) {
        const float phi = glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
        rows.push_back({0.5f + r * std::sin(phi), r * std::cos(phi)});
    }
    const int cols = sides + 1;
    for (size_t row = 0; row < rows.size(); ++row)
        for (int i = 0; i < cols; ++i) {
            const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(sides);
            const auto [y, rr] = rows[row];
            const Vec3 pos(rr * std::sin(a), y, rr * std::cos(a));
            // The nearest point on the core segment from y = -0.5 to 0.5; the normal points away
            // from it, radially on the caps and horizontally at the wall.
            const Vec3 axis(0, std::clamp(y, -0.5f, 0.5f), 0);
            const Vec3 d = pos - axis;
            b.add(pos, glm::length(d) > 1e-6f ? glm::normalize(d) : Vec3(0, y > 0 ? 1.0f : -1.0f, 0),
                  {static_cast<float>(i) / static_cast<float>(sides), (y + 1) / 2});
        }
    for (size_t row = 0; row + 1 < rows.size(); ++row)
        for (int i = 0; i < sides; ++i) {
            const int a0 = static_cast<int>(row) * cols + i, a1 = a0 + 1, b0 = a0 + cols, b1 = b0 + 1;
            const Vec3 c = (b.v[static_cast<size_t>(a0)] + b.v[static_cast<size_t>(b1)]) * 0.5f;
            const Vec3 out = c - Vec3(0, std::clamp(c.y, -0.5f, 0.5f), 0);
            // At a pole the whole row shrinks to one point, so one of the two triangles would have
            // no area; this test and the one below leave it out.
            if (glm::length(b.v[static_cast<size_t>(a0)] - b.v[static_cast<size_t>(a1)]) > 1e-6f)
                b.tri(a0, a1, b1, out);
            if (glm::length(b.v[static_cast<size_t>(b0)] - b.v[static_cast<size_t>(b1)]) > 1e-6f)
                b.tri(a0, b1, b0, out);
        }
    return b.finish("capsule");
}

std::shared_ptr<Mesh> makeQuad() {
    Builder b;
    const Vec3 nrm(0, 0, -1);
    const int i0 = b.add({-0.5f, -0.5f, 0}, nrm, {0, 0});
    const int i1 = b.add({0.5f, -0.5f, 0}, nrm, {1, 0});
    const int i2 = b.add({0.5f, 0.5f, 0}, nrm, {1, 1});
    const int i3 = b.add({-0.5f, 0.5f, 0}, nrm, {0, 1});
    b.quad(i0, i1, i2, i3, nrm);
    return b.finish("quad");
}

// A flat grid 10 units on a side, centred on the origin and facing +y. With 10 cells a side, each
// is one unit wide and the grid has 121 vertices.
std::shared_ptr<Mesh> makePlane(int cells) {
    Builder b;
    const Vec3 up(0, 1, 0);
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(cells),
                        v = static_cast<float>(z) / static_cast<float>(cells);
            b.add({(u - 0.5f) * 10, 0, (v - 0.5f) * 10}, up, {u, v});
        }
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // Rows hold cells + 1 vertices. With 10 cells, x = 2 and z = 1 give a = 13, and the
            // quad's rim is 13, 14, 25, 24.
            const int a = z * (cells + 1) + x;
            b.quad(a, a + 1, a + cells + 2, a + cells + 1, up);
        }
    return b.finish("plane");
}

} // namespace

// Builds a new mesh on each call, and returns nullptr for a name it does not know.
std::shared_ptr<Mesh> Mesh::makePrimitive(const std::string& name) {
    if (name == "cube") return makeCube();
    // A sphere 60 pixels across shows its 320 facets; under that, 80 read the same, and under 16
    // pixels the 20 of the bare icosahedron do. Cylinders keep their 16 sides only when large.
    if (name == "sphere") {
        auto m = makeSphere(2);
        m->setLowerDetails({{60, makeSphere(1)}, {16, makeSphere(0)}});
        return m;
    }
    if (name == "sphere_low") return makeSphere(1);
    if (name == "sphere_joint") {
        auto m = makeSphere(2, true);
        m->setLowerDetails({{60, makeSphere(1, true)}, {16, makeSphere(0, true)}});
        return m;
    }
    if (name == "cylinder") {
        auto m = makeCylinder(16);
        m->setLowerDetails({{60, makeCylinder(8)}});
        return m;
    }
    if (name == "cylinder_low") return makeCylinder(8);
    if (name == "capsule") return makeCapsule(16, 4);
    if (name == "quad") return makeQuad();
    if (name == "plane") return makePlane(10);
    return nullptr;
}

} // namespace sm
