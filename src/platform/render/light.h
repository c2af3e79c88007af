// The sun: one directional light shining along its object's +z, and the soft ambient light of the
// scene (sky colour from above, ground colour from below). Without a light, a default sun shines
// down from behind the viewer's left shoulder.
#pragma once

#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/math.h"

#include <tuple>

namespace sm {

class Light : public Behaviour {
public:
    Color color{1, 0.97f, 0.92f, 1};
    float intensity = 0.75f;
    Color ambientSky{0.62f, 0.66f, 0.74f, 1};
    Color ambientGround{0.42f, 0.40f, 0.38f, 1};

    static constexpr auto fields =
        std::tuple{field("color", &Light::color), field("intensity", &Light::intensity),
                   field("ambientSky", &Light::ambientSky), field("ambientGround", &Light::ambientGround)};

    // The first enabled light, or nullptr.
    static Light* main();

    ~Light() override;
    void onEnable() override;
    void onDisable() override;
};

} // namespace sm
