// Private to the physics layer: the Bullet world behind the physics behaviours. Includes Bullet, so
// only the physics sources include it.
//
// Records mirror the behaviours: one per enabled rigid body, collider, wheel and joint, kept in maps
// ordered by the behaviours' creation serials so every walk (and so every Bullet call) happens in the
// same order on every run. Behaviours tell the world what changed; transform changes are found by
// comparing a stamp of the transform versions along each record's chain of parents.
#pragma once

#include "platform/engine.h"
#include "platform/physics/physics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sm {

class Collider;
class Joint;
class RigidBody;
class WheelCollider;

namespace physics_detail {

inline btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 toVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat toQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform toBt(Vec3 p, Quat q) {
    return btTransform(toBt(q), toBt(p));
}
inline bool isFinite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool isFinite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// What a Bullet collision object's user index says its user pointer is.
enum RecordKind : int { kNoRecord = 0, kBodyRecord = 1, kColliderRecord = 2 };

struct BodyRecord;
struct ColliderRecord;

// A place in the scene's order (PhysicsWorld::putInOrder): the place's text and its rank among
// the places ranked since the scene's hierarchy last changed.
struct PlaceNode {
    std::string place;
    int rank = 0;
};
// A Bullet object's place, valid while `generation` is the world's current one.
struct PlaceSlot {
    uint64_t generation = 0;
    const PlaceNode* node = nullptr;
};

// What a Bullet collision object stands for.
struct Tag {
    int kind = kNoRecord;
    BodyRecord* body = nullptr;         // the body record, or the owner of a standalone collider
    ColliderRecord* collider = nullptr; // standalone collider
};
inline Tag tagOf(const btCollisionObject* o);

struct ColliderRecord {
    Collider* collider = nullptr;
    const Transform* transform = nullptr; // the collider's object's
    uint64_t serial = 0;
    BodyRecord* owner = nullptr; // the rigid body it belongs to, or null (static)
    bool inCompound = false;     // a solid piece of the owner's compound shape
    bool trigger = false;
    int layer = 0;
    Vec3 scale{1};
    btTransform pose = btTransform::getIdentity(); // in the owner's object frame, or world
    std::unique_ptr<btCollisionShape> shape;       // null: degenerate, nothing collides
    std::unique_ptr<btTriangleMesh> mesh;
    float volume = 0;
    std::unique_ptr<btCollisionObject> object; // static colliders and triggers stand alone
    int childIndex = -1;                       // index in the owner's compound
    uint64_t stamp = 0;
    bool paramsDirty = true; // shape parameters changed: rebuild the shape
    bool refresh = true;     // owner, placement or pose may have changed
    bool inert = false;      // a solid mesh under a body: left out
    bool warned = false;
    PlaceSlot place; // of its standalone object
};

struct WheelRecord {
    WheelCollider* wheel = nullptr;
    const Transform* transform = nullptr;
    uint64_t serial = 0;
    BodyRecord* owner = nullptr;
    btTransform pose = btTransform::getIdentity(); // attach frame in the owner's object frame
    Vec3 scale{1};
    uint64_t stamp = 0;
};

struct JointRecord {
    Joint* joint = nullptr;
    uint64_t serial = 0;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyRecord* bodyA = nullptr; // connected side (null: world)
    BodyRecord* bodyB = nullptr; // the joint's own body
    bool dirty = true;           // rebuild the constraint
    bool drivesDirty = true;     // refresh springs and targets
};

struct BodyRecord {
    RigidBody* rb = nullptr;
    const Transform* transform = nullptr;
    uint64_t serial = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderRecord*> children; // solid pieces, ascending serial
    std::vector<ColliderRecord*> indexed;  // the pieces in the compound, by child index
    std::vector<ColliderRecord*> ghosts;   // triggers carried along
    std::vector<WheelRecord*> wheels;
    btTransform comOffset = btTransform::getIdentity(); // object frame (unscaled) -> Bullet body frame
    Vec3 autoCenterOfMass{0};
    btVector3 inertia{1, 1, 1};
    Vec3 scale{1};
    uint64_t stamp = 0;
    int depth = 0;
    int group = 0, mask = 0;
    bool shapeDirty = true; // rebuild compound, mass properties, world membership
    // A kinematic body grows piece by piece (a body being drawn): solid pieces that join after all
    // the others go into the compound as they come, and the mass properties wait until the body
    // turns dynamic or someone asks for its inertia. The centre of mass follows at once from
    // running sums of the pieces' volumes.
    std::vector<ColliderRecord*> joining;
    bool massDeferred = false;
    double volumeSum = 0;
    btVector3 volumeMoment{0, 0, 0}; // sum of volume x piece origin, in the object frame
    bool filterDirty = false;
    bool inWorld = false;
    bool placed = false;
    // Where the ghosts were last put: a body at rest, or one being drawn, leaves them there until it
    // moves or one of them moves on it (ghostsMoved, also set for a body not yet placed).
    btTransform ghostsAt = btTransform::getIdentity();
    bool ghostsMoved = true;
    btVector3 preStepVelocity{0, 0, 0}; // for the approach speed of new contacts
    btVector3 preStepSpin{0, 0, 0};
    std::optional<Vec3> movePosition;
    std::optional<Quat> moveRotation;
    PlaceSlot place;
};

inline Tag tagOf(const btCollisionObject* o) {
    switch (o->getUserIndex()) {
    case kBodyRecord:
        return {kBodyRecord, static_cast<BodyRecord*>(o->getUserPointer()), nullptr};
    case kColliderRecord: {
        auto* c = static_cast<ColliderRecord*>(o->getUserPointer());
        return {kColliderRecord, c->owner, c};
    }
    default:
        return {};
    }
}

inline bool isDynamic(const BodyRecord* b) {
    return b && b->body && !b->body->isStaticOrKinematicObject();
}

// Records kept in a vector sorted by serial: walked every step, so contiguous; changed rarely.
template <class T> class RecordTable {
public:
    using Entry = std::pair<uint64_t, std::unique_ptr<T>>;
    void insert(uint64_t serial, std::unique_ptr<T> record) {
        auto it = std::lower_bound(m_entries.begin(), m_entries.end(), serial,
                                   [](const Entry& e, uint64_t s) { return e.first < s; });
        m_entries.insert(it, Entry{serial, std::move(record)});
    }
    void erase(uint64_t serial) {
        auto it = std::lower_bound(m_entries.begin(), m_entries.end(), serial,
                                   [](const Entry& e, uint64_t s) { return e.first < s; });
        if (it != m_entries.end() && it->first == serial) m_entries.erase(it);
    }
    void clear() { m_entries.clear(); }
    auto begin() { return m_entries.begin(); }
    auto end() { return m_entries.end(); }
    size_t size() const { return m_entries.size(); }

private:
    std::vector<Entry> m_entries;
};

// A pair of records, ordered by serial.
struct PairKey {
    uint64_t a = 0, b = 0;
    friend auto operator<=>(const PairKey&, const PairKey&) = default;
};

// The deepest contact between two actors in one step.
struct ContactFound {
    const ColliderRecord* a = nullptr; // piece of the lower-serial actor in the deepest point
    const ColliderRecord* b = nullptr;
    BodyRecord* bodyA = nullptr;
    BodyRecord* bodyB = nullptr;
    float distance = BT_LARGE_FLOAT;
    btVector3 point{0, 0, 0};
    btVector3 normalOnB{0, 1, 0}; // from b's side toward a's side
    float impulse = 0;
    int order = 0; // the manifold's place, so pieces of one pair merge in the same order every run
};

class PhysicsWorld final : public PhysicsBackend {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of the live engine, or null.
    static PhysicsWorld* current();

