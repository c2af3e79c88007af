/*
 * Owns every object of the running game and drives it frame by frame through the one engine in
 * s_current. New objects join the owning map and the root list; their behaviours join a tick list
 * and a list of those not yet started. runFrame takes them through scenes, physics, pointer input,
 * first-frame hooks, ticks, routines, delayed calls, late ticks and drawing. Queued destruction
 * comes after that, because the earlier walks go by index and leave holes for what is gone.
 * Routines, delayed calls and queued destroys hold ids rather than pointers, and look them up
 * again before use.
 */
#include "platform/engine.h"

#include "platform/content.h"
#include "platform/event_log.h"
#include "platform/log.h"
#include "platform/main_thread.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

namespace sm {

namespace {
// Slack for comparing accumulated times. Sums of fractions such as 1/60 can land a hair short of a
// due time, which would push a step or a call to the next frame.
constexpr double kTimeEpsilon = 1e-7;
}

// Needs a living engine; code that may run before or after one asks exists() first.
Engine& Engine::get() {
    assert(s_current && "no engine");
    return *s_current;
}

bool Engine::exists() { return s_current != nullptr; }

// The clocks are static and outlive an engine, so each is put back here; an engine built after
// another was torn down starts again at frame 0. Both random streams begin with the same seed
// until reseedSceneRandom separates them.
Engine::Engine(EngineConfig config) : m_config(config), m_random(config.seed), m_sceneRandom(config.seed), m_scenes(*this) {
    if (s_current) {
        // A second engine would silently take over every object's hooks: a programming error.
        log::error("an engine already exists; only one may run at a time");
        std::abort();
    }
    s_current = this;
    Time::s_time = 0;
    Time::s_launchTime = 0;
    Time::s_launchDelta = 1.0 / 60.0;
    Time::s_paused = false;
    Time::s_fixedTime = 0;
    Time::s_delta = 1.0 / 60.0;
    Time::s_frame = 0;
    Time::s_physicsSteps = 0;
    Time::s_inPhysics = false;
    // Callbacks still queued from before must not run in this engine's first frame.
    MainThread::instance().clear();
}

void Engine::reseedSceneRandom(int buildIndex) {
    // Mixed so that neighbouring seeds and scenes give unrelated streams.
    const uint64_t index = static_cast<uint64_t>(static_cast<int64_t>(buildIndex));
    // The + 1 keeps scene 0 from multiplying to 0, which would leave the plain seed and repeat the
    // stream of m_random. Index -1 wraps to 0 here and does get the plain seed.
    m_sceneRandom.setSeed(m_config.seed ^ ((index + 1) * 0x9e3779b97f4a7c15ull));
}

// Trees go first because their hooks may still use the renderer, the physics and Engine::get();
// s_current is therefore cleared last. The root list is copied because freeTree erases from it.
Engine::~Engine() {
    // Free every realm, templates included, while the layers still exist to hear about it.
    for (SceneObject* r : std::vector<SceneObject*>(m_roots)) freeTree(*r);
    // A coroutine handle does not free its frame by itself, so routines still listed after the
    // trees are gone are destroyed by hand.
    for (auto& e : m_routines)
        if (e.handle) e.handle.destroy();
    m_routines.clear();
    m_invokes.clear();
    m_objects.clear();
    Content::reset();
    m_renderer.reset();
    m_physics.reset();
    MainThread::instance().clear();
    s_current = nullptr;
}

// ---------------------------------------------------------------- objects

SceneObject* Engine::createObject(std::string name, Transform* parent) {
    auto owned = std::make_unique<SceneObject>(std::move(name));
    SceneObject* o = owned.get();
    // The map is the sole owner; the pointers in m_roots and in parents' child lists are only
    // borrowed, and erasing the entry deletes the object.
    m_objects.emplace(o, std::move(owned));
    m_roots.push_back(o);
    Transform::noteHierarchyEdit();
    if (parent) {
        // The realm is taken over before the parent is set, so the object never hangs under a
        // parent while belonging to another realm.
        o->m_realm = parent->object().realm();
        o->transform().setParent(parent, false);
    }
    return o;
}

// Keeps the root list and the realms in step with the hierarchy. For a child the new parent must
// already be set, since the realm of the whole moved tree is read from it.
void Engine::rootChanged(SceneObject& object, bool isRoot) {
    noteStartableChange();
    Transform::noteHierarchyEdit();
    if (isRoot) {
        m_roots.push_back(&object);
        // A piece taken out of a persistent tree becomes an ordinary scene root, so the next
        // unloadSceneObjects frees it.
        if (object.m_realm == Realm::Persistent) object.m_realm = Realm::Scene;
    } else {
        m_roots.erase(std::remove(m_roots.begin(), m_roots.end(), &object), m_roots.end());
        const Realm parentRealm = object.transform().parent()->object().realm();
        object.forEachInTree([&](SceneObject& o) { o.m_realm = parentRealm; });
    }
}

// First pass of a copy: builds the objects and bare behaviours and records which old id became
// which new one. Field values follow in copyHierarchy, once every counterpart exists. Anything
// awaiting destruction is left out, so it has no entry in the map.
SceneObject* Engine::cloneTree(SceneObject& src, Transform* parent, std::map<ObjectId, ObjectId>& map,
                               std::vector<std::pair<Behaviour*, Behaviour*>>& pairs) {
    SceneObject* c = createObject(src.name(), nullptr);
    c->m_tag = src.m_tag;
    c->m_layer = src.m_layer;
    c->m_activeSelf = src.m_activeSelf;
    // Without a parent, the object's own flag is the whole answer.
    c->m_activeInHierarchy = src.m_activeSelf;
    Transform& t = c->transform();
    t.m_localPosition = src.transform().m_localPosition;
    t.m_localRotation = src.transform().m_localRotation;
    t.m_localScale = src.transform().m_localScale;
    if (parent) t.setParent(parent, false);
    map[src.id()] = c->id();
    for (const auto& b : src.behaviours()) {
        if (b->isPendingDestroy()) continue;
        auto nb = b->type().make();
        nb->m_enabled = b->m_enabled;
        Behaviour* raw = c->attach(std::move(nb), b->type(), false);
        map[b->id()] = raw->id();
        pairs.emplace_back(b.get(), raw);
    }
    for (Transform* child : std::vector<Transform*>(src.transform().children()))
        if (!child->object().isPendingDestroy()) cloneTree(child->object(), &t, map, pairs);
    return c;
}

// Two passes, because a field may refer to an object further down the tree. If objects 10 and 11
// are copied as 50 and 51, a reference to 11 becomes 51, while a reference to object 7 outside the
// tree stays 7.
SceneObject* Engine::copyHierarchy(SceneObject& original) {
    std::map<ObjectId, ObjectId> map;
    std::vector<std::pair<Behaviour*, Behaviour*>> pairs;
    SceneObject* root = cloneTree(original, nullptr, map, pairs);
    const Remap remap = [&map](ObjectId id) {
        auto it = map.find(id);
        return it == map.end() ? id : it->second;
    };
    for (auto& [from, to] : pairs) from->type().copy(*from, *to, remap);
    return root;
}

SceneObject* Engine::instantiate(SceneObject& original, Transform* parent, bool keepWorld) {
    SceneObject* root;
    {
        // No hook may see a half-built copy. The scope must end before runCreateHooks, which
        // returns at once while hooks are suspended.
        HookSuspension quiet;
        root = copyHierarchy(original);
        if (parent) {
            if (keepWorld) {
                // The copy carries only local values, which mean something else if the original
                // has a parent. Its world pose is set while the copy is still a root, then kept
                // through the parenting.
                root->transform().setPosition(original.transform().position());
                root->transform().setRotation(original.transform().rotation());
            }
            root->transform().setParent(parent, keepWorld);
        }
    }
    runCreateHooks(*root);
    return root;
}

SceneObject* Engine::instantiate(SceneObject& original, Vec3 position, Quat rotation, Transform* parent) {
    SceneObject* root;
    {
        HookSuspension quiet;
        root = copyHierarchy(original);
        if (parent) root->transform().setParent(parent, false);
        // Set after parenting, so the given pose is the final one whatever the parent's own pose
        // is.
        root->transform().setPosition(position);
        root->transform().setRotation(rotation);
    }
    runCreateHooks(*root);
    return root;
}

// Gives each behaviour onCreate and directly afterwards onEnable, before the next one on the
// object gets its turn. Objects that are inactive now are skipped and get their hooks from
// onActivationChanged when first activated.
void Engine::runCreateHooks(SceneObject& root) {
    if (root.isTemplate() || m_hookSuspension > 0) return;
    // Collect first: hooks may create or re-parent objects.
    std::vector<Ref<SceneObject>> tree;
    // The references turn empty when a hook frees an object, where plain pointers would dangle.
    root.forEachInTree([&](SceneObject& o) { tree.emplace_back(&o); });
    for (auto& ref : tree) {
        SceneObject* o = ref.get();
        if (!o || !o->activeInHierarchy() || o->isPendingDestroy()) continue;
        // Walked by index with the size read anew, since a hook may add behaviours and move the
        // vector's storage; those added are visited too.
        for (size_t i = 0; i < o->m_behaviours.size(); ++i) {
            Behaviour* b = o->m_behaviours[i].get();
            if (b->m_created || b->m_pendingDestroy) continue;
            // Set before the call, so that a hook which switches its own object off and on does
            // not get onCreate a second time.
            b->m_created = true;
            noteStartableChange();
            b->onCreate();
            if (!ref) break;
            // Tested after onCreate, which may have disabled the behaviour or deactivated the
            // object. m_enabledState pairs the hooks: onEnable and onDisable alternate.
            if (b->m_enabled && o->activeInHierarchy() && !b->m_enabledState) {
                b->m_enabledState = true;
                b->onEnable();
            }
        }
    }
}

// Activation gives a late onCreate to behaviours that never had one. Deactivation stops routines,
// even those of a disabled behaviour, but leaves delayed calls pending.
void Engine::onActivationChanged(SceneObject& object, bool nowActive) {
    if (m_hookSuspension > 0) return;
    for (size_t i = 0; i < object.m_behaviours.size(); ++i) {
        Behaviour* b = object.m_behaviours[i].get();
        if (b->m_pendingDestroy) continue;
        if (nowActive) {
            if (!b->m_created) {
                b->m_created = true;
                noteStartableChange();
                b->onCreate();
            }
            if (b->m_enabled && object.activeInHierarchy() && !b->m_enabledState) {
                b->m_enabledState = true;
                b->onEnable();
            }
        } else {
            if (b->m_enabledState) {
                b->m_enabledState = false;
                b->onDisable();
            }
            stopRoutines(*b);
        }
    }
}

// Each behaviour remembers its place in both lists, so it can be taken out without a search.
// m_behaviourIdle runs parallel to m_behaviours and must change size with it.
void Engine::registerBehaviour(Behaviour* b) {
    b->m_slot = m_behaviours.size();
    m_behaviours.push_back(b);
    m_behaviourIdle.push_back(b->m_idleTicks);
    b->m_unstartedSlot = m_unstarted.size();
    m_unstarted.push_back(b);
    noteStartableChange();
}

// Closes the holes in place, keeping the order: [A, null, C] becomes [A, C] and C's slot goes from
// 2 to 1. It must not run during a walk over the list, as the indices shift.
void Engine::compactBehaviours() {
    if (!m_listHasHoles) return;
    size_t j = 0;
    for (size_t i = 0; i < m_behaviours.size(); ++i) {
        Behaviour* b = m_behaviours[i];
        if (!b) continue;
        b->m_slot = j;
        m_behaviourIdle[j] = m_behaviourIdle[i];
        m_behaviours[j++] = b;
    }
    m_behaviours.resize(j);
    m_behaviourIdle.resize(j);
    m_listHasHoles = false;
}

void Engine::destroy(SceneObject* object, double delay) {
    if (!object || object->isTemplate()) return;
    if (delay > 0) {
        // Nothing is marked until the delay is over. An object freed sooner by other means is
        // simply not found by its id then.
        m_delayedDestroys.push_back({object->id(), Time::timeAsDouble() + delay});
        return;
    }
    if (object->m_pendingDestroy) return;
    // The whole tree is marked at once, so its behaviours get no first-frame hook or delayed call
    // for the rest of the frame. Only the root is queued, since freeTree takes the descendants
    // along.
    object->forEachInTree([](SceneObject& o) {
        o.m_pendingDestroy = true;
        for (auto& b : o.m_behaviours) b->m_pendingDestroy = true;
    });
    m_destroyQueue.push_back(object->id());
}

void Engine::destroy(Behaviour* behaviour) {
    if (!behaviour || behaviour->m_pendingDestroy || behaviour->object().isTemplate()) return;
    behaviour->m_pendingDestroy = true;
    m_destroyQueue.push_back(behaviour->id());
}

// Works on the whole tree up to its root, even when called for a child, because unloading decides
// by the root's realm.
void Engine::dontDestroyOnLoad(SceneObject& object) {
    SceneObject& root = object.transform().root().object();
    if (root.isTemplate()) return;
    root.forEachInTree([](SceneObject& o) { o.m_realm = Realm::Persistent; });
    noteStartableChange();
    Transform::noteHierarchyEdit();
}

void Engine::makeTemplate(SceneObject& root) {
    root.forEachInTree([this](SceneObject& o) {
        o.m_realm = Realm::Template;
        // A template's behaviours never get a hook: the frame's walks over the behaviours leave
        // them out (holes, compacted at the end of a frame, as the list may be being walked).
        for (auto& b : o.m_behaviours) {
            if (b->m_slot < m_behaviours.size() && m_behaviours[b->m_slot] == b.get()) {
                m_behaviours[b->m_slot] = nullptr;
                m_listHasHoles = true;
            }
            // A slot counts only while it still holds this behaviour: started ones have SIZE_MAX
            // here, and a second call for the same tree finds null.
            if (b->m_unstartedSlot < m_unstarted.size() && m_unstarted[b->m_unstartedSlot] == b.get())
                m_unstarted[b->m_unstartedSlot] = nullptr;
        }
    });
    noteStartableChange();
    Transform::noteHierarchyEdit();
}

// Removes what the engine keeps about a behaviour, but does not delete it; the caller then drops
// it from its object's list.
void Engine::freeBehaviour(Behaviour* b) {
    stopRoutines(*b);
    cancelInvokes(*b, nullptr);
    // A hole, not an erase: the list may be being walked; compacted at the end of the frame.
    if (b->m_slot < m_behaviours.size() && m_behaviours[b->m_slot] == b) m_behaviours[b->m_slot] = nullptr;
    if (b->m_unstartedSlot < m_unstarted.size() && m_unstarted[b->m_unstartedSlot] == b)
        m_unstarted[b->m_unstartedSlot] = nullptr;
    m_listHasHoles = true;
}

// Frees a tree at once, in stages: all hooks, then the listeners, then unlinking, then deletion.
// Hooks can thus still reach the other objects of the tree.
void Engine::freeTree(SceneObject& root) {
    std::vector<SceneObject*> tree;
    root.forEachInTree([&](SceneObject& o) { tree.push_back(&o); });
    Ref<SceneObject> rootRef(&root);
    for (SceneObject* o : tree) {
        // Unloading and teardown come here without destroy(), so the marks are set here as well.
        o->m_pendingDestroy = true;
        for (size_t i = 0; i < o->m_behaviours.size(); ++i) {
            Behaviour* b = o->m_behaviours[i].get();
            b->m_pendingDestroy = true;
            if (b->m_enabledState) {
                b->m_enabledState = false;
                b->onDisable();
            }
            // Only those that had onCreate get onDestroy, which leaves out templates and objects
            // that were never active.
            if (b->m_created) b->onDestroy();
        }
    }
    for (SceneObject* o : tree)
        for (auto& l : m_destroyListeners) l(*o);
    // A hook or listener may itself have freed this tree; the collected pointers are then dead and
    // must not be touched.
    if (!rootRef) return;
    Transform::noteHierarchyEdit();
    if (Transform* p = root.transform().parent()) {
        auto& sib = p->m_children;
        sib.erase(std::remove(sib.begin(), sib.end(), &root.transform()), sib.end());
        root.transform().m_parent = nullptr;
    } else {
        m_roots.erase(std::remove(m_roots.begin(), m_roots.end(), &root), m_roots.end());
    }
    // Has to come before the deletion, as the test needs the objects and their parent links.
    if (m_pressed.get() && m_pressed->transform().isChildOf(root.transform())) m_pressed.reset();
    // Children before parents, so no object outlives its parent's pointer.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        SceneObject* o = *it;
        for (auto& b : o->m_behaviours) freeBehaviour(b.get());
        o->m_behaviours.clear();
        // The children were deleted earlier in this reverse walk, so these pointers are already
        // stale.
        o->m_transform.m_children.clear();
        m_objects.erase(o);
    }
}

