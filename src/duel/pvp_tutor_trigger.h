// PvpTutorTrigger: the first duel's lesson. On one tile of the player's jump platform it slows both
// cars to a standstill as the player's glove reaches it and shows the tap hint; the player's tap
// punches and sets the cars going again.
#pragma once

#include "boot/game.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/image.h"

#include <vector>

namespace game {

class PvpTutorTrigger final : public Behaviour {
public:
    static inline bool TUTOR_ACTIVE = false;  // a duel tutorial runs on the player's lane
    static inline bool TIME_STOPPED = false;  // the cars are held and the hint is shown
    static inline bool TAP_COMPLETED = false; // the player tapped while held


    void onFirstFrame() override;
    void frameTick() override;
};

// PvpHint: the tap hint of the duel tutorial: a darkening backdrop and a finger that taps every second.
class PvpHint final : public Behaviour {
public:
    static inline Ref<SceneObject> me;
    Ref<SceneObject> finger;
    Ref<Image> bg;
    std::vector<Ref<ParticleSystem>> particles;
    int tapSteps = 25;
    int recoilSteps = 75;
    float startAngle = -60;
    float currentAngle = 0;
    float toRotate = 90;

    static constexpr auto fields = std::tuple{
        field("finger", &PvpHint::finger),           field("bg", &PvpHint::bg),
        field("particles", &PvpHint::particles),     field("tapSteps", &PvpHint::tapSteps),
        field("recoilSteps", &PvpHint::recoilSteps), field("startAngle", &PvpHint::startAngle),
        field("currentAngle", &PvpHint::currentAngle), field("toRotate", &PvpHint::toRotate)};

    void onFirstFrame() override;
    void RunAnimation();
    Routine FadeInBG(int i);
    Routine Tap(int i, float step, float delay);
    Routine Recoil(int i, float step, float delay);

private:
    void turnFinger();
};

} // namespace game