    void step(float dt) override;
    void dispatchEvents() override;

    // Behaviours joining, leaving and changing.
    void addBody(RigidBody& rb);
    void removeBody(RigidBody& rb);
    void bodyShapeChanged(RigidBody& rb);  // centre of mass, kinematic switch, continuous
    void bodyParamsChanged(RigidBody& rb); // damping, gravity, freezes, mass
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void colliderChanged(Collider& c);
    void addWheel(WheelCollider& w);
    void removeWheel(WheelCollider& w);
    void addJoint(Joint& j);
    void removeJoint(Joint& j);
    void jointChanged(Joint& j, bool rebuild);

    // Brings Bullet up to date with the scene (structure and transforms).
    void sync(bool forStep);

    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance, unsigned mask,
                                      const std::function<bool(const Collider&)>* accept = nullptr);

    // Rigid body operations (the body must have a record).
    void applyBodyParams(BodyRecord& b);
    // Rebuilds a body at once (kinematic switch), outside a step.
    void rebuildNow(BodyRecord& b);
    bool inStep() const { return m_inStep; }

    btDiscreteDynamicsWorld& world() { return *m_world; }
    // A layer's collision mask as of the last sync.
    unsigned row(int layer) const {
        return layer >= 0 && layer < 32 ? m_rows[static_cast<size_t>(layer)] : 0u;
    }

