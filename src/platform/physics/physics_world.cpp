#include "platform/physics/physics_world.h"

#include "platform/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene_object.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <cmath>

namespace sm::physics_detail {

namespace {

// Bullet's piece callbacks are plain function pointers without a context argument, so
// piecesCollide reaches the layer matrix through this pointer.
PhysicsWorld* s_current = nullptr;

// Used here only to turn drag into damping; step() advances by whatever dt it is given.
constexpr float kStep = 0.02f;
// Bullet multiplies the two sides' friction; sqrt(0.6) on every object gives 0.6 per contact.
constexpr float kFriction = 0.7745967f;
// Below these speeds (m/s, rad/s) for two seconds a body falls asleep; Bullet's own defaults
// (0.8, 1.0) would put a slowly rolling toy car to sleep.
constexpr float kSleepLinear = 0.05f;
constexpr float kSleepAngular = 0.05f;

// Decides which objects may pair up at all. Layers first (a two-way AND of group and mask, exact
// for single colliders and a superset for compounds, whose pieces are filtered one by one below);
// then: never two pieces of one body, never two static colliders, and solid pairs only when a
// dynamic body takes part (triggers also pair with kinematic bodies).
struct OverlapFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        // For proxies made by a collision world, Bullet stores the collision object itself in
        // m_clientObject.
        const Tag t0 = tagOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const Tag t1 = tagOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        // An object without a record is judged by its layers alone.
        if (t0.kind == kNoRecord || t1.kind == kNoRecord) return true;
        if (t0.body && t0.body == t1.body) return false;
        // This comes before the trigger test, so a trigger with no body does not pair with a
        // static collider either.
        if (!t0.body && !t1.body) return false;
        const bool trigger = (t0.collider && t0.collider->trigger) || (t1.collider && t1.collider->trigger);
        if (trigger) return true;
        // Only solid pairs get this far: kinematic against static or kinematic is dropped, dynamic
        // against either is kept.
        return (t0.kind == kBodyRecord && isDynamic(t0.body)) ||
               (t1.kind == kBodyRecord && isDynamic(t1.body));
    }
};

// Pieces of compounds carry their own layers: Bullet asks this for every pair of pieces.
bool piecesCollide(const btCollisionShape* a, const btCollisionShape* b) {
    // refreshCollider stores the record in each shape it builds, standalone shapes included, so
    // this also works when only one side is a compound. A shape without a record passes.
    const auto* ca = static_cast<const ColliderRecord*>(a->getUserPointer());
    const auto* cb = static_cast<const ColliderRecord*>(b->getUserPointer());
    if (!ca || !cb || !s_current) return true;
    // With layers 3 and 5 this reads bit 5 of row(3).
    return (s_current->row(ca->layer) >> cb->layer) & 1u;
}

// Sorts one of Bullet's lists, stably. A list already in order (nothing joined or left it since the
// last step, nothing moved in the scene's hierarchy) is left as it is, as a stable sort would leave
// it, for the cost of one look along it.
template <class T, class Less> void sortStably(btAlignedObjectArray<T>& list, Less less) {
    bool sorted = true;
    for (int i = 1; i < list.size() && sorted; ++i)
        sorted = !less(list[i], list[i - 1]);
    if (sorted) return;
    std::vector<T> copy(static_cast<size_t>(list.size()));
    for (int i = 0; i < list.size(); ++i) copy[static_cast<size_t>(i)] = list[i];
    std::stable_sort(copy.begin(), copy.end(), less);
    for (int i = 0; i < list.size(); ++i) list[i] = copy[static_cast<size_t>(i)];
}

// Trigger pairs are tested exactly after the step (physics_events.cpp); the narrow phase skips them.
class Dispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if ((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE)
            return false;
        return btCollisionDispatcher::needsCollision(a, b);
    }
    // Contacts in the order of their two objects' places (see OrderedWorld).
    template <class Less> void order(Less less) {
        sortStably(m_manifoldsPtr, less);
        for (int i = 0; i < m_manifoldsPtr.size(); ++i) m_manifoldsPtr[i]->m_index1a = i;
    }
};

// Bullet meets the bodies, joints and contacts of a step in the order of its lists, and that order
// decides the last bits of every result. Left alone, the lists keep the history of the world (what
// was added and removed before, in which order), so the same car built again after a scene reload
// would drive a little differently, and a small difference grows into another drive. Before each step
// the lists are put in an order that depends only on where each object stands in its scene.
class OrderedWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    // Runs between the narrow phase and the islands: the contacts that began in this step take
    // their places too before the solver meets them, rather than coming in the order the broad
    // phase met their pairs (the order the objects were added to the world in).
    std::function<void()> beforeIslands;
    void calculateSimulationIslands() override {
        if (beforeIslands) beforeIslands();
        btDiscreteDynamicsWorld::calculateSimulationIslands();
    }
    template <class Rank> void order(Rank rank) {
        const auto byRank = [&](const btCollisionObject* a, const btCollisionObject* b) { return rank(a) < rank(b); };
        // The static objects first, as they are (they take no part in the islands, and ranking the
        // whole road would cost more than the step), then the moving ones by place.
        sortStably(m_collisionObjects, [&](const btCollisionObject* a, const btCollisionObject* b) {
            if (a->isStaticObject() || b->isStaticObject()) return a->isStaticObject() && !b->isStaticObject();
            return byRank(a, b);
        });
        for (int i = 0; i < m_collisionObjects.size(); ++i) m_collisionObjects[i]->setWorldArrayIndex(i);
        sortStably(m_nonStaticRigidBodies, byRank);
        sortStably(m_constraints, [&](const btTypedConstraint* a, const btTypedConstraint* b) {
            const int ra = rank(&a->getRigidBodyA()), rb = rank(&b->getRigidBodyA());
            return ra != rb ? ra < rb : rank(&a->getRigidBodyB()) < rank(&b->getRigidBodyB());
        });
    }
};

bool samePose(const btTransform& a, const btTransform& b) {
    // The limit is a squared distance: 1e-12 stands for one millionth of a metre.
    if ((a.getOrigin() - b.getOrigin()).length2() > 1e-12f) return false;
    const btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::abs(qa.dot(qb)) > 1 - 1e-9f;
}

// A root has depth 0 and its grandchild 2. writeBack sorts by this so that parents are set before
// their children.
int depthOf(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent())
        ++d;
    return d;
}

