// Meshes: primitives face outward (the renderer culls back faces), run-time meshes stay valid.
#include "platform/render/mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace sm {
namespace {

// The cross product of a triangle's edges from its first corner gives the side it faces; that must
// point the same way as the line from a point inside the shape to the triangle's middle. For the
// quad at z = 0 the inside point is (0, 0, 1), so the line runs toward -z and the normal must too.
TEST(Primitives, EveryTriangleFacesAwayFromTheInside) {
    struct Case {
        const char* name;
        Vec3 outwardOf; // centre for closed shapes; a point behind flat ones
        const char* why;
    };
    for (const Case& c : {Case{"cube", {0, 0, 0}, "closed"}, Case{"sphere", {0, 0, 0}, "closed"},
                          Case{"sphere_low", {0, 0, 0}, "closed"}, Case{"cylinder", {0, 0, 0}, "closed"},
                          Case{"cylinder_low", {0, 0, 0}, "closed"}, Case{"capsule", {0, 0, 0}, "closed"},
                          Case{"quad", {0, 0, 1}, "faces -z, toward a camera looking along +z"},
                          Case{"plane", {0, -1, 0}, "faces up"}}) {
        SCOPED_TRACE(c.name);
        auto m = Mesh::makePrimitive(c.name);
        // A failed ASSERT ends the whole test, so the shapes later in the table are then not
        // checked; the EXPECTs below let the loop go on.
        ASSERT_TRUE(m);
        const auto& v = m->vertices();
        const auto& t = m->triangles();
        ASSERT_FALSE(t.empty());
        // Counted rather than checked per triangle, so a badly wound shape gives one failure that
        // shows how many triangles are wrong.
        int inward = 0;
        for (size_t i = 0; i < t.size(); i += 3) {
            const Vec3 a = v[static_cast<size_t>(t[i])], b = v[static_cast<size_t>(t[i + 1])],
                       d = v[static_cast<size_t>(t[i + 2])];
            const Vec3 n = glm::cross(b - a, d - a);
            // Capsule and cylinder sides face away from the axis, not the centre.
            Vec3 from = c.outwardOf;
            const Vec3 mid = (a + b + d) / 3.0f;
            // A capsule is measured from the nearest point of its axis between y = -0.5 and 0.5,
            // the centres of its two round ends. A triangle with its middle at y = 0.8 is seen
            // from (0, 0.5, 0), one at y = 0.2 from (0, 0.2, 0).
            if (std::string(c.name).rfind("cylinder", 0) == 0 || std::string(c.name) == "capsule")
                if (std::abs(n.y) < 1e-6f * glm::length(n) || std::string(c.name) == "capsule")
                    from = Vec3(0, std::clamp(mid.y, -0.5f, 0.5f), 0) *
                           (std::string(c.name) == "capsule" ? 1.0f : 0.0f);
            // Zero counts as inward, so a triangle without area, whose cross product is the zero
            // vector, fails as well.
            if (glm::dot(n, mid - from) <= 0) ++inward;
        }
        EXPECT_EQ(inward, 0);
        const Vec3 size = m->bounds().size();
        EXPECT_GT(size.x, 0.99f);
    }
}

// A joint is the sphere less the facets of its +z half, at every level of detail: each facet it
// leaves out has all three corners on that side (inside the tube that comes in from there), and
// every other facet is still there.
TEST(Primitives, SphereJointLeavesOutOnlyTheHalfTheTubeHides) {
    const auto whole = Mesh::makePrimitive("sphere"), joint = Mesh::makePrimitive("sphere_joint");
    ASSERT_TRUE(whole && joint);
    std::vector<std::pair<std::shared_ptr<Mesh>, std::shared_ptr<Mesh>>> levels{{whole, joint}};
    // Must stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(whole->lowerDetails().size(), joint->lowerDetails().size());
    for (size_t i = 0; i < whole->lowerDetails().size(); ++i) {
        EXPECT_EQ(whole->lowerDetails()[i].belowPixels, joint->lowerDetails()[i].belowPixels);
        levels.emplace_back(whole->lowerDetails()[i].mesh, joint->lowerDetails()[i].mesh);
    }
    // Turns index triples into corner positions. The two meshes number their vertices differently
    // once unused corners are dropped, so only positions can be compared.
    const auto facets = [](const Mesh& m) {
        std::vector<std::array<Vec3, 3>> f;
        const auto& t = m.triangles();
        for (size_t i = 0; i < t.size(); i += 3)
            f.push_back({m.vertices()[static_cast<size_t>(t[i])], m.vertices()[static_cast<size_t>(t[i + 1])],
                         m.vertices()[static_cast<size_t>(t[i + 2])]});
        return f;
    };
    for (const auto& [w, j] : levels) {
        SCOPED_TRACE(w->triangleCount());
        const auto all = facets(*w), kept = facets(*j);
        size_t found = 0;
        for (const auto& f : all) {
            // One corner on the -z side is enough to keep a facet, so those that straddle the
            // middle stay. The small tolerance counts corners on z = 0 as hidden even if rounding
            // put them just below.
            const bool hidden = f[0].z >= -1e-6f && f[1].z >= -1e-6f && f[2].z >= -1e-6f;
            // Corners are compared in order, so a kept facet must start at the same corner and
            // have the same winding as in the whole sphere.
            const bool there = std::any_of(kept.begin(), kept.end(), [&](const auto& k) {
                return glm::length(k[0] - f[0]) + glm::length(k[1] - f[1]) + glm::length(k[2] - f[2]) < 1e-5f;
            });
            EXPECT_EQ(there, !hidden);
            found += there;
        }
        // The loop only looks for the sphere's facets in the joint; this catches the reverse, as a
        // facet found only in the joint would make kept.size() larger than found.
        EXPECT_EQ(found, kept.size());
        EXPECT_LE(kept.size(), all.size() * 6 / 10);
        EXPECT_LE(j->vertices().size(), w->vertices().size()) << "corners no facet uses are dropped";
    }
}

// Sizes are the extents of the bounds per axis, so a flat shape has 0 along its normal: z for the
// quad, y for the plane.
TEST(Primitives, SizesMatchTheDocumentedOnes) {
    struct Case {
        const char* name;
        Vec3 size;
    };
    for (const Case& c : {Case{"cube", {1, 1, 1}}, Case{"sphere", {1, 1, 1}}, Case{"cylinder", {1, 2, 1}},
                          Case{"capsule", {1, 2, 1}}, Case{"quad", {1, 1, 0}}, Case{"plane", {10, 0, 10}}}) {
        SCOPED_TRACE(c.name);
        const Vec3 s = Mesh::makePrimitive(c.name)->bounds().size();
        EXPECT_NEAR(s.x, c.size.x, 0.02f);
        EXPECT_NEAR(s.y, c.size.y, 0.02f);
        EXPECT_NEAR(s.z, c.size.z, 0.02f);
    }
}

TEST(RuntimeMesh, TrianglesMustPointAtVertices) {
    Mesh m;
    m.setVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    struct Case {
        std::vector<int> tris;
        bool accepted;
        const char* why;
    };
    // The accepted list has to come first: the refused ones after it must leave it in place, which
    // the size of 3 after the loop confirms.
    for (const Case& c :
         {Case{{0, 1, 2}, true, "a triangle"}, Case{{0, 1}, false, "not a multiple of three"},
          Case{{0, 1, 3}, false, "index past the end"}, Case{{0, -1, 2}, false, "negative index"}}) {
        SCOPED_TRACE(c.why);
        const uint32_t before = m.version();
        EXPECT_EQ(m.setTriangles(c.tris), c.accepted);
        EXPECT_EQ(m.version() != before, c.accepted) << "a refused list changes nothing";
    }
    EXPECT_EQ(m.triangles().size(), 3u);
    // Two vertices leave 0 and 1 as the only valid indices, so the stored triangle 0, 1, 2 can't
    // stay.
    m.setVertices({{0, 0, 0}, {0, 1, 0}});
    EXPECT_TRUE(m.triangles().empty()) << "triangles left pointing past fewer vertices are dropped";
}

TEST(RuntimeMesh, RecalculatedNormalsFollowTheWinding) {
    // The wall hanging under the road faces the viewer (-z) when wound clockwise as seen from there.
    Mesh m;
    // For the first triangle the edges are (0, 1, 0) and (1, 1, 0), whose cross product is (0, 0,
    // -1). Both triangles lie in one plane, so the corners they share get that same normal.
    m.setVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    ASSERT_TRUE(m.setTriangles({0, 1, 2, 0, 2, 3}));
    m.recalculateNormals();
    for (const Vec3& n : m.normals())
        EXPECT_NEAR(glm::length(n - Vec3(0, 0, -1)), 0, 1e-6f);
    m.setSubMeshCount(2);
    // The second argument picks the submesh. The total of 3 is the two triangles from before plus
    // this one, so adding a submesh must keep the first one's list.
    ASSERT_TRUE(m.setTriangles({2, 1, 0}, 1));
    EXPECT_EQ(m.subMeshCount(), 2);
    EXPECT_EQ(m.triangleCount(), 3u);
}

} // namespace
} // namespace sm
