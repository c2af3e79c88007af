// Game time. Headless runs use a simulated clock of exactly 1/60 s per frame; the windowed game
// uses the real clock. During physics-tick hooks deltaTime() is the fixed step.
//
// Two clocks: the launch clock runs every frame; game time stands still while the game is paused
// (a full-window ad covers it) and then goes on from where it stopped. Physics, routines, delayed
// calls and everything the scene animates run on game time; input scripts, service callbacks and
// the event log run on the launch clock.
#pragma once

#include <cstdint>

namespace sm {

class Time {
public:
    // Seconds of game time at the start of this frame (or of this physics step, inside one).
    static float time() { return static_cast<float>(s_inPhysics ? s_fixedTime : s_time); }
    static double timeAsDouble() { return s_inPhysics ? s_fixedTime : s_time; }
    // Seconds since the previous frame (the fixed step inside physics ticks).
    static float deltaTime() { return static_cast<float>(s_inPhysics ? s_fixedDelta : s_delta); }
    // The physics step, 0.02 s.
    static float fixedDeltaTime() { return static_cast<float>(s_fixedDelta); }
    // Seconds since launch at the start of this frame, paused frames included.
    static float launchTime() { return static_cast<float>(s_launchTime); }
    static double launchTimeAsDouble() { return s_launchTime; }
    // Launch-clock seconds since the previous frame: what behaviours that run while the game is
    // paused move by.
    static float launchDeltaTime() { return static_cast<float>(s_launchDelta); }
    // The game stands still this frame (Engine::setPaused).
    static bool isPaused() { return s_paused; }
    // Frames begun since launch; the first frame is 0.
    static uint64_t frameCount() { return s_frame; }
    // Physics steps taken since launch.
    static uint64_t physicsStepCount() { return s_physicsSteps; }
    static bool inPhysicsStep() { return s_inPhysics; }
    static int targetFrameRate() { return s_targetFrameRate; }
    static void setTargetFrameRate(int fps) { s_targetFrameRate = fps; }

private:
    friend class Engine;
    static inline double s_time = 0;
    static inline double s_launchTime = 0;
    static inline double s_launchDelta = 1.0 / 60.0;
    static inline bool s_paused = false;
    static inline double s_delta = 1.0 / 60.0;
    static inline double s_fixedTime = 0;
    static inline double s_fixedDelta = 0.02;
    static inline uint64_t s_frame = 0;
    static inline uint64_t s_physicsSteps = 0;
    static inline bool s_inPhysics = false;
    static inline int s_targetFrameRate = 60;
};

} // namespace sm
