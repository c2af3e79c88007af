/*
 * Runs particle emitters: play starts a cycle and fires its burst, frameTick advances the
 * simulation by the frame's time, and stop ends emission while live particles age out. Both emit
 * and the rate loop in simulate create particles through spawnOne, whose random draws come from
 * the emitter's own m_rng. Zero in m_rng means not seeded yet, so play and emit fill it in before
 * a particle can be born.
 */
#include "platform/render/particle_system.h"

#include "platform/scene_object.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/constants.hpp>

namespace sm {

namespace {

uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

// Seeds come from where and when an emitter starts, never from a process-wide counter, so a
// replay of the same run shows the same sparks while two emitters side by side still differ.
uint64_t seedFor(const ParticleSystem& p) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (const Transform* t = &p.transform(); t; t = t->parent())
        for (char c : t->object().name())
            h = mix(h, static_cast<unsigned char>(c));
    const Vec3 pos = p.transform().position();
    for (int i = 0; i < 3; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &pos[i], sizeof bits);
        h = mix(h, bits);
    }
    h = mix(h, Time::frameCount());
    // The low bit is forced on because zero marks an unseeded emitter, and xorshift would stay at
    // zero for ever.
    return h | 1;
}

void forEachSystem(SceneObject& root, bool withChildren, void (*fn)(ParticleSystem&, void*), void* arg) {
    if (withChildren) {
        root.forEachInTree([&](SceneObject& o) {
            for (ParticleSystem* p : o.getBehaviours<ParticleSystem>())
                fn(*p, arg);
        });
    } else {
        for (ParticleSystem* p : root.getBehaviours<ParticleSystem>())
            fn(*p, arg);
    }
}

} // namespace

float ParticleSystem::random01() {
    // xorshift64*: cheap, and independent of the game's random source.
    m_rng ^= m_rng >> 12;
    m_rng ^= m_rng << 25;
    m_rng ^= m_rng >> 27;
    // The top 24 bits of the product fit a float exactly, so the result runs from 0 up to but not
    // including 1.
    return static_cast<float>((m_rng * 0x2545F4914F6CDD1Dull) >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::onEnable() {
    // Started at the first frame tick rather than here, so that values set right after the
    // behaviour was added (or a play or stop call in the same frame) still count.
    m_autoPlayPending = true;
}

void ParticleSystem::play(bool withChildren) {
    forEachSystem(
        object(), withChildren,
        [](ParticleSystem& p, void*) {
            if (p.m_rng == 0) p.m_rng = seedFor(p);
            p.m_autoPlayPending = false;
            // Playing an emitter that already runs neither restarts its cycle nor repeats the
            // burst.
            if (p.m_emitting) return;
            p.m_emitting = true;
            p.m_cycleTime = 0;
            p.m_emitDebt = 0;
            if (p.burstCount > 0) p.emit(p.burstCount);
        },
        nullptr);
}

void ParticleSystem::stop(bool withChildren, bool clearParticles) {
    forEachSystem(
        object(), withChildren,
        [](ParticleSystem& p, void* c) {
            p.m_emitting = false;
            p.m_autoPlayPending = false;
            if (*static_cast<bool*>(c)) p.m_particles.clear();
        },
        &clearParticles);
}

void ParticleSystem::clear() {
    m_particles.clear();
}

void ParticleSystem::emit(int count) {
    if (m_rng == 0) m_rng = seedFor(*this);
    const Mat4 toWorld = transform().localToWorld();
    // Stops early at the cap: with 495 live particles and maxParticles 500, emit(10) adds 5. A
    // negative cap counts as 0.
    for (int i = 0; i < count && static_cast<int>(m_particles.size()) < std::max(0, maxParticles); ++i)
        spawnOne(toWorld);
}

void ParticleSystem::spawnOne(const Mat4& toWorld) {
    Particle p;
    const float a = random01() * glm::two_pi<float>();
    // The square root spreads births evenly over the disc's area, where a plain random radius
    // would crowd the centre: a draw of 0.25 lands at half the radius.
    const float r = shapeRadius * std::sqrt(random01());
    const float cone = glm::radians(std::clamp(coneAngle, 0.0f, 180.0f)) * std::sqrt(random01());
    const float b = random01() * glm::two_pi<float>();
    const Vec3 localPos(r * std::cos(a), r * std::sin(a), 0);
    const Vec3 localDir(std::sin(cone) * std::cos(b), std::sin(cone) * std::sin(b), std::cos(cone));
    // The factor lies between 1 - speedVariation and 1 + speedVariation, so speed 5 with variation
    // 0.2 gives 4 to 6.
    const float speed = startSpeed * (1 + speedVariation * (2 * random01() - 1));
    if (worldSpace) {
        p.position = Vec3(toWorld * Vec4(localPos, 1));
        // With w = 0 the emitter's translation stays out of the direction, and normalizing removes
        // its scale, so the speed holds in world units. The tiny offset avoids a division by zero
        // when the matrix flattens the direction to nothing.
        p.velocity = glm::normalize(Vec3(toWorld * Vec4(localDir, 0)) + Vec3(1e-12f)) * speed;
    } else {
        p.position = localPos;
        p.velocity = localDir * speed;
    }
    p.lifetime = std::max(1e-3f, startLifetime);
    m_particles.push_back(p);
}

void ParticleSystem::frameTick() {
    if (m_autoPlayPending) {
        m_autoPlayPending = false;
        if (playOnAwake) play(false);
    }
    simulate(Time::deltaTime());
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0) return;
    const Vec3 g(0, -9.81f * gravity, 0);
    for (Particle& p : m_particles) {
        p.age += dt;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
    }
    // The dead leave before the births below, so their places under the cap are free again in the
    // same step. Particles born below first move in the next step.
    m_particles.erase(std::remove_if(m_particles.begin(), m_particles.end(),
                                     [](const Particle& p) { return p.age >= p.lifetime; }),
                      m_particles.end());
    if (!m_emitting) return;
    const Mat4 toWorld = transform().localToWorld();
    m_cycleTime += dt;
    if (m_cycleTime >= duration) {
        if (!looping) {
            m_emitting = false;
            return;
        }
        // The overshoot carries into the next cycle: with duration 5, a time of 5.1 becomes 0.1.
        // The lower limit keeps fmod from dividing by zero.
        m_cycleTime = std::fmod(m_cycleTime, std::max(1e-3f, duration));
        if (burstCount > 0) emit(burstCount);
    }
    // Fractions of a particle carry over between steps: rate 10 and dt 0.25 add 2.5, so two are
    // born and 0.5 waits.
    m_emitDebt += rateOverTime * dt;
    while (m_emitDebt >= 1) {
        m_emitDebt -= 1;
        // The debt is paid even at the cap; otherwise missed births would pile up and all burst
        // out once places came free.
        if (static_cast<int>(m_particles.size()) < maxParticles) spawnOne(toWorld);
    }
}

} // namespace sm