// The list must already be sorted by serial. Inserting 5 into {3, 7} gives {3, 5, 7}, and an item
// already present is not added twice. Serial order makes compounds come out the same on each run.
template <class T> void insertBySerial(std::vector<T*>& list, T* item) {
    auto it = std::lower_bound(list.begin(), list.end(), item,
                               [](const T* a, const T* b) { return a->serial < b->serial; });
    if (it == list.end() || *it != item) list.insert(it, item);
}

// Does nothing when the item is absent, so callers need not know whether it was listed.
template <class T> void eraseFrom(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

const ColliderRecord* colliderOf(const btCollisionObject* o, int childIndex) {
    const Tag t = tagOf(o);
    if (t.kind == kColliderRecord) return t.collider;
    // A compound's child index is also the position in `indexed`. The result is null for a
    // negative or too large index, and for a slot that detachCollider emptied.
    if (t.kind == kBodyRecord && t.body && childIndex >= 0 &&
        childIndex < static_cast<int>(t.body->indexed.size()))
        return t.body->indexed[static_cast<size_t>(childIndex)];
    return nullptr;
}

PhysicsWorld* PhysicsWorld::current() {
    return s_current;
}

PhysicsWorld::PhysicsWorld(Engine& engine) {
    m_config = std::make_unique<btDefaultCollisionConfiguration>();
    m_dispatcher = std::make_unique<Dispatcher>(m_config.get());
    m_broadphase = std::make_unique<btDbvtBroadphase>();
    m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_world = std::make_unique<OrderedWorld>(m_dispatcher.get(), m_broadphase.get(),
                                                        m_solver.get(), m_config.get());
    m_world->setGravity(btVector3(0, -9.81f, 0));
    static_cast<OrderedWorld&>(*m_world).beforeIslands = [this] { putInOrder(); };
    // Static colliders sleep and are updated when they move; only awake objects need new boxes.
    m_world->setForceUpdateAllAabbs(false);
    // Pairs are processed in proxy order rather than hash order, and proxies are added in serial
    // order, so a run repeats exactly.
    m_world->getDispatchInfo().m_deterministicOverlappingPairs = true;
    m_filter = std::make_unique<OverlapFilter>();
    m_broadphase->getOverlappingPairCache()->setOverlapFilterCallback(m_filter.get());
    m_solver->reset();
    gCompoundChildShapePairCallback = piecesCollide;
    gCompoundCompoundChildShapePairCallback = piecesCollide;
    s_current = this;

    // Objects built before the world was installed join now, in creation order.
    for (Behaviour* b : engine.behaviours()) {
        if (!b || !b->isEnabledState()) continue;
        if (auto* rb = dynamic_cast<RigidBody*>(b))
            addBody(*rb);
        else if (auto* w = dynamic_cast<WheelCollider*>(b))
            addWheel(*w);
        else if (auto* c = dynamic_cast<Collider*>(b))
            addCollider(*c);
        else if (auto* j = dynamic_cast<Joint*>(b))
            addJoint(*j);
    }
}

// Teardown runs from users to what they use: constraints, standalone objects and bodies leave the
// Bullet world first, and the collider shapes go after the compounds that hold raw pointers to
// them. Behaviours can outlive the world, so each one's record pointer is cleared on the way.
PhysicsWorld::~PhysicsWorld() {
    for (auto& [s, j] : m_joints) {
        removeConstraint(*j);
        j->joint->m_record = nullptr;
    }
    m_joints.clear();
    for (auto& [s, c] : m_colliders) {
        removeStandalone(*c);
        c->collider->m_record = nullptr;
    }
    for (auto& [s, w] : m_wheels)
        w->wheel->m_wheelRecord = nullptr;
    m_wheels.clear();
    for (auto& [s, b] : m_bodies) {
        if (b->inWorld) m_world->removeRigidBody(b->body.get());
        b->rb->m_record = nullptr;
    }
    m_bodies.clear();
    m_colliders.clear();
    m_retiredShapes.clear();
    m_retiredMeshes.clear();
    // If a later world has taken over the globals, they are its own and stay as they are.
    if (s_current == this) {
        s_current = nullptr;
        gCompoundChildShapePairCallback = nullptr;
        gCompoundCompoundChildShapePairCallback = nullptr;
    }
}

// ---------------------------------------------------------------- records

void PhysicsWorld::addBody(RigidBody& rb) {
    if (rb.m_record) return;
    auto rec = std::make_unique<BodyRecord>();
    rec->rb = &rb;
    rec->transform = &rb.transform();
    rec->serial = rb.serial();
    rec->compound = std::make_unique<btCompoundShape>(true);
    btRigidBody::btRigidBodyConstructionInfo info(rb.m_mass, nullptr, rec->compound.get(),
                                                  btVector3(1, 1, 1));
    info.m_friction = kFriction;
    info.m_restitution = 0;
    info.m_linearSleepingThreshold = kSleepLinear;
    info.m_angularSleepingThreshold = kSleepAngular;
    rec->body = std::make_unique<btRigidBody>(info);
    rec->body->setUserPointer(rec.get());
    rec->body->setUserIndex(kBodyRecord);
    rec->body->setUserIndex2(-1); // no rank yet (putInOrder)
    rec->body->setUserIndex3(-1);
    rb.m_record = rec.get();
    const uint64_t serial = rec->serial;
    m_bodies.insert(serial, std::move(rec));
    m_ownersDirty = true;
    for (auto& [s, j] : m_joints)
        j->dirty = true;
}

void PhysicsWorld::removeBody(RigidBody& rb) {
    BodyRecord* b = rb.m_record;
    if (!b) return;
    // Constraints must go before the body they hold is taken out of the world and freed.
    for (auto& [s, j] : m_joints)
        if (j->bodyA == b || j->bodyB == b) {
            removeConstraint(*j);
            j->dirty = true;
        }
    if (b->inWorld) m_world->removeRigidBody(b->body.get());
    // The fields are reset by hand because detachCollider would erase from the very list this loop
    // walks.
    for (ColliderRecord* c : b->children) {
        c->owner = nullptr;
        c->inCompound = false;
        c->childIndex = -1;
        c->refresh = true;
        m_anyRefresh = true;
    }
    for (ColliderRecord* c : b->ghosts) {
        removeStandalone(*c);
        c->owner = nullptr;
        c->refresh = true;
        m_anyRefresh = true;
    }
    for (WheelRecord* w : b->wheels) {
        w->owner = nullptr;
        // Zero means "not up to date": sync refreshes a wheel with this stamp without comparing
        // it.
        w->stamp = 0;
    }
    forgetPairsOf(b->serial);
    rb.m_record = nullptr;
    // rebuildBody starts a newly placed body from the pending velocities, so leftovers here would
    // reappear if the behaviour were registered again.
    rb.m_pendingVelocity = Vec3(0);
    rb.m_pendingAngularVelocity = Vec3(0);
    m_bodies.erase(b->serial);
    m_ownersDirty = true;
}

void PhysicsWorld::bodyShapeChanged(RigidBody& rb) {
    // Only a flag, so many changes between two syncs cost one rebuild.
    if (rb.m_record) rb.m_record->shapeDirty = true;
}

void PhysicsWorld::bodyParamsChanged(RigidBody& rb) {
    // Before the first placement there is nothing to apply; rebuildBody calls applyBodyParams
    // itself when it places the body.
    if (rb.m_record && rb.m_record->placed) applyBodyParams(*rb.m_record);
}

void PhysicsWorld::addCollider(Collider& c) {
    // Wheels have records of their own, made by addWheel.
    if (c.m_record || c.kind() == Collider::Kind::Wheel) return;
    auto rec = std::make_unique<ColliderRecord>();
    rec->collider = &c;
    rec->transform = &c.transform();
    rec->serial = c.serial();
    c.m_record = rec.get();
    const uint64_t serial = rec->serial;
    m_colliders.insert(serial, std::move(rec));
    // m_scan is a flat copy of the collider map holding raw record pointers, so it must be rebuilt
    // whenever a record is added or removed.
    m_scanDirty = true;
    m_anyRefresh = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
    ColliderRecord* r = c.m_record;
    if (!r) return;
    detachCollider(*r);
    // The owner's compound may still point at this shape until it is rebuilt, so the shape is
    // parked in the retired list instead of being freed with the record.
    retireShape(*r);
    forgetPairsOf(r->serial);
    c.m_record = nullptr;
    m_colliders.erase(r->serial);
    m_scanDirty = true;
}

void PhysicsWorld::colliderChanged(Collider& c) {
    if (c.m_record) {
        // paramsDirty makes refreshCollider build a new shape; refresh gets the record past the
        // stamp comparison in sync, which would otherwise skip a collider that has not moved.
        c.m_record->paramsDirty = true;
        c.m_record->refresh = true;
        m_anyRefresh = true;
    }
}

void PhysicsWorld::addWheel(WheelCollider& w) {
    if (w.m_wheelRecord) return;
    auto rec = std::make_unique<WheelRecord>();
    rec->wheel = &w;
    rec->transform = &w.transform();
    rec->serial = w.serial();
    w.m_wheelRecord = rec.get();
    const uint64_t serial = rec->serial;
    m_wheels.insert(serial, std::move(rec));
}

void PhysicsWorld::removeWheel(WheelCollider& w) {
    WheelRecord* r = w.m_wheelRecord;
    if (!r) return;
    // The owner keeps raw pointers to its wheels, so the entry must go before the record is freed.
    if (r->owner) eraseFrom(r->owner->wheels, r);
    w.m_wheelRecord = nullptr;
    w.m_grounded = false;
    m_wheels.erase(r->serial);
}

void PhysicsWorld::addJoint(Joint& j) {
    if (j.m_record) return;
    auto rec = std::make_unique<JointRecord>();
    rec->joint = &j;
    rec->serial = j.serial();
    j.m_record = rec.get();
    const uint64_t serial = rec->serial;
    m_joints.insert(serial, std::move(rec));
}

void PhysicsWorld::removeJoint(Joint& j) {
    JointRecord* r = j.m_record;
    if (!r) return;
    removeConstraint(*r);
    j.m_record = nullptr;
    m_joints.erase(r->serial);
}

void PhysicsWorld::jointChanged(Joint& j, bool rebuild) {
    if (!j.m_record) return;
    // Without `rebuild` the constraint is kept and only its drives are marked.
    if (rebuild) j.m_record->dirty = true;
    j.m_record->drivesDirty = true;
}

// ---------------------------------------------------------------- colliders

BodyRecord* PhysicsWorld::findOwner(const Transform& t) const {
    // The search starts at the object itself and the nearest body wins. A RigidBody that has no
    // record is passed over and the walk goes on upwards.
    for (const Transform* p = &t; p; p = p->parent())
        if (RigidBody* rb = p->object().getBehaviour<RigidBody>(); rb && rb->m_record) return rb->m_record;
    return nullptr;
}

// Only marks what changed hands; refreshCollider and refreshWheel do the moving. An inert mesh
// keeps a null owner although a body is found above it, so it is marked each time, and its refresh
// then finds no change of placement.
void PhysicsWorld::resolveOwners() {
    for (auto& [s, c] : m_colliders)
        if (findOwner(c->collider->transform()) != c->owner) c->refresh = m_anyRefresh = true;
    for (auto& [s, w] : m_wheels)
        if (findOwner(w->wheel->transform()) != w->owner) w->stamp = 0;
    m_ownersDirty = false;
}

void PhysicsWorld::retireShape(ColliderRecord& c) {
    // Shape and mesh are retired together because a Bullet triangle mesh shape refers to its mesh
    // data without owning it.
    if (c.shape) m_retiredShapes.push_back(std::move(c.shape));
    if (c.mesh) m_retiredMeshes.push_back(std::move(c.mesh));
}

void PhysicsWorld::addStandalone(ColliderRecord& c) {
    if (!c.shape || c.object) return;
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(c.shape.get());
    obj->setUserPointer(&c);
    obj->setUserIndex(kColliderRecord);
    obj->setUserIndex2(-1); // no rank yet (putInOrder)
    obj->setUserIndex3(-1);
    obj->setFriction(kFriction);
    obj->setRestitution(0);
    int flags = c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    flags |= c.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    obj->setCollisionFlags(flags);
    if (c.owner) {
        const btTransform bodyObject = c.owner->body->getWorldTransform() * c.owner->comOffset.inverse();
        obj->setWorldTransform(bodyObject * c.pose);
        obj->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        obj->setWorldTransform(c.pose);
        obj->forceActivationState(ISLAND_SLEEPING);
    }
    m_world->addCollisionObject(obj.get(), static_cast<int>(layerBit(c.layer)),
                                static_cast<int>(row(c.layer)));
    c.object = std::move(obj);
}

void PhysicsWorld::removeStandalone(ColliderRecord& c) {
    if (!c.object) return;
    m_world->removeCollisionObject(c.object.get());
    c.object.reset();
}

void PhysicsWorld::updateStandaloneFilter(ColliderRecord& c) {
    // Re-adding gives the object a fresh proxy, so the broad phase looks for its pairs again.
    if (!c.object) return;
    removeStandalone(c);
    addStandalone(c);
}

void PhysicsWorld::detachCollider(ColliderRecord& c) {
    // Also works on a record that is attached to nothing, such as an inert mesh: the removals then
    // find nothing to do. The old owner and inCompound must still be in place here, as they tell
    // where the collider has to be removed from.
    if (c.inCompound && c.owner) {
        eraseFrom(c.owner->children, &c);
        eraseFrom(c.owner->joining, &c);
        // The compound keeps its child (and so its index) until the next rebuild, but the record
        // may be freed before then: the slot is left empty rather than pointing at it.
        std::replace(c.owner->indexed.begin(), c.owner->indexed.end(), &c,
                     static_cast<ColliderRecord*>(nullptr));
        c.owner->shapeDirty = true;
    } else {
        removeStandalone(c);
        if (c.owner) eraseFrom(c.owner->ghosts, &c);
    }
    c.owner = nullptr;
    c.inCompound = false;
    c.childIndex = -1;
}

void PhysicsWorld::attachCollider(ColliderRecord& c) {
    // The caller has already set owner, inCompound and pose; this only files the record where they
    // say.
    if (c.inCompound) {
        BodyRecord& b = *c.owner;
        // Appending keeps the compound in serial order, as a full rebuild would lay it out.
        const bool appends = b.children.empty() || b.children.back()->serial < c.serial;
        // With children {4, 9}, serial 12 is an append. Serial 6 would land in the middle and
        // shift the child indices after it, so it takes a full rebuild.
        insertBySerial(b.children, &c);
        // Only a kinematic body can grow in place, because Bullet gives it no mass and so no
        // inertia has to be recomputed. The setting and Bullet's own flag are both checked, as
        // they differ between a change of the setting and the rebuild that applies it.
        const bool grows = appends && b.placed && b.compound && !b.shapeDirty && b.rb->m_kinematic &&
                           b.body->isKinematicObject();
        if (grows)
            b.joining.push_back(&c);
        else
            b.shapeDirty = true;
        return;
    }
    if (c.owner) insertBySerial(c.owner->ghosts, &c);
    addStandalone(c);
}

void PhysicsWorld::refreshCollider(ColliderRecord& r) {
    Collider& col = *r.collider;
    const Transform& t = col.transform();
    const bool trigger = col.isTrigger();
    BodyRecord* owner = findOwner(t);
    // Bullet cannot move a triangle mesh as part of a body: a solid mesh under a body is left out.
    const bool inert = col.kind() == Collider::Kind::Mesh && owner && !trigger;
    if (inert) {
        if (!r.warned)
            log::debug("physics: " + col.object().name() +
                       ": a mesh collider under a rigid body has no effect");
        r.warned = true;
        owner = nullptr;
    }
    const bool compound = owner && !trigger;
    const int layer = col.object().layer();
    const Vec3 scale = t.lossyScale();
    const btTransform world = toBt(t.transformPoint(col.center()), t.rotation());
    const btTransform pose = owner ? poseInOwner(t, col.center(), *owner, world) : world;
    const bool rebuildShape = r.paramsDirty || scale != r.scale;
    const bool placementChanged =
        owner != r.owner || compound != r.inCompound || trigger != r.trigger || inert != r.inert;
    if (rebuildShape || placementChanged) {
        detachCollider(r);
        if (rebuildShape) {
            retireShape(r);
            r.shape = buildShape(col, scale, r.volume, r.mesh);
            if (r.shape) r.shape->setUserPointer(&r);
        }
        r.trigger = trigger;
        r.layer = layer;
        r.scale = scale;
        r.pose = pose;
        r.inert = inert;
        if (!inert) {
            r.owner = owner;
            r.inCompound = compound;
            attachCollider(r);
        }
    } else {
        const bool moved = !samePose(pose, r.pose);
        const bool relayered = layer != r.layer;
        r.pose = pose;
        r.layer = layer;
        if (r.inCompound) {
            if (moved)
                r.owner->shapeDirty = true;
            else if (relayered)
                r.owner->filterDirty = true;
        } else if (r.object) {
            if (relayered) {
                updateStandaloneFilter(r);
            } else if (moved && !r.owner) {
                r.object->setWorldTransform(pose);
                m_world->updateSingleAabb(r.object.get());
            } else if (moved) {
                r.owner->ghostsMoved = true;
            }
        }
    }
    r.paramsDirty = false;
    r.refresh = false;
    r.stamp = chainStamp(&t, r.owner ? &r.owner->rb->transform() : nullptr);
}

void PhysicsWorld::refreshWheel(WheelRecord& w) {
    const Transform& t = w.wheel->transform();
    BodyRecord* owner = findOwner(t);
    if (owner != w.owner) {
        if (w.owner) eraseFrom(w.owner->wheels, &w);
        w.owner = owner;
        if (owner) insertBySerial(owner->wheels, &w);
    }
    const btTransform world = toBt(t.transformPoint(w.wheel->center()), t.rotation());
    w.pose = owner ? poseInOwner(t, w.wheel->center(), *owner, world) : world;
    w.scale = t.lossyScale();
    w.stamp = chainStamp(&t, owner ? &owner->rb->transform() : nullptr);
}

// ---------------------------------------------------------------- bodies

btTransform PhysicsWorld::poseInOwner(const Transform& t, Vec3 point, const BodyRecord& owner,
                                      const btTransform& world) const {
    // Along the chain of local transforms up to the body's object: the pose then does not pick up
    // the rounding of wherever the body stands in the world, so a body built again elsewhere (a car
    // rebuilt after a restart) is made of exactly the same pieces.
    const Transform& stop = owner.rb->transform();
    Vec3 p = point;
    Quat q{1, 0, 0, 0};
    const Transform* at = &t;
    for (; at && at != &stop; at = at->parent()) {
        p = at->localPosition() + at->localRotation() * (at->localScale() * p);
        q = at->localRotation() * q;
    }
    if (at != &stop) return objectPose(owner).inverse() * world;
    return toBt(stop.lossyScale() * p, glm::normalize(q));
}

btTransform PhysicsWorld::objectPose(const BodyRecord& b) const {
    // Bullet transforms hold no scale; that goes into the shapes instead.
    const Transform& t = b.rb->transform();
    return toBt(t.position(), t.rotation());
}

void PhysicsWorld::applyBodyParams(BodyRecord& b) {
    RigidBody& rb = *b.rb;
    btRigidBody& body = *b.body;
    // Drag as velocity *= 1/(1 + drag·dt) per step, expressed as Bullet's per-second damping.
    auto damping = [](float drag) {
        if (!(drag > 0) || !std::isfinite(drag)) return 0.0f;
        // With drag 1 a 0.02 s step keeps 1/1.02 of the velocity, and fifty steps keep about 0.37,
        // so the damping is about 0.63. Bullet raises 1 - damping to the power dt, which brings
        // back 1/1.02 per step. Zero, negative or non-finite drag gives no damping.
        return std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * kStep), 1.0f / kStep), 0.0f, 1.0f);
    };
    body.setDamping(damping(rb.m_drag), damping(rb.m_angularDrag));
    // A factor of 0 stops an axis and 1 leaves it free.
    const btVector3 linear(rb.m_freezePosition[0] ? 0.0f : 1.0f, rb.m_freezePosition[1] ? 0.0f : 1.0f,
                           rb.m_freezePosition[2] ? 0.0f : 1.0f);
    const btVector3 angular(rb.m_freezeRotation[0] ? 0.0f : 1.0f, rb.m_freezeRotation[1] ? 0.0f : 1.0f,
                            rb.m_freezeRotation[2] ? 0.0f : 1.0f);
    body.setLinearFactor(linear);
    body.setAngularFactor(angular);
    if (!rb.m_kinematic) {
        // The factors act on later forces and impulses, so velocity already present on a frozen
        // axis is removed here.
        body.setLinearVelocity(body.getLinearVelocity() * linear);
        body.setAngularVelocity(body.getAngularVelocity() * angular);
        if (rb.m_useGravity) {
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            // Bullet turns this acceleration into a force using the current mass, so the mass must
            // have been set before.
            body.setGravity(m_world->getGravity());
        } else {
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
    }
    if (rb.m_continuous && !b.indexed.empty()) {
        // Swept against the smallest piece: that is the one that tunnels first.
        float smallest = BT_LARGE_FLOAT;
        for (const ColliderRecord* c : b.indexed) {
            if (!c || !c->shape) continue; // a piece gone since the last rebuild
            btVector3 mn, mx;
            c->shape->getAabb(btTransform::getIdentity(), mn, mx);
            const btVector3 e = mx - mn;
            smallest = std::min({smallest, e.x(), e.y(), e.z()});
        }
        if (smallest == BT_LARGE_FLOAT) smallest = 0; // every piece gone: nothing to sweep
        // A smallest extent of 0.2 gives a threshold of 0.1 and a sphere of radius 0.08: the body
        // is swept once it travels more than 0.1 in a step.
        body.setCcdMotionThreshold(smallest * 0.5f);
        body.setCcdSweptSphereRadius(smallest * 0.4f);
    } else {
        body.setCcdMotionThreshold(0);
        body.setCcdSweptSphereRadius(0);
    }
    // A sleeping body would otherwise not react to the new settings.
    body.activate(true);
}

