// Behaviours: the pieces of logic attached to scene objects, and the one lifecycle the engine runs.
//
// Hooks, in the order a frame calls them (engine.h runs the frame):
//   onCreate        once, when an active object is created or first activated (before Instantiate
//                   returns; during a scene load, after every object of the scene exists)
//   onEnable        each time the behaviour becomes enabled and its object active in the hierarchy
//   onFirstFrame    once, before the behaviour's first physicsTick or frameTick, whichever comes first
//   physicsTick     every fixed step of 0.02 s, then the world steps, then
//   onTriggerEnter / onTriggerExit / onCollisionEnter
//                   delivered after the step, never from inside the physics engine;
//                   routines waiting for a physics step continue here
//   onPress / onRelease / onPointerLeave
//                   pointer hooks on the object whose collider the pointer ray hits
//   frameTick       every frame
//   routines and delayed calls that are due
//   lateTick        every frame, after all frame ticks
//   (render)
//   onDisable / onDestroy, then destruction of everything destroyed during the frame
//
// While the game is paused (Engine::setPaused) only the behaviours that run while paused get hooks,
// game time stands still and nothing else moves until it resumes.
//
// Inactive objects and disabled behaviours get no hooks. A routine belongs to its behaviour and stops
// when the object is deactivated or destroyed; a delayed call survives deactivation, not destruction.
#pragma once

#include "platform/math.h"
#include "platform/object.h"
#include "platform/routine.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace sm {

class SceneObject;
class Transform;
class Collider;
class RigidBody;
struct BehaviourType;

// What a collision-entry hook learns about the other side.
struct Collision {
    Collider* collider = nullptr;  // the other collider
    SceneObject* object = nullptr; // the other collider's object
    RigidBody* body = nullptr;     // the other rigid body, if any
    Vec3 point{0};                 // a contact point in world space
    Vec3 normal{0};                // contact normal, pointing from the other side toward this one
    Vec3 relativeVelocity{0};      // velocity of this side relative to the other, m/s
    float impulse = 0;             // total normal impulse of the contact this step, N·s
};

class Behaviour : public Object {
public:
    Behaviour() = default;
    ~Behaviour() override;

    // The object this behaviour is attached to.
    SceneObject& object() const { return *m_object; }
    Transform& transform() const;
    // Registered type (name and field list).
    const BehaviourType& type() const { return *m_type; }

    bool enabled() const { return m_enabled; }
    // Enables or disables hooks; onEnable/onDisable run on the transitions that matter.
    void setEnabled(bool enabled);
    // Enabled, object active in the hierarchy, created, and not a template.
    bool isActiveAndEnabled() const;

    // Starts a routine now: it runs until its first wait.
    void startRoutine(Routine routine);
    // Stops every routine of this behaviour.
    void stopAllRoutines();

    // Calls `fn` after `delay` seconds of game time under the name `name` (for cancelInvoke and
    // isInvoking). The call survives deactivation but not destruction.
    void invoke(const std::string& name, double delay, std::function<void()> fn);
    // Invokes a member function of this behaviour after a delay.
    template <class T> void invoke(const std::string& name, double delay, void (T::*method)()) {
        T* self = static_cast<T*>(this);
        invoke(name, delay, [self, method] { (self->*method)(); });
    }
    void cancelInvoke(const std::string& name);
    void cancelAllInvokes();
    bool isInvoking(const std::string& name) const;

    // Keeps this behaviour's first frame, frame and late ticks and pointer hooks going while the game
    // is paused (for what covers the game, as a full-window ad does); it then moves by
    // Time::launchDeltaTime(), as game time stands still. Its routines and delayed calls wait.
    void setRunsWhilePaused(bool on) { m_runsWhilePaused = on; }
    bool runsWhilePaused() const { return m_runsWhilePaused; }

    // Hooks; see the order above.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onFirstFrame() {}
    // A class that leaves a tick to these says so on the first call, and the engine stops calling it.
    virtual void physicsTick() { m_idleTicks |= kIdlePhysicsTick; }
    virtual void frameTick() { m_idleTicks |= kIdleFrameTick; }
    virtual void lateTick() { m_idleTicks |= kIdleLateTick; }
    virtual void onPress() {}
    virtual void onRelease() {}
    virtual void onPointerLeave() {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Engine bookkeeping; not for game code.
    bool isCreated() const { return m_created; }
    bool isStarted() const { return m_started; }
    bool isEnabledState() const { return m_enabledState; }
    bool isPendingDestroy() const { return m_pendingDestroy; }

private:
    friend class SceneObject;
    friend class Engine;
    friend struct BehaviourType;

    SceneObject* m_object = nullptr;
    const BehaviourType* m_type = nullptr;
    bool m_enabled = true;
    bool m_created = false;      // onCreate has run
    bool m_started = false;      // onFirstFrame has run
    bool m_enabledState = false; // onEnable ran without a matching onDisable
    bool m_pendingDestroy = false;
    bool m_runsWhilePaused = false;
    size_t m_slot = 0; // index in the engine's behaviour list
    size_t m_unstartedSlot = SIZE_MAX; // index in the engine's list of those still to start
    static constexpr uint8_t kIdlePhysicsTick = 1, kIdleFrameTick = 2, kIdleLateTick = 4;
    uint8_t m_idleTicks = 0; // ticks the class does not override
};

} // namespace sm