    // Event bookkeeping seen by tests through the hooks only.
    struct Event {
        enum class Kind { TriggerEnter, TriggerExit, CollisionEnter } kind;
        Ref<Collider> self;
        Ref<Collider> other;
        Collision collision; // for CollisionEnter; pointers re-read at delivery
    };

private:
    struct TriggerState {
        Ref<Collider> a, b; // a has the lower serial
    };

    BodyRecord* findOwner(const Transform& t) const;
    void resolveOwners();
    void refreshCollider(ColliderRecord& c);
    void detachCollider(ColliderRecord& c);
    void attachCollider(ColliderRecord& c);
    void retireShape(ColliderRecord& c);
    void addStandalone(ColliderRecord& c);
    void removeStandalone(ColliderRecord& c);
    void updateStandaloneFilter(ColliderRecord& c);
    void rebuildBody(BodyRecord& b);
    void growBody(BodyRecord& b);
    void updateBodyFilter(BodyRecord& b);
    void refreshBodyPlacement(BodyRecord& b, bool forStep);
    void refreshWheel(WheelRecord& w);
    void placeGhosts();
    btTransform objectPose(const BodyRecord& b) const; // unscaled world pose of the body's object
    // Pose of `point` (local to t) and t's rotation in the frame of its owning body's object.
    btTransform poseInOwner(const Transform& t, Vec3 point, const BodyRecord& owner, const btTransform& world) const;
    void writeBack();
    void enforceLimits();

    // Joints.
    void syncJoints();
    void removeConstraint(JointRecord& j);
    void buildConstraint(JointRecord& j);
    void refreshDrives(JointRecord& j);
    void markJointsOf(const BodyRecord& b);

    // Wheels.
    void solveWheels(float dt);
    void finishWheels(float dt);

    // Events.
    void collectContacts();
    void collectTriggers();
    void forgetPairsOf(uint64_t serial);
    void deliver(const Event& e);

    std::unique_ptr<btDefaultCollisionConfiguration> m_config;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btDbvtBroadphase> m_broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_world;
    // Puts Bullet's lists of objects, joints and contacts in scene order before a step.
    void putInOrder();
    // Ranks every object in `m_unranked` among those ranked before; true when that renumbered them.
    bool rankPlaces();
    // The places ranked since the hierarchy last changed, sorted (and so in rank order), distinct.
    std::vector<std::unique_ptr<PlaceNode>> m_places;
    uint64_t m_placesAt = ~0ull;     // Transform::hierarchyEditCount() they were worked out at
    uint64_t m_placeGeneration = 1;  // bumped when they are dropped
    int m_rankEpoch = 0;             // bumped whenever ranks are dropped or renumbered
    std::vector<std::pair<const Transform*, PlaceSlot*>> m_unranked;
    std::unique_ptr<btOverlapFilterCallback> m_filter;