void PhysicsWorld::rebuildNow(BodyRecord& b) {
    // Bodies and constraints must not be taken out while Bullet is stepping. After a rebuild
    // outside the step, the joints it marked are settled at once.
    if (m_inStep) return;
    rebuildBody(b);
    syncJoints();
}

namespace {

// A part that is round about an axis (a limb, a wheel, a crate) has two inertias that are equal but
// for the last bits, and its principal axes about that one are then any: which one the decomposition
// picks follows those bits, so the same part built twice could turn its joint frames by tens of
// degrees. When the object's own axes are principal but for such a trace, they are kept.
void keepOwnAxesWhenNearlyPrincipal(btTransform& principal, btVector3& inertia) {
    const btMatrix3x3 r = principal.getBasis();
    btMatrix3x3 diag;
    diag.setValue(inertia.x(), 0, 0, 0, inertia.y(), 0, 0, 0, inertia.z());
    const btMatrix3x3 own = r * diag * r.transpose();
    const btScalar largest = std::max({own[0][0], own[1][1], own[2][2]});
    const btScalar off = std::max({std::abs(own[0][1]), std::abs(own[0][2]), std::abs(own[1][2])});
    if (!(largest > 0) || off > largest * btScalar(1e-4)) return;
    principal.setBasis(btMatrix3x3::getIdentity());
    inertia = btVector3(own[0][0], own[1][1], own[2][2]);
}

} // namespace

