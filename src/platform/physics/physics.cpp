/*
 * Answers ray casts and sets physics up for an engine. A cast enters through Physics::raycast,
 * which refuses unusable input, and goes on to the current PhysicsWorld, which syncs, casts
 * through its broadphase and turns the record it finds into a RaycastHit. Set-up reads the
 * collision matrix before it creates the world, and content type names are registered separately.
 */
#include "platform/physics/physics.h"

#include "platform/content.h"
#include "platform/engine.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene_object.h"

#include <filesystem>

namespace sm {

namespace physics_detail {

// Expects a finite, non-zero direction, which Physics::raycast has checked, because normalizing a
// zero vector would give no usable ray.
std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                unsigned mask, const std::function<bool(const Collider&)>* accept) {
    if (m_inStep) return std::nullopt;
    // Must come before the broadphase is read, so that both the bounds below and the cast see
    // changes made this frame.
    sync(false);
    const Vec3 dir = glm::normalize(direction);
    float length = maxDistance;
    if (!std::isfinite(length)) {
        // Unlimited: far enough to leave everything behind, and no farther, so the hit point keeps
        // its precision.
        btVector3 lo, hi;
        m_broadphase->getBroadphaseAabb(lo, hi);
        length = 0;
        // The three bits of i pick low or high per axis: i = 5 takes high x, low y, high z.
        // Nothing in the box is farther than its farthest corner. From the origin, a box from (-3,
        // 0, -4) to (3, 0, 4) gives 5, and 6 with the margin.
        for (int i = 0; i < 8; ++i) {
            const btVector3 corner((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(),
                                   (i & 4) ? hi.z() : lo.z());
            length = std::max(length, (corner - toBt(origin)).length());
        }
        length += 1;
    }
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + dir * length);
    RayFilter filter;
    filter.mask = mask;
    filter.accept = accept;
    const RayResult found = castRay(*m_broadphase, from, to, filter);
    if (!found.collider) return std::nullopt;
    const ColliderRecord& c = *found.collider;
    RaycastHit hit;
    hit.point = toVec(from.lerp(to, found.fraction));
    hit.normal = toVec(found.normal);
    // Since dir has unit length, the fraction scales straight to metres: 0.25 of a 200 m ray is
    // 50.
    hit.distance = found.fraction * length;
    hit.collider = c.collider;
    hit.object = &c.collider->object();
    // A collider without an owning body is static, hence the null.
    hit.body = c.owner ? c.owner->rb : nullptr;
    hit.tag = hit.object->tag();
    return hit;
}

} // namespace physics_detail

using physics_detail::PhysicsWorld;

std::optional<RaycastHit> Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                           unsigned layerMask, const std::function<bool(const Collider&)>& accept) {
    PhysicsWorld* w = PhysicsWorld::current();
    if (!w) {
        log::debug("physics: ray cast without a physics world");
        return std::nullopt;
    }
    if (!physics_detail::isFinite(origin) || !physics_detail::isFinite(direction) ||
        !(glm::length(direction) > 1e-12f)) {
        log::debug("physics: ray cast refused (origin or direction not usable)");
        return std::nullopt;
    }
    // Written as a negated comparison so that NaN is refused too, while infinity passes.
    if (!(maxDistance > 0)) {
        log::debug("physics: ray cast refused (maximum distance must be positive)");
        return std::nullopt;
    }
    if (w->inStep()) {
        log::debug("physics: ray cast refused (inside a physics step)");
        return std::nullopt;
    }
    // An empty function is passed as null, meaning no filter. The pointer refers to the caller's
    // argument, so it is good only during this call.
    return w->raycast(origin, direction, maxDistance, layerMask, accept ? &accept : nullptr);
}

unsigned Physics::defaultRaycastLayers() {
    return kAllLayers & ~Layers::mask({"Ignore Raycast"});
}

Vec3 Physics::gravity() {
    return Vec3(0, -9.81f, 0);
}

bool Physics::isInstalled() {
    return PhysicsWorld::current() != nullptr;
}

void installPhysics(Engine& engine) {
    const std::string dir =
        Content::isOpen() ? Content::dir() : std::string(SKETCHMOBILE_DEFAULT_CONTENT_DIR);
    const std::string path = dir + "/layers.json";
    // A missing file is no error, and a malformed one is only logged; the world is installed
    // either way.
    if (std::filesystem::exists(path)) {
        std::string error;
        if (!Physics::loadCollisionsFile(path, error)) log::error("physics: " + error);
    }
    // The old world (if any) must be gone before the new one registers itself as current.
    engine.setPhysics(nullptr);
    // The new world is constructed before setPhysics runs, so this call alone would have both
    // worlds alive at once.
    engine.setPhysics(std::make_unique<PhysicsWorld>(engine));
}

// The strings are the names content uses for these types, so changing one breaks content that
// refers to it.
void registerPhysicsTypes() {
    BehaviourTypes::add<RigidBody>("RigidBody");
    BehaviourTypes::add<BoxCollider>("BoxCollider");
    BehaviourTypes::add<SphereCollider>("SphereCollider");
    BehaviourTypes::add<CapsuleCollider>("CapsuleCollider");
    BehaviourTypes::add<MeshCollider>("MeshCollider");
    BehaviourTypes::add<WheelCollider>("WheelCollider");
    BehaviourTypes::add<FixedJoint>("FixedJoint");
    BehaviourTypes::add<ConfigurableJoint>("ConfigurableJoint");
}

} // namespace sm
