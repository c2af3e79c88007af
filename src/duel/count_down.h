// CountDown: the duel's ready-set-go with its traffic light. Starts both cars at "go" and then shows
// the player's speed.
#pragma once

#include "boot/game.h"
#include "platform/render/image.h"
#include "platform/render/sprite.h"
#include "platform/render/text.h"

#include <memory>
#include <vector>

namespace game {

class CAMERA_OBJECT;

class CountDown final : public Behaviour {
public:
    static inline Ref<CountDown> me;
    int steps = 25; // scale steps of each pop-in and pop-out
    Ref<SceneObject> ready, set, go;
    Ref<Text> speedText;
    Ref<SceneObject> trafficLight;
    Ref<Image> trafficLightSprite;
    std::vector<std::shared_ptr<Sprite>> traffics; // 1 with "set", 2 with "go"

    static constexpr auto fields = std::tuple{
        field("steps", &CountDown::steps),
        field("ready", &CountDown::ready),
        field("set", &CountDown::set),
        field("go", &CountDown::go),
        field("speedText", &CountDown::speedText),
        field("trafficLight", &CountDown::trafficLight),
        field("trafficLightSprite", &CountDown::trafficLightSprite),
        field("traffics", &CountDown::traffics)};

    void onCreate() override { me = this; }
    // Starts the whole show; called by the player's duel car at the start of play.
    void Init();
    void frameTick() override;

    Routine Show(int i, float delay, int steps, Ref<SceneObject> go);
    Routine Hide(int i, float delay, int steps, Ref<SceneObject> go);
    Routine ChangeSprite(float delay, std::shared_ptr<Sprite> sprite);
    Routine Go(float delay);

    // A panel of the level stands over the race (a duel's end panels, the ranking board and the other
    // full panels): the speed read-out gives way to it.
    static bool SpeedCovered(const CAMERA_OBJECT* level);

    // The speed read-out for a follower speed: "SPEED: 12km/h", halves to the even number.
    static std::string SpeedLabel(float speed);

private:
    void PopIn(const Ref<SceneObject>& o, float delay);
    void PopOut(const Ref<SceneObject>& o, float delay);
};

} // namespace game