void PhysicsWorld::rebuildBody(BodyRecord& b) {
    RigidBody& rb = *b.rb;
    btRigidBody& body = *b.body;
    const bool kinematic = rb.m_kinematic;
    const bool wasKinematic = body.isKinematicObject();
    const bool carryVelocity = b.placed && !kinematic && !wasKinematic;
    const btVector3 v = body.getLinearVelocity();
    const btVector3 w = body.getAngularVelocity();
    if (b.inWorld) {
        m_world->removeRigidBody(&body);
        b.inWorld = false;
    }

    // Mass properties from the solid pieces: each piece weighs in proportion to its volume.
    btCompoundShape temp(false, static_cast<int>(b.children.size()));
    b.indexed.clear();
    float totalVolume = 0;
    for (ColliderRecord* c : b.children) {
        if (!c->shape) continue;
        b.indexed.push_back(c);
        temp.addChildShape(c->pose, c->shape.get());
        totalVolume += c->volume;
    }
    const float mass = rb.m_mass;
    btTransform principal = btTransform::getIdentity();
    btVector3 inertia;
    if (totalVolume > 0) {
        std::vector<btScalar> masses;
        masses.reserve(b.indexed.size());
        for (const ColliderRecord* c : b.indexed)
            masses.push_back(mass * c->volume / totalVolume);
        temp.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
        keepOwnAxesWhenNearlyPrincipal(principal, inertia);
    } else {
        // No volume: the inertia of a ball half a metre across, centred on the object.
        inertia = btVector3(1, 1, 1) * (0.4f * mass * 0.25f);
    }
    // Keep every axis turnable: a thin line of pieces has almost no inertia about itself.
    const float largest = std::max({inertia.x(), inertia.y(), inertia.z(), 1e-9f});
    for (int i = 0; i < 3; ++i)
        inertia[i] = std::max(inertia[i], largest * 1e-3f);
    b.autoCenterOfMass = toVec(principal.getOrigin());
    b.volumeSum = 0;
    b.volumeMoment = btVector3(0, 0, 0);
    for (const ColliderRecord* c : b.indexed) {
        b.volumeSum += c->volume;
        b.volumeMoment += c->pose.getOrigin() * c->volume;
    }
    b.joining.clear();
    b.massDeferred = false;
    if (rb.m_customCenterOfMass) principal.setOrigin(toBt(*rb.m_customCenterOfMass));
    b.comOffset = principal;
    b.inertia = inertia;

    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.indexed.size()));
    const btTransform toBody = principal.inverse();
    b.group = 0;
    b.mask = 0;
    for (size_t i = 0; i < b.indexed.size(); ++i) {
        ColliderRecord* c = b.indexed[i];
        compound->addChildShape(toBody * c->pose, c->shape.get());
        c->childIndex = static_cast<int>(i);
        b.group |= static_cast<int>(layerBit(c->layer));
        b.mask |= static_cast<int>(row(c->layer));
    }
    body.setCollisionShape(compound.get());
    b.compound = std::move(compound);

    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(0, btVector3(0, 0, 0));
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(flags);
        body.setMassProps(mass, inertia);
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
    }
    const btTransform pose = objectPose(b) * principal;
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    // The world inertia follows the pose just set, not the one the body had before: a car held on
    // the drawing screen and the same car put back by a restart stand turned differently inside
    // Bullet before they are set down, and would otherwise take their first step differently.
    body.updateInertiaTensor();
    body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    if (carryVelocity) {
        // The centre of mass keeps its velocity when it moves inside the body (as it does when
        // pieces come and go or code sets it), so a velocity set just before stays as given.
        body.setLinearVelocity(v);
        body.setAngularVelocity(w);
    } else if (!kinematic) {
        body.setLinearVelocity(toBt(rb.m_pendingVelocity));
        body.setAngularVelocity(toBt(rb.m_pendingAngularVelocity));
    } else {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    }
    rb.m_pendingVelocity = Vec3(0);
    rb.m_pendingAngularVelocity = Vec3(0);
    body.clearForces();

    m_world->addRigidBody(&body, b.group, b.mask);
    b.inWorld = true;
    b.placed = true;
    b.shapeDirty = false;
    b.filterDirty = false;
    applyBodyParams(b);
    const Transform& t = rb.transform();
    b.stamp = chainStamp(&t, nullptr);
    b.scale = t.lossyScale();
    b.depth = depthOf(t);
    markJointsOf(b);
}