// Delayed destroys that are due join the queue first, so they are freed in this same call.
void Engine::destroyPending() {
    const double now = Time::timeAsDouble();
    for (size_t i = 0; i < m_delayedDestroys.size();) {
        if (m_delayedDestroys[i].due <= now + kTimeEpsilon) {
            auto* o = static_cast<SceneObject*>(ObjectRegistry::instance().find(m_delayedDestroys[i].object));
            // The entry goes before destroy() runs, and the index stays put because the next entry
            // has moved into its place.
            m_delayedDestroys.erase(m_delayedDestroys.begin() + static_cast<long>(i));
            if (o) destroy(o);
        } else {
            ++i;
        }
    }
    // Hooks of the destroyed may destroy more; keep going until the queue stays empty.
    while (!m_destroyQueue.empty()) {
        std::vector<ObjectId> queue;
        // Hooks append to m_destroyQueue, so the loop walks a private copy and the additions make
        // up the next round.
        queue.swap(m_destroyQueue);
        for (ObjectId id : queue) {
            Object* o = ObjectRegistry::instance().find(id);
            // Already freed, for instance along with a parent that stood earlier in the queue.
            if (!o) continue;
            if (auto* so = dynamic_cast<SceneObject*>(o)) {
                freeTree(*so);
            } else if (auto* b = dynamic_cast<Behaviour*>(o)) {
                if (b->m_enabledState) {
                    b->m_enabledState = false;
                    b->onDisable();
                }
                if (b->m_created) b->onDestroy();
                SceneObject& owner = b->object();
                freeBehaviour(b);
                auto& list = owner.m_behaviours;
                list.erase(std::remove_if(list.begin(), list.end(), [b](const auto& p) { return p.get() == b; }),
                           list.end());
            }
        }
    }
    compactBehaviours();
}

