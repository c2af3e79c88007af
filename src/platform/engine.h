// The engine: owns every scene object, runs the frame, keeps routines, delayed calls and deferred
// destruction, and holds the seams that the physics, rendering and audio layers fill.
//
// A frame: input and service callbacks (on the launch clock) -> zero or more physics steps (first-frame
// hooks, physics ticks, world step, trigger and collision events, routines waiting for a physics step) ->
// press/release/leave hooks -> first-frame hooks, frame ticks -> due routines and delayed calls -> late ticks
// -> render -> deferred destruction and scene replacement.
#pragma once

#include "platform/input.h"
#include "platform/random.h"
#include "platform/scene_object.h"
#include "platform/scenes.h"
#include "platform/time.h"
#include "platform/wall_clock.h"

#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sm {

// Seam for the physics layer: one world stepped by the engine.
class PhysicsBackend {
public:
    virtual ~PhysicsBackend() = default;
    // Advances the world by one fixed step (seconds) and collects contact changes.
    virtual void step(float dt) = 0;
    // Sends the trigger and collision hooks collected by the last step.
    virtual void dispatchEvents() = 0;
};

// Seam for the renderer: draws the frame (null in headless runs without screenshots).
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void render() = 0;
};

// What pointer hooks need: the object whose collider the camera ray through a pixel hits first
// ("Ignore Raycast" excluded), or nullptr.
using PointerPicker = std::function<SceneObject*(Vec2 pixel)>;

struct EngineConfig {
    bool simulatedClock = true; // exactly 1/60 s per frame
    int maxPhysicsStepsPerFrame = 8;
    uint64_t seed = 1;
};

