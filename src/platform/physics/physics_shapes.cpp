// Bullet shapes of the colliders, at the world scale of their objects (Bullet bodies carry no scale).
#include "platform/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene_object.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include <algorithm>
#include <numbers>

namespace sm::physics_detail {

namespace {

// Smaller than this (metres) and Bullet's margins and solver stop making sense.
constexpr float kMinExtent = 1e-4f;
constexpr float kPi = std::numbers::pi_v<float>;

std::unique_ptr<btCollisionShape> refuse(const Collider& c, const std::string& why) {
    log::debug("physics: " + c.object().name() + ": collider left without a shape (" + why + ")");
    return nullptr;
}

// Also turns away NaN, infinity, zero and negative sizes.
bool usable(float v) {
    return std::isfinite(v) && v >= kMinExtent;
}

// A collider whose own size is sound but whose object is scaled to nothing (a button popping in
// from zero) has no shape until it grows: a passing state, not a fault worth a line.
std::unique_ptr<btCollisionShape> refuseUnless(const Collider& c, bool ownSizeSound, const std::string& why) {
    if (ownSizeSound) return nullptr;
    return refuse(c, why);
}

} // namespace

// The stop's address goes into the seed, so the same transform measured against another stop gets
// another stamp.
uint64_t stampSeed(const Transform* stop) {
    return (0x243f6a8885a308d3ull ^ static_cast<uint64_t>(reinterpret_cast<uintptr_t>(stop))) *
           0x165667b19e3779f9ull;
}

// The result depends on the order of the levels, since the stamp from above is mixed in before
// this one. Both multipliers are odd, so the multiplications themselves lose no bits.
uint64_t stampLevel(uint64_t above, const Transform* t) {
    // Mixes (transform, version): any change of a local pose, parent or layer bumps a version, and
    // a different chain has different transforms. Run for every collider on every step, so kept to
    // two multiplications.
    uint64_t h = (above ^ static_cast<uint64_t>(reinterpret_cast<uintptr_t>(t))) * 0x9e3779b97f4a7c15ull;
    return (h ^ t->version()) * 0xc2b2ae3d27d4eb4full;
}

// Climbs to the stop or the root, then mixes on the way back down, parent before child. The stop's
// own version is left out, so moving the stop alone does not change the stamp.
uint64_t chainStamp(const Transform* t, const Transform* stop) {
    if (!t || t == stop) return stampSeed(stop);
    return stampLevel(chainStamp(t->parent(), stop), t);
}

std::unique_ptr<btCollisionShape> buildShape(const Collider& c, Vec3 scale, float& volume,
                                             std::unique_ptr<btTriangleMesh>& mesh) {
    volume = 0;
    mesh.reset();
    const Vec3 s = glm::abs(scale);
    if (!isFinite(s)) return refuse(c, "world scale not finite");
    switch (c.kind()) {
    case Collider::Kind::Box: {
        const Vec3 size = static_cast<const BoxCollider&>(c).size();
        const Vec3 half = size * s * 0.5f;
        if (!usable(half.x) || !usable(half.y) || !usable(half.z))
            return refuseUnless(c, usable(size.x) && usable(size.y) && usable(size.z), "box size");
        volume = 8 * half.x * half.y * half.z;
        return std::make_unique<btBoxShape>(toBt(half));
    }
    case Collider::Kind::Sphere: {
        const float radius = static_cast<const SphereCollider&>(c).radius();
        const float r = radius * std::max({s.x, s.y, s.z});
        if (!usable(r)) return refuseUnless(c, usable(radius), "sphere radius");
        volume = 4.0f / 3.0f * kPi * r * r * r;
        return std::make_unique<btSphereShape>(r);
    }
    case Collider::Kind::Capsule: {
        const auto& cap = static_cast<const CapsuleCollider&>(c);
        const int axis = cap.direction();
        if (axis < 0 || axis > 2) return refuse(c, "capsule direction");
        const float along = s[axis];
        const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float r = cap.radius() * across;
        const float h = cap.height() * along;
        if (!usable(r) || !std::isfinite(h) || !(h > 0))
            return refuseUnless(c, usable(cap.radius()) && std::isfinite(cap.height()) && cap.height() > 0,
                                "capsule radius or height");
        const float cylinder = std::max(0.0f, h - 2 * r);
        volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
        if (axis == 1) return std::make_unique<btCapsuleShape>(r, cylinder);
        return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    }
    case Collider::Kind::Mesh: {
        const auto& m = static_cast<const MeshCollider&>(c);
        const auto& v = m.vertices();
        const auto& idx = m.triangles();
        if (idx.empty() || idx.size() % 3 != 0) return refuse(c, "mesh indices");
        auto tm = std::make_unique<btTriangleMesh>(true, false);
        int kept = 0;
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            Vec3 p[3];
            for (size_t k = 0; k < 3; ++k) {
                const int j = idx[i + k];
                if (j < 0 || static_cast<size_t>(j) >= v.size() || !isFinite(v[static_cast<size_t>(j)]))
                    return refuse(c, "mesh index out of range or vertex not finite");
                p[k] = v[static_cast<size_t>(j)] * scale;
            }
            if (glm::length(glm::cross(p[1] - p[0], p[2] - p[0])) <= 1e-12f) continue;
            tm->addTriangle(toBt(p[0]), toBt(p[1]), toBt(p[2]), false);
            ++kept;
        }
        if (kept == 0) return refuse(c, "mesh has no triangle with an area");
        auto shape = std::make_unique<btBvhTriangleMeshShape>(tm.get(), true);
        mesh = std::move(tm);
        return shape;
    }
    case Collider::Kind::Wheel:
        break;
    }
    return nullptr;
}

} // namespace sm::physics_detail
