// Timed routines: C++ coroutines owned by a behaviour. A routine runs at once up to its first wait,
// then continues when the wait is over:
//     Routine Fly(float i) { co_await seconds(i * 0.01f); ... }
//     startRoutine(Fly(i));
// A routine stops (its frame is destroyed) when its behaviour's object is destroyed or deactivated.
#pragma once

#include "platform/coroutine.h"
#include <cstdint>
#include <functional>
#include <utility>

namespace sm {

struct RoutineWait {
    enum class Kind { None, Seconds, Frame, PhysicsStep, Until };
    Kind kind = Kind::None;
    double until = 0;             // game time to resume at (Seconds)
    std::function<bool()> ready;  // condition polled once per frame (Until)
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (m_handle) m_handle.destroy();
    }
    // Hands the coroutine over to the scheduler.
    Handle release() { return std::exchange(m_handle, {}); }

private:
    Handle m_handle;
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
double routineClockNow();
} // namespace detail

// Waits the given number of seconds of game time; resumes in a later frame's routine pass.
inline detail::WaitAwaiter seconds(double s) {
    return {RoutineWait{RoutineWait::Kind::Seconds, detail::routineClockNow() + s, {}}};
}
// Waits one frame: resumes in the next frame's routine pass.
inline detail::WaitAwaiter nextFrame() { return {RoutineWait{RoutineWait::Kind::Frame, 0, {}}}; }
// Waits for the next physics step: resumes right after it.
inline detail::WaitAwaiter nextPhysicsStep() { return {RoutineWait{RoutineWait::Kind::PhysicsStep, 0, {}}}; }
// Waits until the condition holds, checked once per frame in the routine pass.
inline detail::WaitAwaiter until(std::function<bool()> condition) {
    return {RoutineWait{RoutineWait::Kind::Until, 0, std::move(condition)}};
}

} // namespace sm
