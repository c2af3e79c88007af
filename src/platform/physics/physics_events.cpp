// Trigger and collision events: after each step the pairs in contact are compared with the previous
// step's pairs, keyed by creation serials (never pointers), and the differences are queued; the
// engine then asks for them to be delivered, outside Bullet.
#include "platform/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene_object.h"

#include <limits>

namespace sm::physics_detail {

namespace {

// A new solid contact counts once the shapes are this close (m); it then lasts while Bullet keeps
// any contact point for the pair (within its breaking threshold), so resting contacts never flicker.
constexpr float kContactEnter = 0.001f;
// A trigger pair begins on overlap and ends once the shapes are this far apart (m).
constexpr float kTriggerStay = 0.005f;

PairKey keyOf(uint64_t a, uint64_t b) {
    return a < b ? PairKey{a, b} : PairKey{b, a};
}

// The collider a contact-query wrapper stands for: its own shape, or (for a compound piece or a
// mesh triangle) the nearest enclosing shape that carries a record.
const ColliderRecord* recordOf(const btCollisionObjectWrapper* w) {
    for (; w; w = w->m_parent)
        if (void* p = w->getCollisionShape()->getUserPointer()) return static_cast<const ColliderRecord*>(p);
    return nullptr;
}

struct TriggerQuery final : btCollisionWorld::ContactResultCallback {
    struct Found {
        const ColliderRecord* a = nullptr; // lower serial
        const ColliderRecord* b = nullptr;
        float distance = std::numeric_limits<float>::infinity();
    };
    std::map<PairKey, Found>& found;
    explicit TriggerQuery(std::map<PairKey, Found>& out) : found(out) {
        m_closestDistanceThreshold = kTriggerStay;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        const ColliderRecord* c0 = recordOf(w0);
        const ColliderRecord* c1 = recordOf(w1);
        if (!c0 || !c1 || c0 == c1) return 0;
        if (!c0->trigger && !c1->trigger) return 0;
        if (c0->owner && c0->owner == c1->owner) return 0;
        if (c0->serial > c1->serial) std::swap(c0, c1);
        Found& f = found[PairKey{c0->serial, c1->serial}];
        f.a = c0;
        f.b = c1;
        f.distance = std::min(f.distance, cp.getDistance());
        return 0;
    }
};

// Velocity of a body's material at a point as it was before the step: the speed of approach, which
// the solver has already taken away by the time the contact is seen.
btVector3 velocityAt(const BodyRecord* b, const btVector3& p) {
    if (!b || !b->body) return btVector3(0, 0, 0);
    return b->preStepVelocity + b->preStepSpin.cross(p - b->body->getCenterOfMassPosition());
}

} // namespace

void PhysicsWorld::collectTriggers() {
    std::map<PairKey, TriggerQuery::Found> found;
    TriggerQuery query(found);
    btBroadphasePairArray& pairs = m_broadphase->getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        auto* o0 = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
        if (!((o0->getCollisionFlags() | o1->getCollisionFlags()) &
              btCollisionObject::CF_NO_CONTACT_RESPONSE))
            continue;
        m_world->contactPairTest(o0, o1, query);
    }
    std::map<PairKey, TriggerState> now;
    for (auto& [key, f] : found) {
        const bool was = m_triggerPairs.count(key) != 0;
        if (!was && f.distance > 0) continue;
        now[key] = TriggerState{Ref<Collider>(f.a->collider), Ref<Collider>(f.b->collider)};
    }
    for (auto& [key, state] : m_triggerPairs)
        if (!now.count(key)) {
            m_events.push_back({Event::Kind::TriggerExit, state.a, state.b, {}});
            m_events.push_back({Event::Kind::TriggerExit, state.b, state.a, {}});
        }
    for (auto& [key, state] : now)
        if (!m_triggerPairs.count(key)) {
            m_events.push_back({Event::Kind::TriggerEnter, state.a, state.b, {}});
            m_events.push_back({Event::Kind::TriggerEnter, state.b, state.a, {}});
        }
    m_triggerPairs = std::move(now);
}