void Engine::unloadSceneObjects() {
    m_pressed.reset();
    for (SceneObject* r : std::vector<SceneObject*>(m_roots))
        if (r->realm() == Realm::Scene && m_objects.count(r)) freeTree(*r);
    // Delays set on persistent objects keep counting across the scene change.
    std::erase_if(m_delayedDestroys, [](const DelayedDestroy& d) { return !ObjectRegistry::instance().find(d.object); });
}

// Templates share the root list with live objects and have to be filtered out.
std::vector<SceneObject*> Engine::roots() const {
    std::vector<SceneObject*> out;
    for (SceneObject* r : m_roots)
        if (r->realm() != Realm::Template) out.push_back(r);
    return out;
}

// Results come root by root in tree order, active objects only. A tree walk cannot be cut short,
// so with firstOnly the empty test ignores later matches and the break skips the remaining roots.
std::vector<SceneObject*> Engine::findLive(const std::function<bool(const SceneObject&)>& match, bool firstOnly) const {
    std::vector<SceneObject*> out;
    for (SceneObject* root : m_roots) {
        if (root->realm() == Realm::Template) continue;
        root->forEachInTree([&](SceneObject& o) {
            if ((!firstOnly || out.empty()) && o.activeInHierarchy() && match(o)) out.push_back(&o);
        });
        if (firstOnly && !out.empty()) break;
    }
    return out;
}