void PhysicsWorld::growBody(BodyRecord& b) {
    // The body frame stays where the last rebuild put it; new pieces are placed in it. Cost per
    // piece: one insertion into the compound's tree, whatever the body's size.
    const btTransform toBody = b.comOffset.inverse();
    const int group = b.group, mask = b.mask;
    for (ColliderRecord* c : b.joining) {
        if (!c->shape) continue;
        b.compound->addChildShape(toBody * c->pose, c->shape.get());
        c->childIndex = static_cast<int>(b.indexed.size());
        b.indexed.push_back(c);
        // Volume 2 centred at x = 0 plus a new piece of volume 1 at x = 3 gives moment 3 over
        // volume 3, a centre at x = 1.
        b.volumeSum += c->volume;
        b.volumeMoment += c->pose.getOrigin() * c->volume;
        b.group |= static_cast<int>(layerBit(c->layer));
        b.mask |= static_cast<int>(row(c->layer));
    }
    b.joining.clear();
    if (b.volumeSum > 0) b.autoCenterOfMass = toVec(b.volumeMoment / static_cast<btScalar>(b.volumeSum));
    // Marks that comOffset and inertia still describe the body without the pieces just added.
    b.massDeferred = true;
    // New layer bits need a fresh proxy, while a larger shape with the same bits needs only a new
    // box.
    if (b.group != group || b.mask != mask)
        updateBodyFilter(b);
    else if (b.inWorld)
        m_world->updateSingleAabb(b.body.get());
}

