// A minimal animator: it plays the clip of its current controller on its object's descendants
// (pose or motion of named children). Swapping the controller starts the new clip from its start;
// a one-key clip is a pose. Clips load by name from content/animations/<name>.json:
//   {"length": 0.4, "tracks": [{"path": "Canopy/Ribs", "keys": [
//       {"time": 0, "position": [x, y, z], "rotation": [ex, ey, ez], "scale": [sx, sy, sz]}, ...]}]}
// Each key may leave out position, rotation or scale; a track animates only what its keys name.
#pragma once

#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/scene_object.h"

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace sm {

class AnimationClip {
public:
    struct Key {
        float time = 0;
        std::optional<Vec3> position;
        std::optional<Quat> rotation;
        std::optional<Vec3> scale;
    };
    struct Track {
        std::string path;      // child path below the animator's object ("" = the object itself)
        std::vector<Key> keys; // by time
    };
    float length = 0;
    std::vector<Track> tracks;

    // Loads a clip from JSON text; nullptr with `error` on a bad file.
    static std::shared_ptr<AnimationClip> fromJson(const std::string& text, const std::string& sourceName,
                                                   std::string& error);
};

// A state an animator can be switched to: a clip, whether it loops and how fast it plays.
class AnimatorController : public Behaviour {
public:
    std::shared_ptr<AnimationClip> clip;
    bool loop = false;
    float speed = 1;

    static constexpr auto fields =
        std::tuple{field("clip", &AnimatorController::clip), field("loop", &AnimatorController::loop),
                   field("speed", &AnimatorController::speed)};
};

class Animator : public Behaviour {
public:
    Ref<AnimatorController> controller;

    static constexpr auto fields = std::tuple{field("controller", &Animator::controller)};

    // Replaces the controller; its clip plays from the start on the next frame tick.
    void setController(AnimatorController* next) { controller = next; }
    // Seconds into the current clip.
    float clipTime() const { return m_time; }

    void frameTick() override;
    // Applies the clip at `time` seconds to the targets (frame ticks call it).
    void sample(float time);

private:
    ObjectId m_playing;
    float m_time = 0;
};

} // namespace sm