    RecordTable<BodyRecord> m_bodies;
    RecordTable<ColliderRecord> m_colliders;
    // What the per-step change check reads for each collider, packed in the records' order so the
    // walk touches one array and the transforms rather than every record.
    struct ColliderScan {
        const Transform* transform;
        const Transform* stop; // the owner's transform, or null
        uint64_t stamp;
        ColliderRecord* record;
    };
    std::vector<ColliderScan> m_scan;
    bool m_scanDirty = true;   // records came or went
    bool m_anyRefresh = true;  // some record has `refresh` set
    uint64_t m_editsSeen = ~0ull; // Transform::watchedEditCount() when the colliders were last checked
    RecordTable<WheelRecord> m_wheels;
    RecordTable<JointRecord> m_joints;
    // Shapes still referenced by a compound that has not been rebuilt yet.
    std::vector<std::unique_ptr<btCollisionShape>> m_retiredShapes;
    std::vector<std::unique_ptr<btTriangleMesh>> m_retiredMeshes;
    bool m_ownersDirty = true;
    bool m_inStep = false;
    uint32_t m_matrixVersion = 0;
    std::array<unsigned, 32> m_rows{}; // the layer matrix as of the last sync

    std::map<PairKey, TriggerState> m_triggerPairs;
    std::vector<PairKey> m_contactPairs; // actor pairs in contact, sorted
    std::vector<std::pair<PairKey, ContactFound>> m_contactScratch;
    std::vector<PairKey> m_contactKeysScratch;
    std::vector<PairKey> m_contactMergeScratch;
    std::vector<char> m_stillInContactScratch;
    std::vector<BodyRecord*> m_movedScratch;
    std::vector<Event> m_events;
};

// The collider a Bullet object (and compound child index) stands for, or null.
const ColliderRecord* colliderOf(const btCollisionObject* o, int childIndex);

// What a ray cast looks for, and what it found.
struct RayFilter {
    unsigned mask = ~0u;                        // layers of the colliders to hit
    const btCollisionObject* exclude = nullptr; // e.g. a wheel's own body
    bool skipTriggers = false;
    btVector3 up{0, 1, 0};
    float minUpDot = -2; // hits whose normal leans further from `up` are passed by
    const std::function<bool(const Collider&)>* accept = nullptr; // colliders it turns down are passed by
};
struct RayResult {
    const ColliderRecord* collider = nullptr;
    const btCollisionObject* object = nullptr;
    float fraction = 1; // along the segment
    btVector3 normal{0, 1, 0};
};
// The nearest collider the segment enters (one it starts inside does not count).
RayResult castRay(btBroadphaseInterface& broadphase, const btVector3& from, const btVector3& to,
                  const RayFilter& filter);
// Several short rays near each other (a wheel's feelers): one broad-phase query for all of them.
void castRays(btBroadphaseInterface& broadphase, const btVector3* from, const btVector3* to, int count,
              const RayFilter& filter, RayResult* results);

// Builds the Bullet shape of a collider at a world scale (null with a debug line when degenerate);
// `volume` gets its volume in m^3.
std::unique_ptr<btCollisionShape> buildShape(const Collider& c, Vec3 scale, float& volume,
                                             std::unique_ptr<btTriangleMesh>& mesh);

// The pose stamp of a transform chain up to (excluding) `stop`: changes whenever any local pose,
// parent or layer along the chain changes.
uint64_t chainStamp(const Transform* t, const Transform* stop);
// The parts of chainStamp: the stamp of an empty chain, and one transform added below a stamp.
uint64_t stampSeed(const Transform* stop);
uint64_t stampLevel(uint64_t above, const Transform* t);

// Bit of a layer index and the collision mask of a layer (layer_matrix.cpp).
unsigned layerBit(int layer);
unsigned matrixRow(int layer);
const std::array<unsigned, 32>& matrixRows();
uint32_t matrixVersion();

} // namespace physics_detail
} // namespace sm
