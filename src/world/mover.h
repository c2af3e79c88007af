// Mover: moves an object back and forth between two limits (up and down, or left and right), resting
// at each end.
#pragma once

#include "boot/game.h"

namespace game {

class Mover final : public Behaviour {
public:
    enum class Direction : int { pause = 0, up = 1, down = 2, left = 3, right = 4 };

    Ref<SceneObject> theObject;            // the object moved
    Direction direction = Direction::left; // current motion
    float lowerLimit = 0, upperLimit = 0;  // world y (up/down) or world x (left/right)
    float speed = 0.1f;                    // world units per physics step
    float pause_lenght = 2;                // seconds of rest at each end

    static constexpr auto fields =
        std::tuple{field("theObject", &Mover::theObject),   field("direction", &Mover::direction),
                   field("lowerLimit", &Mover::lowerLimit), field("upperLimit", &Mover::upperLimit),
                   field("speed", &Mover::speed),           field("pause_lenght", &Mover::pause_lenght)};

    void physicsTick() override;

private:
    void MoveTo(Vec3 position);
    Routine Rest(Direction next);
};

} // namespace game