SceneObject* Engine::findWithTag(const std::string& tag) const {
    auto found = findLive([&](const SceneObject& o) { return o.tag() == tag; }, true);
    return found.empty() ? nullptr : found.front();
}

std::vector<SceneObject*> Engine::findAllWithTag(const std::string& tag) const {
    return findLive([&](const SceneObject& o) { return o.tag() == tag; }, false);
}

SceneObject* Engine::find(const std::string& name) const {
    auto found = findLive([&](const SceneObject& o) { return o.name() == name; }, true);
    return found.empty() ? nullptr : found.front();
}

// ---------------------------------------------------------------- routines and delayed calls

void Engine::addRoutine(Behaviour& owner, Routine::Handle handle) {
    // The engine now owns the handle. The frame number keeps a routine started in frame 10 with a
    // frame or seconds wait from resuming before frame 11.
    m_routines.push_back({owner.id(), handle, ++m_seq, Time::frameCount()});
}

// May be called by a routine on its own owner. A running coroutine must not be destroyed, so
// resumeOne does that after it suspends. Entries are emptied, not erased, because resumeRoutines
// may be walking them.
void Engine::stopRoutines(const Behaviour& owner) {
    for (auto& e : m_routines) {
        if (!e.handle || e.owner != owner.id()) continue;
        if (e.handle == m_running) {
            m_runningStopped = true; // destroyed once it suspends
        } else {
            e.handle.destroy();
        }
        e.handle = {};
    }
}

