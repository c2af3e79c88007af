/*
 * Loads animation clips from JSON and plays them on a tree of scene objects. fromJson checks the
 * text and builds tracks whose keys are sorted by time; frameTick advances the clock and hands a
 * clip time to sample, which looks up each track's target and writes its local position, rotation
 * and scale. sampleTrack blends one of these at a time and relies on the sorting done at load.
 */
#include "platform/render/animator.h"

#include "platform/scene_object.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>

namespace sm {

namespace {

bool readVec3(const Json& j, Vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i) {
        if (!j[i].is_number()) return false;
        out[static_cast<int>(i)] = j[i].get<float>();
    }
    return true;
}

// Blends one channel at time t. get returns null for a key without that channel, and such keys are
// skipped: with positions at 0 and 1 s, a rotation key at 0.5 s does not disturb them, and t =
// 0.25 gives f = 0.25. Before the first or after the last key the nearest value holds; with no
// value at all, out is untouched and the result is false.
template <class T, class Get, class Mix>
bool sampleTrack(const std::vector<AnimationClip::Key>& keys, float t, Get get, Mix mix, T& out) {
    const AnimationClip::Key* prev = nullptr;
    const AnimationClip::Key* next = nullptr;
    for (const auto& k : keys) {
        if (!get(k)) continue;
        // Keys are sorted, so the last one at or before t ends up in prev; of keys with equal
        // times the later one wins.
        if (k.time <= t)
            prev = &k;
        else if (!next)
            next = &k;
    }
    if (!prev && !next) return false;
    if (!prev) return out = *get(*next), true;
    if (!next) return out = *get(*prev), true;
    const float span = next->time - prev->time;
    const float f = span > 1e-6f ? (t - prev->time) / span : 1.0f;
    out = mix(*get(*prev), *get(*next), f);
    return true;
}

} // namespace

std::shared_ptr<AnimationClip> AnimationClip::fromJson(const std::string& text, const std::string& sourceName,
                                                       std::string& error) {
    const Json j = Json::parse(text, nullptr, false);
    // Sets error and yields a null pointer, so a bad entry ends the load with its place named and
    // no partial clip.
    auto fail = [&](const std::string& where) {
        error = sourceName + ": " + where;
        return nullptr;
    };
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    auto clip = std::make_shared<AnimationClip>();
    if (j.contains("length")) {
        if (!j["length"].is_number() || j["length"].get<float>() < 0)
            return fail("\"length\": expected seconds");
        clip->length = j["length"].get<float>();
    }
    if (!j.contains("tracks") || !j["tracks"].is_array()) return fail("\"tracks\": expected a list");
    for (size_t ti = 0; ti < j["tracks"].size(); ++ti) {
        const Json& tj = j["tracks"][ti];
        const std::string where = "tracks[" + std::to_string(ti) + "]";
        if (!tj.is_object() || !tj.contains("keys") || !tj["keys"].is_array())
            return fail(where + ": expected {\"path\", \"keys\"}");
        Track track;
        if (tj.contains("path")) {
            if (!tj["path"].is_string()) return fail(where + ".path: expected a string");
            track.path = tj["path"].get<std::string>();
        }
        for (size_t ki = 0; ki < tj["keys"].size(); ++ki) {
            const Json& kj = tj["keys"][ki];
            const std::string kw = where + ".keys[" + std::to_string(ki) + "]";
            if (!kj.is_object()) return fail(kw + ": expected an object");
            Key key;
            if (kj.contains("time")) {
                if (!kj["time"].is_number()) return fail(kw + ".time: expected seconds");
                key.time = kj["time"].get<float>();
            }
            Vec3 v;
            if (kj.contains("position")) {
                if (!readVec3(kj["position"], v)) return fail(kw + ".position: expected [x, y, z]");
                key.position = v;
            }
            if (kj.contains("rotation")) {
                if (!readVec3(kj["rotation"], v))
                    return fail(kw + ".rotation: expected Euler degrees [x, y, z]");
                key.rotation = quatFromEuler(v);
            }
            if (kj.contains("scale")) {
                if (!readVec3(kj["scale"], v)) return fail(kw + ".scale: expected [x, y, z]");
                key.scale = v;
            }
            track.keys.push_back(key);
        }
        // The stable sort keeps keys of equal time in file order, which decides the one
        // sampleTrack picks.
        std::stable_sort(track.keys.begin(), track.keys.end(),
                         [](const Key& a, const Key& b) { return a.time < b.time; });
        // A length shorter than the last key is raised, so that no key is cut off: 0.4 with a last
        // key at 1 becomes 1.
        if (!track.keys.empty()) clip->length = std::max(clip->length, track.keys.back().time);
        clip->tracks.push_back(std::move(track));
    }
    return clip;
}

void Animator::frameTick() {
    AnimatorController* c = controller.get();
    const ObjectId id = c ? c->id() : ObjectId{};
    // A change of id restarts the clock without adding this frame's time, so sampling begins at 0.
    // Setting the controller that is already playing does not restart it.
    if (id != m_playing) {
        m_playing = id;
        m_time = 0;
    } else if (c) {
        m_time += Time::deltaTime() * c->speed;
    }
    if (!c || !c->clip) return;
    const float len = c->clip->length;
    // m_time stays unwrapped; the local copy is folded or held. For a length of 0.4, 1.0 becomes
    // 0.2 when looping and 0.4 otherwise.
    float t = m_time;
    if (c->loop && len > 0)
        t = std::fmod(t, len);
    else
        t = std::clamp(t, 0.0f, len);
    sample(t);
}

void Animator::sample(float time) {
    AnimatorController* c = controller.get();
    if (!c || !c->clip) return;
    for (const auto& track : c->clip->tracks) {
        SceneObject* target = track.path.empty() ? &object() : object().findChild(track.path);
        // A missing child skips just its own track.
        if (!target) continue;
        Transform& t = target->transform();
        Vec3 v;
        Quat q;
        auto lerp3 = [](Vec3 a, Vec3 b, float f) { return a + (b - a) * f; };
        if (sampleTrack(
                track.keys, time,
                [](const AnimationClip::Key& k) { return k.position ? &*k.position : nullptr; }, lerp3, v))
            t.setLocalPosition(v);
        if (sampleTrack(
                track.keys, time,
                [](const AnimationClip::Key& k) { return k.rotation ? &*k.rotation : nullptr; },
                [](Quat a, Quat b, float f) { return glm::slerp(a, b, f); }, q))
            t.setLocalRotation(q);
        if (sampleTrack(
                track.keys, time, [](const AnimationClip::Key& k) { return k.scale ? &*k.scale : nullptr; },
                lerp3, v))
            t.setLocalScale(v);
    }
}

} // namespace sm
