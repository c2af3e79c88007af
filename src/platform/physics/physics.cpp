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

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <filesystem>

namespace sm {

namespace physics_detail {

namespace {

struct RayQuery final : btCollisionWorld::RayResultCallback {
    unsigned mask;
    const ColliderRecord* hit = nullptr;
    btVector3 normal{0, 0, 0};

    explicit RayQuery(unsigned layers) : mask(layers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return (static_cast<unsigned>(proxy->m_collisionFilterGroup) & mask) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // A compound reports which of its pieces it hit; every piece has its own layer.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const ColliderRecord* c = colliderOf(r.m_collisionObject, child);
        if (!c || !(layerBit(c->layer) & mask)) return m_closestHitFraction;
        // A ray that starts inside a collider does not see it.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hit = c;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

} // namespace

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, unsigned mask) {
    if (m_inStep) return std::nullopt;
    sync(false);
    const Vec3 dir = glm::normalize(direction);
    float length = maxDistance;
    if (!std::isfinite(length)) {
        // Unlimited: far enough to leave everything behind, and no farther, so the hit point keeps
        // its precision.
        btVector3 lo, hi;
        m_broadphase->getBroadphaseAabb(lo, hi);
        length = 0;
        for (int i = 0; i < 8; ++i) {
            const btVector3 corner((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z());
            length = std::max(length, (corner - toBt(origin)).length());
        }
        length += 1;
    }
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + dir * length);
    RayQuery query(mask);
    query.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    m_world->rayTest(from, to, query);
    if (!query.hit) return std::nullopt;
    const ColliderRecord& c = *query.hit;
    RaycastHit hit;
    hit.point = toVec(from.lerp(to, query.m_closestHitFraction));
    hit.normal = toVec(query.normal.normalized());
    hit.distance = query.m_closestHitFraction * length;
    hit.collider = c.collider;
    hit.object = &c.collider->object();
    hit.body = c.owner ? c.owner->rb : nullptr;
    hit.tag = hit.object->tag();
    return hit;
}

} // namespace physics_detail

using physics_detail::PhysicsWorld;

std::optional<RaycastHit> Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, unsigned layerMask) {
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
    if (!(maxDistance > 0)) {
        log::debug("physics: ray cast refused (maximum distance must be positive)");
        return std::nullopt;
    }
    if (w->inStep()) {
        log::debug("physics: ray cast refused (inside a physics step)");
        return std::nullopt;
    }
    return w->raycast(origin, direction, maxDistance, layerMask);
}

unsigned Physics::defaultRaycastLayers() { return kAllLayers & ~Layers::mask({"Ignore Raycast"}); }

Vec3 Physics::gravity() { return Vec3(0, -9.81f, 0); }

bool Physics::isInstalled() { return PhysicsWorld::current() != nullptr; }

void installPhysics(Engine& engine) {
    const std::string dir = Content::isOpen() ? Content::dir() : std::string(SKETCHMOBILE_DEFAULT_CONTENT_DIR);
    const std::string path = dir + "/layers.json";
    if (std::filesystem::exists(path)) {
        std::string error;
        if (!Physics::loadCollisionsFile(path, error)) log::error("physics: " + error);
    }
    // The old world (if any) must be gone before the new one registers itself as current.
    engine.setPhysics(nullptr);
    engine.setPhysics(std::make_unique<PhysicsWorld>(engine));
}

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