void Engine::addInvoke(Behaviour& owner, const std::string& name, double delay, std::function<void()> fn) {
    // A negative delay counts as zero. The sequence number settles the order of calls due at the
    // same moment.
    m_invokes.push_back({owner.id(), name, Time::timeAsDouble() + std::max(0.0, delay), ++m_seq, std::move(fn)});
}

void Engine::cancelInvokes(const Behaviour& owner, const std::string* name) {
    std::erase_if(m_invokes, [&](const InvokeEntry& e) { return e.owner == owner.id() && (!name || e.name == *name); });
}

bool Engine::hasInvoke(const Behaviour& owner, const std::string& name) const {
    for (const auto& e : m_invokes)
        if (e.owner == owner.id() && e.name == name) return true;
    return false;
}

void Engine::resumeOne(RoutineEntry& entry) {
    // Copied first: the resumed routine may start others, which can move the list and leave
    // `entry` dangling.
    Routine::Handle h = entry.handle;
    m_running = h;
    m_runningStopped = false;
    h.resume();
    m_running = {};
    if (m_runningStopped || h.done()) {
        h.destroy();
        m_runningStopped = false;
        // The entry may have moved when the routine started others.
        for (auto& e : m_routines)
            if (e.handle == h) e.handle = {};
    }
}

