// In-level hints placed along the road. HardHint marks where the player should switch a gadget on:
// when the vehicle passes, a finger points at that gadget's play button and, with `stopTime`, the
// vehicle brakes to a standstill and hangs frozen until the button is pressed. StopHint shows a stop
// sign for a moment as the vehicle passes. Both are off from level 20 on.
#pragma once

#include "boot/game.h"

#include <string>

namespace game {

class HardHint final : public Behaviour {
public:
    enum class Type : int { wheel = 0, firework = 1, glove = 2, umbrella = 3, propeller = 4 };

    Type type = Type::wheel;
    bool stopTime = false;
    // The pending stop-time hint of each gadget kind; its play button stays hidden meanwhile.
    static inline Ref<HardHint> wheel, firework, umbrella, glove, propeller;

    static constexpr auto fields = std::tuple{field("type", &HardHint::type), field("stopTime", &HardHint::stopTime)};

    void onFirstFrame() override;
    void frameTick() override;
    // The player pressed the hinted button: the frozen vehicle goes on at the speed it had.
    void Continue();

    // Whether a stop-time hint of the kind named ("wheel" ... "propeller") is still to come.
    static bool waiting(const std::string& kind);
    // The profile key of the active scene's gadget hints, written once the level is won after one
    // of them was shown: until then every try of the level is taught.
    static std::string sceneKey();
    // The level was won: a hint shown in this scene is not shown again.
    static void LevelWon();
    // Forget a shown hint whose level was not won (the tests' fresh start).
    static void Reset() { shown = false; }

private:
    // A hint was shown in the scene of build index shownIn and the level is not won yet.
    static inline bool shown = false;
    static inline int shownIn = 0;
    bool done = false;
    Vec3 saveVelocity{0};
    bool tapped = false;

    static Ref<HardHint>* pendingOf(Type type);
    Routine SlowDown(int i, int steps);
};

class StopHint final : public Behaviour {
public:
    Ref<SceneObject> stopSpritePrefab;

    static constexpr auto fields = std::tuple{field("stopSpritePrefab", &StopHint::stopSpritePrefab)};

    void frameTick() override;

private:
    bool triggered = false;
    Ref<SceneObject> stopSprite;
    Routine Hide(int i);
};

} // namespace game