class Engine {
public:
    // The live engine. Exactly one exists at a time.
    static Engine& get();
    // Called wherever a behaviour may have become ready for its first frame (created, enabled,
    // activated, moved out of the templates): the engine then looks for such behaviours again.
    static void noteStartableChange() { ++s_startableChanges; }
    static bool exists();

    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- objects ---
    // A new active root (or child of `parent`) in the active scene, with no behaviours.
    SceneObject* createObject(std::string name, Transform* parent = nullptr);
    // Copies a hierarchy (a template or a live object) with its behaviours and field values;
    // references inside the copy are remapped to the copies. The copy's onCreate hooks run before
    // this returns when it is active. `keepWorld`: keep the original's world pose under `parent`.
    SceneObject* instantiate(SceneObject& original, Transform* parent = nullptr, bool keepWorld = false);
    // Copies a hierarchy and places its root at a world position and rotation.
    SceneObject* instantiate(SceneObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
    // Destroys an object and its descendants at the end of the frame (or after `delay` seconds).
    void destroy(SceneObject* object, double delay = 0);
    // Destroys one behaviour at the end of the frame.
    void destroy(Behaviour* behaviour);
    // Keeps an object's root alive across scene loads.
    void dontDestroyOnLoad(SceneObject& object);
    // Makes a hierarchy a template: it never gets hooks and survives scene loads.
    void makeTemplate(SceneObject& root);

    // Roots of the active scene and the persistent realm, in order.
    std::vector<SceneObject*> roots() const;
    // First active object with the tag / name, or nullptr.
    SceneObject* findWithTag(const std::string& tag) const;
    std::vector<SceneObject*> findAllWithTag(const std::string& tag) const;
    SceneObject* find(const std::string& name) const;
    // First active-and-enabled behaviour of type T in the live world, or nullptr.
    template <class T> T* findBehaviour() const {
        for (Behaviour* b : m_behaviours)
            if (b && b->isActiveAndEnabled())
                if (auto* t = dynamic_cast<T*>(b)) return t;
        return nullptr;
    }

    // --- frames ---
    // Runs one frame. Headless: advances the clock by exactly 1/60 s.
    void runFrame();
    // Runs frames until `frames` have run or quit() was called.
    void runFrames(uint64_t frames);
    // Windowed mode: the real seconds since the last frame (clamped).
    void setRealDelta(double seconds) { m_realDelta = seconds; }
    void quit() { m_quit = true; }
    // Pauses or resumes the game from the next frame on (a frame that has begun runs as it began,
    // except that a resume at its start, from a service callback, lets it run). While paused game
    // time stands still: no physics step, no routine or delayed call, and only behaviours that run
    // while paused get their hooks; the launch clock, input, service callbacks, scene loads,
    // rendering and deferred destruction go on. Resuming carries on from where the game stopped.
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    bool quitRequested() const { return m_quit; }

    // --- services of the engine ---
    Input& input() { return m_input; }
    Random& random() { return m_random; }
    // The scene's own stream: restarts from the run's seed and the scene's build index each time a
    // scene is activated, so a reloaded scene makes the same choices again whatever came before it.
    Random& sceneRandom() { return m_sceneRandom; }
    // Reseeds the scene's stream for the scene of this build index (the scene manager calls it).
    void reseedSceneRandom(int buildIndex);
    WallClock& wallClock() { return m_clock; }
    SceneManager& scenes() { return m_scenes; }

    void setPhysics(std::unique_ptr<PhysicsBackend> physics) { m_physics = std::move(physics); }
    PhysicsBackend* physics() const { return m_physics.get(); }
    void setRenderer(std::unique_ptr<RenderBackend> renderer) { m_renderer = std::move(renderer); }
    RenderBackend* renderer() const { return m_renderer.get(); }
    void setPointerPicker(PointerPicker picker) { m_picker = std::move(picker); }

    // Every live behaviour in creation order (entries are null once destroyed).
    const std::vector<Behaviour*>& behaviours() const { return m_behaviours; }
    size_t objectCount() const { return m_objects.size(); }
    // Called with every object just before it is freed (layers drop their own records).
    void addDestroyListener(std::function<void(SceneObject&)> listener) {
        m_destroyListeners.push_back(std::move(listener));
    }

    // Engine bookkeeping for SceneObject and Behaviour.
    void registerBehaviour(Behaviour* b);
    void onActivationChanged(SceneObject& object, bool nowActive);
    void runCreateHooks(SceneObject& root);
    void addRoutine(Behaviour& owner, Routine::Handle handle);
    void stopRoutines(const Behaviour& owner);
    void addInvoke(Behaviour& owner, const std::string& name, double delay, std::function<void()> fn);
    void cancelInvokes(const Behaviour& owner, const std::string* name);
    bool hasInvoke(const Behaviour& owner, const std::string& name) const;
    void rootChanged(SceneObject& object, bool isRoot);

    // Frees a hierarchy now, hooks included (loaders dropping what they built; never during a walk).
    void freeNow(SceneObject& root) { freeTree(root); }
    // Frees every object of the active scene now (scene replacement at the end of a frame).
    void unloadSceneObjects();
    // Starts the fixed physics steps afresh (scene activation): every scene after the launch's first
    // has its steps at the same moments of its life as the first level of the launch had, however
    // long the game ran before it, so a level played after others reads the same input on the same
    // steps as in a fresh launch.
    void restartFixedSteps();

    // While one of these lives, objects built or re-parented get no activation hooks; the builder
    // runs runCreateHooks afterwards (loaders, instantiate).
    struct HookSuspension {
        HookSuspension() { ++Engine::get().m_hookSuspension; }
        ~HookSuspension() { --Engine::get().m_hookSuspension; }
        HookSuspension(const HookSuspension&) = delete;
        HookSuspension& operator=(const HookSuspension&) = delete;
    };
    bool hooksSuspended() const { return m_hookSuspension > 0; }

private:
    struct RoutineEntry {
        ObjectId owner;
        Routine::Handle handle;
        uint64_t seq;
        uint64_t frameStarted;
    };
    struct InvokeEntry {
        ObjectId owner;
        std::string name;
        double due;
        uint64_t seq;
        std::function<void()> fn;
    };
    struct DelayedDestroy {
        ObjectId object;
        double due;
    };

    void runFirstFrameHooks();
    void physicsPhase();
    void pointerPhase();
    void resumeRoutines(bool physicsStep);
    void runDueInvokes();
    void destroyPending();
    void freeTree(SceneObject& root);
    SceneObject* cloneTree(SceneObject& src, Transform* parent, std::map<ObjectId, ObjectId>& map,
                           std::vector<std::pair<Behaviour*, Behaviour*>>& pairs);
    void freeBehaviour(Behaviour* b);
    SceneObject* copyHierarchy(SceneObject& original);
    std::vector<SceneObject*> findLive(const std::function<bool(const SceneObject&)>& match, bool firstOnly) const;
    void resumeOne(RoutineEntry& e);
    template <class F> void forEachLive(uint8_t idleMask, F&& f);

    static inline Engine* s_current = nullptr;

    EngineConfig m_config;
    Input m_input;
    Random m_random;
    Random m_sceneRandom;
    WallClock m_clock;
    SceneManager m_scenes;
    std::unique_ptr<PhysicsBackend> m_physics;
    std::unique_ptr<RenderBackend> m_renderer;
    PointerPicker m_picker;

    std::unordered_map<SceneObject*, std::unique_ptr<SceneObject>> m_objects; // owner of every object
    std::vector<SceneObject*> m_roots;                   // roots of every realm, in order
    std::vector<Behaviour*> m_behaviours;                // every behaviour but templates', creation order
    std::vector<uint8_t> m_behaviourIdle;                // beside it: the ticks each is known to pass over
    std::vector<Behaviour*> m_unstarted;                 // those whose first frame is still to come, in order
    static inline uint64_t s_startableChanges = 0;
    uint64_t m_unstartedChecked = UINT64_MAX; // s_startableChanges when m_unstarted was last looked over
    std::vector<RoutineEntry> m_routines;
    std::vector<InvokeEntry> m_invokes;
    std::vector<DelayedDestroy> m_delayedDestroys;
    std::vector<ObjectId> m_destroyQueue;
    std::vector<std::function<void(SceneObject&)>> m_destroyListeners;
    uint64_t m_seq = 0;
    double m_physicsAccumulator = 0;
    std::optional<double> m_sceneStepPhase; // what the accumulator holds as a scene starts; see restartFixedSteps
    double m_realDelta = 1.0 / 60.0;
    bool m_quit = false;
    bool m_paused = false;
    int m_hookSuspension = 0;
    Routine::Handle m_running;       // the routine being resumed now
    bool m_runningStopped = false;   // it was stopped while it ran; destroyed once it suspends
    bool m_pressedInside = false;
    bool m_listHasHoles = false;
    void compactBehaviours();
    static bool live(const Behaviour* b);

    Ref<SceneObject> m_pressed; // object that got the press and has not seen the release

    friend class SceneManager;
};

// Shorthands for game code.
inline SceneObject* instantiate(SceneObject& original, Transform* parent = nullptr, bool keepWorld = false) {
    return Engine::get().instantiate(original, parent, keepWorld);
}
inline SceneObject* instantiate(SceneObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr) {
    return Engine::get().instantiate(original, position, rotation, parent);
}
inline void destroy(SceneObject* object, double delay = 0) { Engine::get().destroy(object, delay); }
inline void destroy(Behaviour* behaviour) { Engine::get().destroy(behaviour); }

} // namespace sm
