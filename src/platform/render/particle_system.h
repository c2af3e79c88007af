// Particle emitters: small camera-facing sprites born from a cone along the object's +z, moving
// with a start speed under gravity, changing from the start colour and size to the end ones over
// their life. Simulated in frame ticks on game time; an emitter's own random numbers never touch
// the game's random source.
#pragma once

#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/render/sprite.h"

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

namespace sm {

class ParticleSystem : public Behaviour {
public:
    bool playOnAwake = true; // starts at the first frame tick after the object is activated
    bool looping = true;
    float duration = 5;          // seconds of one emission cycle
    float startLifetime = 1;     // seconds
    float startSpeed = 5;        // units per second
    float speedVariation = 0.2f; // 0..1: speeds spread by this share either way
    float startSize = 0.3f;      // units
    float endSize = 0.3f;        // size at the end of life
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    float gravity = 0;        // multiple of 9.81 units/s^2 downwards
    float rateOverTime = 10;  // particles per second while emitting
    int burstCount = 0;       // particles at the start of each cycle
    float coneAngle = 25;     // degrees either side of +z
    float shapeRadius = 0.1f; // emission disc radius
    int maxParticles = 500;
    bool worldSpace = true;         // particles stay where they were born when the emitter moves
    bool additive = false;          // light-adding blend (flames, sparks)
    std::shared_ptr<Sprite> sprite; // nullptr: a soft round dot

    static constexpr auto fields = std::tuple{field("playOnAwake", &ParticleSystem::playOnAwake),
                                              field("looping", &ParticleSystem::looping),
                                              field("duration", &ParticleSystem::duration),
                                              field("startLifetime", &ParticleSystem::startLifetime),
                                              field("startSpeed", &ParticleSystem::startSpeed),
                                              field("speedVariation", &ParticleSystem::speedVariation),
                                              field("startSize", &ParticleSystem::startSize),
                                              field("endSize", &ParticleSystem::endSize),
                                              field("startColor", &ParticleSystem::startColor),
                                              field("endColor", &ParticleSystem::endColor),
                                              field("gravity", &ParticleSystem::gravity),
                                              field("rateOverTime", &ParticleSystem::rateOverTime),
                                              field("burstCount", &ParticleSystem::burstCount),
                                              field("coneAngle", &ParticleSystem::coneAngle),
                                              field("shapeRadius", &ParticleSystem::shapeRadius),
                                              field("maxParticles", &ParticleSystem::maxParticles),
                                              field("worldSpace", &ParticleSystem::worldSpace),
                                              field("additive", &ParticleSystem::additive),
                                              field("sprite", &ParticleSystem::sprite)};

    struct Particle {
        Vec3 position{0}; // world space, or the emitter's local space when not `worldSpace`
        Vec3 velocity{0};
        float age = 0;
        float lifetime = 1;
    };

    // Starts emitting (a new cycle with its burst); `withChildren` also plays the descendants'.
    void play(bool withChildren = true);
    // Stops emitting; live particles fade out as usual unless `clear`. `withChildren` also stops
    // the descendants'.
    void stop(bool withChildren = true, bool clear = false);
    // Removes every live particle.
    void clear();
    // Emits `count` particles now.
    void emit(int count);
    bool isEmitting() const { return m_emitting; }
    // Emitting or still showing particles.
    bool isPlaying() const { return m_emitting || !m_particles.empty(); }
    const std::vector<Particle>& particles() const { return m_particles; }

    void onEnable() override;
    void frameTick() override;

    // Advances the simulation by `dt` seconds (frame ticks call it).
    void simulate(float dt);

private:
    float random01();
    void spawnOne(const Mat4& emitterToWorld);

    std::vector<Particle> m_particles;
    bool m_emitting = false;
    bool m_autoPlayPending = false;
    float m_cycleTime = 0;
    float m_emitDebt = 0;
    uint64_t m_rng = 0;
};

} // namespace sm
