// Ray casts: Bullet's broad phase finds the candidates; boxes and spheres, the shapes roads, crates
// and pieces are made of, are hit exactly by their closed forms, and every other shape goes to
// Bullet's own test. (Bullet casts rays at boxes as convex sweeps: centimetres off on a long road
// tile with its default caster, a microsecond each with the exact one.)
#include "platform/physics/physics_world.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <cmath>

namespace sm::physics_detail {

namespace {

// Entry of the segment from + t·(to - from), t in [0, 1], into an axis-aligned box about the origin.
// A segment that starts inside does not enter.
bool rayBox(const btVector3& from, const btVector3& to, const btVector3& half, float& t, btVector3& normal) {
    const btVector3 d = to - from;
    float enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        // Along an axis the segment barely moves on, dividing by d[i] would blow up. It is either
        // between the two faces for its whole length, and the axis sets no bound, or outside them
        // and a miss.
        if (std::abs(d[i]) < 1e-12f) {
            if (from[i] < -half[i] || from[i] > half[i]) return false;
            continue;
        }
        // Fractions at which the segment crosses the two faces of this axis. With half 1, from -3
        // and to 1, d is 4, so a = 0.5 and b = 1.
        float a = (-half[i] - from[i]) / d[i], b = (half[i] - from[i]) / d[i];
        if (a > b) std::swap(a, b);
        if (a > enter) {
            enter = a;
            axis = i;
        }
        leave = std::min(leave, b);
        // The segment is in the box only while it is between the faces on all three axes, so a
        // latest entry after the earliest exit is a miss.
        if (enter > leave) return false;
    }
    // axis is still -1 when the segment has no length to speak of. A negative enter means the
    // start is inside or the box lies behind; a start exactly on a face it heads into gives 0 and
    // counts.
    if (axis < 0 || enter < 0 || enter > 1) return false;
    t = enter;
    normal.setZero();
    normal[axis] = d[axis] > 0 ? -1.0f : 1.0f;
    return true;
}

bool raySphere(const btVector3& from, const btVector3& to, const btVector3& centre, float radius, float& t,
               btVector3& normal) {
    const btVector3 d = to - from, m = from - centre;
    // Terms of a·t² + 2b·t + c = 0, with the 2 kept out of b so that it cancels below. From x = -3
    // to 1 at a unit sphere about the origin: a = 16, b = -12, c = 8, disc = 16, hit = (12 - 4) /
    // 16 = 0.5.
    const float a = d.length2(), b = m.dot(d), c = m.length2() - radius * radius;
    if (c < 0 || a <= 0) return false; // starts inside, or no length
    const float disc = b * b - a * c;
    if (disc < 0) return false;
    const float hit = (-b - std::sqrt(disc)) / a;
    if (hit < 0 || hit > 1) return false;
    t = hit;
    normal = (m + d * hit).normalized();
    return true;
}

// Keeps the nearest accepted hit of one segment. The broad phase can drive it through process, or
// a caller can hand objects straight to testObject; filter and result are held by reference and
// must outlive it.
struct Caster final : btBroadphaseRayCallback {
    btVector3 from, to;
    const RayFilter& filter;
    RayResult& result;

    Caster(const btVector3& a, const btVector3& b, const RayFilter& f, RayResult& r)
        : from(a), to(b), filter(f), result(r) {
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            // Bullet's tree walk reads these three members for its ray-against-box tests. For a
            // ray from the origin to (0, 0, -5), z gets inverse -1 and sign 1, and m_lambda_max is
            // the length, 5.
            m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        // Nothing can be nearer than a hit at fraction 0, so later candidates are not tested.
        if (result.fraction == 0) return false;
        if (wanted(proxy, filter)) testObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }

    // Coarse test on the whole object, shared with Gather. testShape repeats the layer and trigger
    // checks per collider, because the children of one compound may differ.
    static bool wanted(const btBroadphaseProxy* proxy, const RayFilter& filter) {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == filter.exclude) return false;
        if (filter.skipTriggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
            return false;
        return (static_cast<unsigned>(proxy->m_collisionFilterGroup) & filter.mask) != 0;
    }