void PhysicsWorld::collectContacts() {
    // Contacts are kept per pair of actors (a rigid body, or a static collider), so a body of many
    // pieces gets one entry however its pieces share Bullet's few contact points.
    std::vector<std::pair<PairKey, ContactFound>>& found = m_contactScratch;
    found.clear();
    std::vector<PairKey>& now = m_contactKeysScratch;
    now.clear();
    // Which of the pairs in contact before still are; the new ones come in key order below.
    std::vector<char>& stillInContact = m_stillInContactScratch;
    stillInContact.assign(m_contactPairs.size(), 0);
    const int manifolds = m_dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = m_dispatcher->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const Tag t0 = tagOf(m->getBody0());
        const Tag t1 = tagOf(m->getBody1());
        if (t0.kind == kNoRecord || t1.kind == kNoRecord) continue;
        if (!isDynamic(t0.kind == kBodyRecord ? t0.body : nullptr) &&
            !isDynamic(t1.kind == kBodyRecord ? t1.body : nullptr))
            continue;
        const uint64_t actor0 = t0.kind == kBodyRecord ? t0.body->serial : t0.collider->serial;
        const uint64_t actor1 = t1.kind == kBodyRecord ? t1.body->serial : t1.collider->serial;
        const PairKey key = keyOf(actor0, actor1);
        // A pair already in contact only has to show one point between known pieces to stay so;
        // the point details matter only to the event of a new contact.
        if (auto known = std::lower_bound(m_contactPairs.begin(), m_contactPairs.end(), key);
            known != m_contactPairs.end() && *known == key) {
            char& stays = stillInContact[static_cast<size_t>(known - m_contactPairs.begin())];
            for (int k = 0; k < points && !stays; ++k) {
                const btManifoldPoint& p = m->getContactPoint(k);
                if (colliderOf(m->getBody0(), p.m_index0) && colliderOf(m->getBody1(), p.m_index1)) stays = 1;
            }
            continue;
        }
        const bool swapped = actor0 > actor1;
        ContactFound f;
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            const ColliderRecord* c0 = colliderOf(m->getBody0(), p.m_index0);
            const ColliderRecord* c1 = colliderOf(m->getBody1(), p.m_index1);
            if (!c0 || !c1) continue;
            f.impulse += p.getAppliedImpulse();
            if (p.getDistance() >= f.distance) continue;
            f.distance = p.getDistance();
            f.point = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
            f.a = swapped ? c1 : c0;
            f.b = swapped ? c0 : c1;
            // Bullet's normal points from body 1 toward body 0.
            f.normalOnB = swapped ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
        }
        if (!f.a) continue;
        f.bodyA = t0.kind == kBodyRecord ? t0.body : nullptr;
        f.bodyB = t1.kind == kBodyRecord ? t1.body : nullptr;
        if (swapped) std::swap(f.bodyA, f.bodyB);
        f.order = i;
        found.emplace_back(key, f);
    }
    // The new pairs, one entry each (compound pairs have a manifold per pair of pieces), in key
    // order; a pair's manifolds keep their order, so they merge the same way every run.
    std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) {
        if (x.first < y.first) return true;
        if (y.first < x.first) return false;
        return x.second.order < y.second.order;
    });
    size_t merged = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        if (merged > 0 && found[merged - 1].first == found[i].first) {
            ContactFound& into = found[merged - 1].second;
            const ContactFound& from = found[i].second;
            const float impulse = into.impulse + from.impulse;
            if (from.distance < into.distance) into = from;
            into.impulse = impulse;
        } else {
            found[merged++] = found[i];
        }
    }
    found.resize(merged);

    for (auto& [key, f] : found) {
        if (f.distance > kContactEnter) continue;
        now.push_back(key);
        const btVector3 va = velocityAt(f.bodyA, f.point), vb = velocityAt(f.bodyB, f.point);
        Event ea{Event::Kind::CollisionEnter, Ref<Collider>(f.a->collider), Ref<Collider>(f.b->collider), {}};
        ea.collision.point = toVec(f.point);
        ea.collision.normal = toVec(f.normalOnB);
        ea.collision.relativeVelocity = toVec(va - vb);
        ea.collision.impulse = f.impulse;
        Event eb{Event::Kind::CollisionEnter, Ref<Collider>(f.b->collider), Ref<Collider>(f.a->collider), {}};
        eb.collision.point = toVec(f.point);
        eb.collision.normal = -toVec(f.normalOnB);
        eb.collision.relativeVelocity = toVec(vb - va);
        eb.collision.impulse = f.impulse;
        m_events.push_back(ea);
        m_events.push_back(eb);
    }
    // Both lists are sorted and share no key: merged, they are the pairs in contact now.
    std::vector<PairKey>& inContact = m_contactMergeScratch;
    inContact.clear();
    size_t next = 0;
    for (size_t i = 0; i < m_contactPairs.size(); ++i) {
        if (!stillInContact[i]) continue;
        while (next < now.size() && now[next] < m_contactPairs[i]) inContact.push_back(now[next++]);
        inContact.push_back(m_contactPairs[i]);
    }
    inContact.insert(inContact.end(), now.begin() + static_cast<long>(next), now.end());
    m_contactPairs.swap(inContact);
}

void PhysicsWorld::forgetPairsOf(uint64_t serial) {
    std::erase_if(m_triggerPairs,
                  [serial](const auto& e) { return e.first.a == serial || e.first.b == serial; });
    std::erase_if(m_contactPairs, [serial](const PairKey& k) { return k.a == serial || k.b == serial; });
}

void PhysicsWorld::dispatchEvents() {
    std::vector<Event> events;
    events.swap(m_events);
    for (const Event& e : events)
        deliver(e);
}

void PhysicsWorld::deliver(const Event& e) {
    auto alive = [](const Ref<Collider>& c) {
        const Collider* p = c.get();
        return p && p->isActiveAndEnabled() && !p->isPendingDestroy() && !p->object().isPendingDestroy();
    };
    if (!alive(e.self) || !alive(e.other)) return;
    Collider* self = e.self.get();
    SceneObject* targets[2] = {&self->object(), nullptr};
    if (RigidBody* rb = self->attachedRigidBody(); rb && &rb->object() != targets[0])
        targets[1] = &rb->object();
    for (SceneObject* target : targets) {
        if (!target) continue;
        Ref<SceneObject> ref(target);
        for (size_t i = 0; ref && i < target->behaviours().size(); ++i) {
            // A hook may disable, deactivate or destroy either side: check again before each call.
            if (!alive(e.self) || !alive(e.other)) return;
            Behaviour* b = target->behaviours()[i].get();
            if (!b->isActiveAndEnabled() || b->isPendingDestroy()) continue;
            Collider& other = *e.other.get();
            switch (e.kind) {
            case Event::Kind::TriggerEnter:
                b->onTriggerEnter(other);
                break;
            case Event::Kind::TriggerExit:
                b->onTriggerExit(other);
                break;
            case Event::Kind::CollisionEnter: {
                Collision c = e.collision;
                c.collider = &other;
                c.object = &other.object();
                c.body = other.attachedRigidBody();
                b->onCollisionEnter(c);
                break;
            }
            }
        }
    }
}

} // namespace sm::physics_detail