// Called with true in every physics step and with false once per unpaused frame. The count is
// fixed at the start, so routines started during the pass wait for the next one.
void Engine::resumeRoutines(bool physicsStep) {
    const double now = Time::timeAsDouble();
    const uint64_t frame = Time::frameCount();
    const size_t count = m_routines.size();
    for (size_t i = 0; i < count; ++i) {
        Routine::Handle h = m_routines[i].handle;
        if (!h) continue;
        auto* owner = static_cast<Behaviour*>(ObjectRegistry::instance().find(m_routines[i].owner));
        if (!owner) {
            h.destroy();
            m_routines[i].handle = {};
            continue;
        }
        const RoutineWait& w = h.promise().wait;
        bool due = false;
        switch (w.kind) {
        case RoutineWait::Kind::PhysicsStep: due = physicsStep; break;
        case RoutineWait::Kind::Frame: due = !physicsStep && frame > m_routines[i].frameStarted; break;
        case RoutineWait::Kind::Seconds:
            due = !physicsStep && frame > m_routines[i].frameStarted && now + kTimeEpsilon >= w.until;
            break;
        // Unlike frame and seconds waits, this does not look at the starting frame, so it can
        // resume in the frame it began.
        case RoutineWait::Kind::Until: due = !physicsStep && w.ready && w.ready(); break;
        case RoutineWait::Kind::None: due = !physicsStep; break;
        }
        if (!due) continue;
        // Set before resuming, since the next wait counts from here. A routine resumed by a
        // physics step that then waits for a frame is not resumed again later in the same frame.
        m_routines[i].frameStarted = frame;
        resumeOne(m_routines[i]);
    }
    std::erase_if(m_routines, [](const RoutineEntry& e) { return !e.handle; });
}