    void testObject(const btCollisionObject* o) {
        const btCollisionShape* shape = o->getCollisionShape();
        if (shape->isCompound()) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                testShape(o, compound->getChildShape(i),
                          o->getWorldTransform() * compound->getChildTransform(i), colliderOf(o, i));
        } else {
            testShape(o, shape, o->getWorldTransform(), colliderOf(o, -1));
        }
    }

    void testShape(const btCollisionObject* o, const btCollisionShape* shape, const btTransform& xf,
                   const ColliderRecord* c) {
        if (!c || !(layerBit(c->layer) & filter.mask) || (filter.skipTriggers && c->trigger)) return;
        // The callback runs before the geometry is tested, so it is also asked about colliders the
        // ray then misses.
        if (filter.accept && !(c->collider && (*filter.accept)(*c->collider))) return;
        float t = 1;
        btVector3 normal;
        bool hit = false;
        switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            // A rigid transform keeps proportions along the segment, so t found in the box's frame
            // holds in the world; only the normal has to be turned back.
            hit = rayBox(xf.invXform(from), xf.invXform(to), half, t, normal);
            if (hit) normal = xf.getBasis() * normal;
            break;
        }
        case SPHERE_SHAPE_PROXYTYPE:
            hit = raySphere(from, to, xf.getOrigin(), static_cast<const btSphereShape*>(shape)->getRadius(),
                            t, normal);
            break;
        default: {
            btCollisionWorld::ClosestRayResultCallback bullet(from, to);
            bullet.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            // Starting from the best fraction so far lets Bullet discard anything farther away.
            bullet.m_closestHitFraction = result.fraction;
            btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to),
                                            const_cast<btCollisionObject*>(o), shape, xf, bullet);
            hit = bullet.hasHit() && bullet.m_closestHitFraction > 0;
            t = bullet.m_closestHitFraction;
            normal = bullet.m_hitNormalWorld.normalized();
            break;
        }
        }
        // On a tie the earlier hit stays.
        if (!hit || t >= result.fraction) return;
        // Checked before anything is recorded, so a face that is too steep does not hide another
        // shape behind it. A minUpDot of 0.1 turns away normals more than about 84 degrees from
        // up; -1 or less switches the check off.
        if (filter.minUpDot > -1 && normal.dot(filter.up) < filter.minUpDot) return;
        result.fraction = t;
        result.normal = normal;
        result.collider = c;
        result.object = o;
    }
};

// Collects the objects whose boxes overlap a region.
struct Gather final : btBroadphaseAabbCallback {
    const RayFilter& filter;
    std::vector<const btCollisionObject*>& out;
    Gather(const RayFilter& f, std::vector<const btCollisionObject*>& o) : filter(f), out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
        if (Caster::wanted(proxy, filter))
            out.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

} // namespace

// Needs at least one ray, since from[0] is read before the loop. It suits rays lying close
// together, as one box around them all picks the candidates.
void castRays(btBroadphaseInterface& broadphase, const btVector3* from, const btVector3* to, int count,
              const RayFilter& filter, RayResult* results) {
    // One walk of the broad phase for the whole bundle, then each ray against what it found.
    btVector3 lo = from[0], hi = from[0];
    for (int i = 0; i < count; ++i) {
        lo.setMin(from[i]);
        lo.setMin(to[i]);
        hi.setMax(from[i]);
        hi.setMax(to[i]);
    }
    // Keeps its capacity between calls to avoid allocating. It is shared by all calls on a thread,
    // so filter.accept must not call castRays while the loop below walks it.
    static thread_local std::vector<const btCollisionObject*> candidates;
    candidates.clear();
    Gather gather(filter, candidates);
    broadphase.aabbTest(lo, hi, gather);
    for (int i = 0; i < count; ++i) {
        results[i] = RayResult{};
        Caster caster(from[i], to[i], filter, results[i]);
        // Gather has already applied wanted, so process is bypassed.
        for (const btCollisionObject* o : candidates)
            caster.testObject(o);
    }
}

RayResult castRay(btBroadphaseInterface& broadphase, const btVector3& from, const btVector3& to,
                  const RayFilter& filter) {
    RayResult result;
    Caster caster(from, to, filter, result);
    // The tree is walked along the ray itself, and process narrows result with each nearer hit.
    broadphase.rayTest(from, to, caster);
    return result;
}

} // namespace sm::physics_detail