void PhysicsWorld::updateBodyFilter(BodyRecord& b) {
    b.group = 0;
    b.mask = 0;
    for (const ColliderRecord* c : b.indexed) {
        // Slots emptied by detachCollider stay null until the next rebuild.
        if (!c) continue;
        b.group |= static_cast<int>(layerBit(c->layer));
        b.mask |= static_cast<int>(row(c->layer));
    }
    if (b.inWorld) {
        // Re-adding drops the pairs (and their cached contacts) that the old layers allowed.
        m_world->removeRigidBody(b.body.get());
        m_world->addRigidBody(b.body.get(), b.group, b.mask);
        // Needed after each re-add, for the reason given in rebuildBody.
        applyBodyParams(b);
    }
    b.filterDirty = false;
}

void PhysicsWorld::refreshBodyPlacement(BodyRecord& b, bool forStep) {
    btRigidBody& body = *b.body;
    const Transform& t = b.rb->transform();
    const uint64_t stamp = chainStamp(&t, nullptr);
    if (stamp != b.stamp) {
        // Moved by game code: the body teleports there (a dynamic one keeps its velocity; only
        // movePosition gives a kinematic body the velocity that shoves what it meets).
        const btTransform pose = objectPose(b) * b.comOffset;
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        body.updateInertiaTensor();
        if (!body.isKinematicObject()) body.activate(true);
        if (b.inWorld) m_world->updateSingleAabb(&body);
        b.stamp = stamp;
        b.depth = depthOf(t);
    }
    if (forStep && body.isKinematicObject() && (b.movePosition || b.moveRotation)) {
        const Vec3 p = b.movePosition ? *b.movePosition : t.position();
        const Quat q = b.moveRotation ? *b.moveRotation : t.rotation();
        body.setWorldTransform(toBt(p, q) * b.comOffset);
        if (b.inWorld) m_world->updateSingleAabb(&body);
    }
}

void PhysicsWorld::placeGhosts() {
    for (auto& [s, b] : m_bodies) {
        if (b->ghosts.empty() || !b->placed) continue;
        const btTransform bodyObject = b->body->getWorldTransform() * b->comOffset.inverse();
        // Skipped only when the body's pose is exactly the same and no ghost moved relative to it.
        if (!b->ghostsMoved && bodyObject == b->ghostsAt) continue;
        for (ColliderRecord* g : b->ghosts) {
            if (!g->object) continue;
            g->object->setWorldTransform(bodyObject * g->pose);
            m_world->updateSingleAabb(g->object.get());
        }
        b->ghostsAt = bodyObject;
        b->ghostsMoved = false;
    }
}

// ---------------------------------------------------------------- sync and step