void Engine::runDueInvokes() {
    const double now = Time::timeAsDouble();
    // Due calls are moved out before any runs, because a call may add or cancel others. One added
    // now with zero delay waits for the next frame.
    std::vector<InvokeEntry> due;
    for (size_t i = 0; i < m_invokes.size();) {
        if (m_invokes[i].due <= now + kTimeEpsilon) {
            due.push_back(std::move(m_invokes[i]));
            m_invokes.erase(m_invokes.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // Within a frame, calls run by due time and not by when they were added: one due at 1.01 goes
    // before one due at 1.02.
    std::stable_sort(due.begin(), due.end(), [](const InvokeEntry& a, const InvokeEntry& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (auto& e : due) {
        // Looked up just before each call, as an earlier one may have destroyed this owner.
        auto* owner = static_cast<Behaviour*>(ObjectRegistry::instance().find(e.owner));
        if (!owner || owner->isPendingDestroy()) continue;
        e.fn();
    }
}

// ---------------------------------------------------------------- the frame

// Behaviour::isActiveAndEnabled, inlined for the frame's walks over every behaviour.
bool Engine::live(const Behaviour* b) {
    return b->m_enabled && b->m_created && b->m_object && b->m_object->activeInHierarchy() && !b->m_object->isTemplate();
}

template <class F> void Engine::forEachLive(uint8_t idleMask, F&& f) {
    // New behaviours join from the next pass; destroyed ones stay in the list until the frame ends.
    // Those whose class leaves this tick to the base are passed over.
    // The idle bits are also kept beside the list, so a behaviour known to pass over this tick is
    // not even looked at; they only ever gain bits, learnt by the tick itself.
    const size_t count = m_behaviours.size();
    // Repeats the mask in each of eight bytes: 2 becomes 0x0202020202020202. A group is skipped
    // only if all eight have the bit; otherwise the entries are tested singly.
    const uint64_t allIdle = 0x0101010101010101ull * idleMask;
    for (size_t i = 0; i < count; ++i) {
        // Eight at a time over the long runs of those that pass over it.
        while (i + 8 <= count) {
            uint64_t eight;
            // Copied because `i` need not be a multiple of eight, and a direct read could be
            // misaligned.
            std::memcpy(&eight, m_behaviourIdle.data() + i, sizeof eight);
            if ((eight & allIdle) != allIdle) break;
            i += 8;
        }
        if (i >= count) break;
        if (m_behaviourIdle[i] & idleMask) continue;
        Behaviour* b = m_behaviours[i];
        if (!b) continue;
        if (!(b->m_idleTicks & idleMask) && live(b)) f(b);
        // The tick may have freed the behaviour, which leaves null in the slot; its bits are read
        // only if it is still there.
        if (m_behaviours[i] == b) m_behaviourIdle[i] = b->m_idleTicks;
    }
}

void Engine::runFirstFrameHooks() {
    // Only those not yet started are looked at, in creation order, and only after something may
    // have made one ready; a first-frame hook may create behaviours that also need theirs before
    // the tick (what the hooks change is looked at again next time).
    // While paused only those that run while paused start; the rest are looked at again on resume.
    if (m_unstartedChecked == s_startableChanges) return;
    // Noted before the hooks run, so a change they make leaves the two counters different and the
    // next call scans again.
    m_unstartedChecked = s_startableChanges;
    const bool paused = Time::s_paused;
    for (size_t i = 0; i < m_unstarted.size(); ++i) {
        Behaviour* b = m_unstarted[i];
        if (b && !b->m_started && !b->m_pendingDestroy && live(b) && (!paused || b->m_runsWhilePaused)) {
            b->m_started = true;
            b->onFirstFrame();
        }
    }
    size_t kept = 0;
    for (Behaviour* b : m_unstarted) {
        if (!b) continue;
        if (b->m_started) {
            // Marks it as in no slot, so the checks in freeBehaviour and makeTemplate pass it by.
            b->m_unstartedSlot = SIZE_MAX;
            continue;
        }
        b->m_unstartedSlot = kept;
        m_unstarted[kept++] = b;
    }
    m_unstarted.resize(kept);
}

void Engine::restartFixedSteps() {
    // The first scene of a launch is activated before any frame runs; the first one after it, at the
    // end of a frame, sets the part of a step that every later scene starts with. The fixed clock
    // moves by as much as the next step does.
    if (Time::frameCount() == 0) return;
    if (!m_sceneStepPhase) {
        m_sceneStepPhase = m_physicsAccumulator;
        return;
    }
    // Keeps fixed time plus accumulator unchanged: with 0.012 accumulated and a saved part of
    // 0.004, the clock gains 0.008 and the accumulator falls to 0.004.
    Time::s_fixedTime += m_physicsAccumulator - *m_sceneStepPhase;
    m_physicsAccumulator = *m_sceneStepPhase;
}

// Turns uneven frames into equal steps and carries the rest over. With a step of 0.02 and frames
// of 0.0167, the first frame takes no step, the second takes one and leaves about 0.0133.
void Engine::physicsPhase() {
    m_physicsAccumulator += Time::s_delta;
    const double fixed = Time::s_fixedDelta;
    int steps = 0;
    while (m_physicsAccumulator + kTimeEpsilon >= fixed) {
        if (steps >= m_config.maxPhysicsStepsPerFrame) {
            m_physicsAccumulator = 0; // drop the backlog rather than spiral
            break;
        }
        Time::s_inPhysics = true;
        runFirstFrameHooks();
        forEachLive(Behaviour::kIdlePhysicsTick, [](Behaviour* b) {
            // A behaviour that became live during this very walk has not had onFirstFrame yet and
            // waits.
            if (b->m_started) b->physicsTick();
        });
        if (m_physics) {
            m_physics->step(static_cast<float>(fixed));
            m_physics->dispatchEvents();
        }
        resumeRoutines(true);
        Time::s_inPhysics = false;
        Time::s_fixedTime += fixed;
        ++Time::s_physicsSteps;
        m_physicsAccumulator -= fixed;
        ++steps;
    }
}

void Engine::pointerPhase() {
    const Vec2 pos = m_input.pointerPosition();
    // Stops as soon as a hook frees the object, and tests each behaviour just before its call,
    // since an earlier hook may have disabled it.
    auto send = [](SceneObject* o, void (Behaviour::*hook)()) {
        if (!o) return;
        Ref<SceneObject> ref(o);
        for (size_t i = 0; ref && i < o->m_behaviours.size(); ++i) {
            Behaviour* b = o->m_behaviours[i].get();
            if (b->isActiveAndEnabled()) (b->*hook)();
        }
    };
    if (m_input.pointerDown() && m_picker) {
        SceneObject* hit = m_picker(pos);
        // Under a pause a press reaches only what runs while paused. A press begun before the pause
        // still gets its leave and release: they end it, they start nothing.
        if (hit && Time::s_paused &&
            std::none_of(hit->m_behaviours.begin(), hit->m_behaviours.end(),
                         [](const auto& b) { return b->m_runsWhilePaused; }))
            hit = nullptr;
        m_pressed = hit;
        m_pressedInside = hit != nullptr;
        send(hit, &Behaviour::onPress);
    }
    if (m_pressed && m_pressedInside && m_input.pointerHeld() && m_picker) {
        if (m_picker(pos) != m_pressed.get()) {
            // Leaving is reported once per press; coming back over the object does not set this
            // again.
            m_pressedInside = false;
            send(m_pressed.get(), &Behaviour::onPointerLeave);
        }
    }
    if (m_input.pointerUp()) {
        SceneObject* pressed = m_pressed.get();
        // Cleared before the hooks run, so the press is over by then. The release is sent even if
        // the pointer had left the object.
        m_pressed.reset();
        m_pressedInside = false;
        send(pressed, &Behaviour::onRelease);
    }
}

void Engine::setPaused(bool paused) {
    if (m_paused == paused) return;
    // runFrame reads this once, after the callbacks, so a pause set by a tick takes effect in the
    // next frame.
    m_paused = paused;
    // What could not start while the game stood still starts now.
    if (!paused) noteStartableChange();
}

void Engine::runFrame() {
    // A stall of 3 seconds counts as 0.1, so the game does not leap ahead after it.
    double delta = m_config.simulatedClock ? 1.0 / 60.0 : std::clamp(m_realDelta, 0.0, 0.1);
    // A replayed windowed recording brings its own frame lengths.
    if (m_config.simulatedClock)
        if (const auto d = m_input.scriptedDelta(Time::s_launchTime)) delta = *d;
    Time::s_launchDelta = delta;
    m_input.noteFrame(Time::s_launchTime, delta);
    m_input.beginFrame(Time::s_launchTime);
    MainThread::instance().runDue(Time::s_launchTime);
    // Decided after the callbacks, so that the frame in which an ad closes already moves.
    const bool paused = m_paused;
    Time::s_paused = paused;
    Time::s_delta = paused ? 0 : delta;
    const auto ticks = [paused](Behaviour* b) { return b->m_started && (!paused || b->m_runsWhilePaused); };
    m_scenes.update();
    if (!paused) physicsPhase();
    pointerPhase();
    // Needed even after physicsPhase, which may have taken no step, and for what the pointer hooks
    // have just created.
    runFirstFrameHooks();
    forEachLive(Behaviour::kIdleFrameTick, [&](Behaviour* b) {
        if (ticks(b)) b->frameTick();
    });
    if (!paused) {
        resumeRoutines(false);
        runDueInvokes();
    }
    forEachLive(Behaviour::kIdleLateTick, [&](Behaviour* b) {
        if (ticks(b)) b->lateTick();
    });
    if (m_renderer) m_renderer->render();
    destroyPending();
    m_scenes.endOfFrame();
    // The clocks move at the end, so the first frame runs at time 0. Under a pause game time
    // stands still while launch time goes on.
    Time::s_time += Time::s_delta;
    Time::s_launchTime += delta;
    ++Time::s_frame;
}

void Engine::runFrames(uint64_t frames) {
    // A quit requested during a frame lets that frame finish and stops before the next.
    for (uint64_t i = 0; i < frames && !m_quit; ++i) runFrame();
}

} // namespace sm