void PhysicsWorld::sync(bool forStep) {
    const uint32_t version = matrixVersion();
    if (version != m_matrixVersion) {
        m_matrixVersion = version;
        m_rows = matrixRows();
        for (auto& [s, c] : m_colliders)
            c->refresh = true;
        m_anyRefresh = true;
        for (auto& [s, b] : m_bodies)
            b->filterDirty = true;
        for (auto& [s, c] : m_colliders)
            if (c->object) updateStandaloneFilter(*c);
    }

    // A body whose scale changed resizes every piece under it.
    for (auto& [s, b] : m_bodies) {
        const Transform& t = *b->transform;
        if (chainStamp(&t, nullptr) == b->stamp) continue;
        if (t.lossyScale() != b->scale) {
            for (ColliderRecord* c : b->children)
                c->paramsDirty = c->refresh = true;
            for (ColliderRecord* c : b->ghosts)
                c->paramsDirty = c->refresh = true;
            m_anyRefresh = true;
            for (WheelRecord* w : b->wheels)
                w->stamp = 0;
            b->shapeDirty = true;
        }
    }
    // New records or owners: every chain is walked (and marked) once.
    const bool rescan = m_scanDirty || m_ownersDirty;
    if (m_ownersDirty) resolveOwners();

    // Pieces made one after another mostly share their parent: its part of the stamp is kept.
    if (m_scanDirty) {
        m_scan.clear();
        m_scan.reserve(m_colliders.size());
        for (auto& [s, c] : m_colliders)
            m_scan.push_back({c->transform, c->owner ? c->owner->transform : nullptr, c->stamp, c.get()});
        m_scanDirty = false;
    }
    const bool anyRefresh = m_anyRefresh;
    m_anyRefresh = false;
    // With no transform of a collider's chain touched since the last check (the step's own
    // write-back aside), no collider can have moved: the walk is skipped. The walk marks every
    // chain it sees, so that an edit to one (a re-parenting included) is counted.
    const bool anyEdits = rescan || Transform::watchedEditCount() != m_editsSeen;
    auto watchChain = [](const Transform* t, const Transform* stop) {
        for (; t && t != stop; t = t->parent())
            t->watch();
    };
    const Transform* lastParent = nullptr;
    const Transform* lastStop = nullptr;
    uint64_t lastParentStamp = 0;
    bool haveLast = false;
    for (ColliderScan& e : m_scan) {
        if (!anyRefresh && !anyEdits) break;
        if (e.transform != e.stop) e.transform->watch();
        if (!anyRefresh || !e.record->refresh) {
            uint64_t stamp;
            if (e.transform == e.stop) {
                stamp = stampSeed(e.stop);
            } else {
                const Transform* parent = e.transform->parent();
                if (!haveLast || parent != lastParent || e.stop != lastStop) {
                    lastParent = parent;
                    lastStop = e.stop;
                    lastParentStamp = chainStamp(parent, e.stop);
                    watchChain(parent, e.stop);
                    haveLast = true;
                }
                stamp = stampLevel(lastParentStamp, e.transform);
            }
            if (stamp == e.stamp) continue;
        }
        ColliderRecord& c = *e.record;
        refreshCollider(c);
        e.stop = c.owner ? c.owner->transform : nullptr;
        e.stamp = c.stamp;
        watchChain(e.transform, e.stop);
    }
    for (auto& [s, w] : m_wheels) {
        const Transform* stop = w->owner ? w->owner->transform : nullptr;
        if (w->stamp != 0 && chainStamp(w->transform, stop) == w->stamp) continue;
        refreshWheel(*w);
    }
    for (auto& [s, b] : m_bodies) {
        if (b->shapeDirty) {
            rebuildBody(*b);
        } else {
            if (!b->joining.empty()) growBody(*b);
            if (b->filterDirty) updateBodyFilter(*b);
        }
        refreshBodyPlacement(*b, forStep);
    }
    m_retiredShapes.clear();
    m_retiredMeshes.clear();
    placeGhosts();
    syncJoints();
    m_editsSeen = Transform::watchedEditCount();
}

void PhysicsWorld::step(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) {
        log::debug("physics: step refused (dt must be positive)");
        return;
    }
    sync(true);
    m_inStep = true;
    solveWheels(dt);
    for (auto& [s, b] : m_bodies) {
        b->preStepVelocity = b->body->getLinearVelocity();
        b->preStepSpin = b->body->getAngularVelocity();
    }
    putInOrder();
    // One step of exactly dt: no sub-stepping and no interpolation, so a run repeats exactly.
    m_world->stepSimulation(dt, 0, dt);
    m_inStep = false;
    enforceLimits();
    writeBack();
    placeGhosts();
    finishWheels(dt);
    collectTriggers();
    collectContacts();
}

namespace {

// The place slot of what a Bullet object stands for, and that thing's transform; none for an
// object of no record (Bullet's fixed body), whose place is the empty one, before every other.
struct Placed {
    PlaceSlot* slot = nullptr;
    const Transform* transform = nullptr;
};
Placed placedOf(const btCollisionObject* o) {
    const Tag t = tagOf(o);
    if (t.kind == kBodyRecord && t.body) return {&t.body->place, t.body->transform};
    if (t.kind == kColliderRecord && t.collider) return {&t.collider->place, &t.collider->collider->transform()};
    return {};
}

// Where objects stand in their scene: from the root down, each object's name and, among its
// same-named siblings before it, its rank ("Car#0/Body#0/Piece#3/"). Roots rank among the roots
// of the same name. Each parent's children are ranked in one pass, each place built once from its
// parent's.
class Places {
public:
    const std::string& of(const Transform* t) {
        if (auto it = m_place.find(t); it != m_place.end()) return it->second;
        std::string p = t->parent() ? of(t->parent()) : std::string();
        p += t->object().name();
        p += '#';
        p += std::to_string(rankOf(t));
        p += '/';
        return m_place.emplace(t, std::move(p)).first->second;
    }

private:
    int rankOf(const Transform* t) {
        const Transform* parent = t->parent();
        if (parent ? m_parentsRanked.insert(parent).second : !m_rootsRanked) {
            std::unordered_map<std::string, int> seen;
            if (parent) {
                for (const Transform* c : parent->children()) m_rank[c] = seen[c->object().name()]++;
            } else {
                for (SceneObject* r : Engine::get().roots()) m_rank[&r->transform()] = seen[r->name()]++;
                m_rootsRanked = true;
            }
        }
        auto it = m_rank.find(t);
        return it == m_rank.end() ? 0 : it->second;
    }

    std::unordered_map<const Transform*, std::string> m_place;
    std::unordered_map<const Transform*, int> m_rank;
    std::unordered_set<const Transform*> m_parentsRanked;
    bool m_rootsRanked = false;
};

} // namespace

void PhysicsWorld::putInOrder() {
    // Places hold until the hierarchy changes; until then each object is ranked once, when it first
    // needs a place: the moving objects, and the static ones that touch something.
    const uint64_t edits = Transform::hierarchyEditCount();
    if (edits != m_placesAt) {
        m_places.clear();
        ++m_placeGeneration;
        m_placesAt = edits;
        ++m_rankEpoch;
    }
    // Each object's rank goes into its second user index, where the sorts below read it, and the
    // ranking it came from into its third: a rank holds until the places are dropped or renumbered,
    // and an object that was out of every list meanwhile (a static one no longer touching anything)
    // is ranked again when it comes back. Bullet starts both at -1.
    m_unranked.clear();
    const auto visit = [&](btCollisionObject* o) {
        if (o->getUserIndex3() == m_rankEpoch) return;
        const Placed p = placedOf(o);
        if (!p.slot) {
            o->setUserIndex2(0);
            o->setUserIndex3(m_rankEpoch);
        } else if (p.slot->generation != m_placeGeneration) {
            p.slot->generation = m_placeGeneration;
            p.slot->node = nullptr;
            m_unranked.emplace_back(p.transform, p.slot);
        } else if (p.slot->node) {
            o->setUserIndex2(p.slot->node->rank);
            o->setUserIndex3(m_rankEpoch);
        }
    };
    const auto visitAll = [&] {
        btCollisionObjectArray& objects = m_world->getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i)
            if (!objects[i]->isStaticObject()) visit(objects[i]);
        for (int i = 0; i < m_world->getNumConstraints(); ++i) {
            btTypedConstraint* c = m_world->getConstraint(i);
            visit(&c->getRigidBodyA());
            visit(&c->getRigidBodyB());
        }
        for (int i = 0; i < m_dispatcher->getNumManifolds(); ++i) {
            btPersistentManifold* m = m_dispatcher->getManifoldByIndexInternal(i);
            visit(const_cast<btCollisionObject*>(m->getBody0()));
            visit(const_cast<btCollisionObject*>(m->getBody1()));
        }
    };
    visitAll();
    if (!m_unranked.empty()) {
        // New places renumber the others: every rank is written again.
        if (rankPlaces()) ++m_rankEpoch;
        visitAll();
    }

    const auto rank = [](const btCollisionObject* o) { return o->getUserIndex2(); };
    static_cast<OrderedWorld&>(*m_world).order(rank);
    static_cast<Dispatcher&>(*m_dispatcher).order([&](const btPersistentManifold* a, const btPersistentManifold* b) {
        const int ra = rank(a->getBody0()), rb = rank(b->getBody0());
        return ra != rb ? ra < rb : rank(a->getBody1()) < rank(b->getBody1());
    });
}

bool PhysicsWorld::rankPlaces() {
    Places places;
    std::vector<std::pair<const std::string*, PlaceSlot*>> fresh;
    const auto byPlace = [](const std::unique_ptr<PlaceNode>& n, const std::string& p) { return n->place < p; };
    for (auto& [transform, slot] : m_unranked) {
        const std::string& p = places.of(transform);
        auto it = std::lower_bound(m_places.begin(), m_places.end(), p, byPlace);
        if (it != m_places.end() && (*it)->place == p)
            slot->node = it->get();
        else
            fresh.emplace_back(&p, slot);
    }
    m_unranked.clear();
    if (fresh.empty()) return false;
    std::sort(fresh.begin(), fresh.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    std::vector<std::unique_ptr<PlaceNode>> added;
    for (auto& [p, slot] : fresh) {
        if (added.empty() || added.back()->place != *p) added.push_back(std::make_unique<PlaceNode>(PlaceNode{*p, 0}));
        slot->node = added.back().get();
    }
    std::vector<std::unique_ptr<PlaceNode>> merged;
    merged.reserve(m_places.size() + added.size());
    std::merge(std::make_move_iterator(m_places.begin()), std::make_move_iterator(m_places.end()),
               std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()), std::back_inserter(merged),
               [](const std::unique_ptr<PlaceNode>& a, const std::unique_ptr<PlaceNode>& b) { return a->place < b->place; });
    m_places = std::move(merged);
    for (size_t i = 0; i < m_places.size(); ++i) m_places[i]->rank = static_cast<int>(i) + 1;
    return true;
}

void PhysicsWorld::enforceLimits() {
    for (auto& [s, b] : m_bodies) {
        if (!b->inWorld || !isDynamic(b.get()) || !b->body->isActive()) continue;
        btRigidBody& body = *b->body;
        body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
        btVector3 w = body.getAngularVelocity() * body.getAngularFactor();
        const float limit = b->rb->m_maxAngularVelocity;
        // Scales the whole vector so the axis of spin is kept: with a limit of 7, a spin of 14 is
        // halved. A negative or non-finite limit means no cap.
        if (std::isfinite(limit) && limit >= 0 && w.length2() > limit * limit) w *= limit / w.length();
        body.setAngularVelocity(w);
    }
}

void PhysicsWorld::writeBack() {
    const uint64_t editsBefore = Transform::watchedEditCount();
    std::vector<BodyRecord*>& moved = m_movedScratch;
    moved.clear();
    for (auto& [s, b] : m_bodies) {
        if (!b->inWorld) continue;
        const bool kinematic = b->body->isKinematicObject();
        if (kinematic ? (b->movePosition || b->moveRotation) : b->body->isActive()) moved.push_back(b.get());
        b->movePosition.reset();
        b->moveRotation.reset();
    }
    // Parents first: setting a child's world pose after its parent moved keeps both right.
    std::stable_sort(moved.begin(), moved.end(),
                     [](const BodyRecord* a, const BodyRecord* b) { return a->depth < b->depth; });
    for (BodyRecord* b : moved) {
        const btTransform pose = b->body->getWorldTransform() * b->comOffset.inverse();
        Transform& t = b->rb->transform();
        t.setPosition(toVec(pose.getOrigin()));
        t.setRotation(glm::normalize(toQuat(pose.getRotation())));
    }
    for (BodyRecord* b : moved)
        b->stamp = chainStamp(&b->rb->transform(), nullptr);
    // The bodies' own moves leave every collider's pose relative to its owner as it was.
    if (editsBefore == m_editsSeen) m_editsSeen = Transform::watchedEditCount();
}

} // namespace sm::physics_detail
