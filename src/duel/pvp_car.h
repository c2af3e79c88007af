// PvpCar: the duel car, on the player's vehicle in a duel scene and on every enemy car. At "go" the
// player's drawn vehicle becomes a kinematic body carried along the road by its follower; a fist that
// strikes the ground makes the car jump and flip, and the tile under the glove sets how high, how many
// turns, how many coins and how much speed. The enemy car is the same behaviour, aiming by the
// player's recent good punches.
#pragma once

#include "boot/game.h"

namespace game {

class PvpCarFixer;
class WorldGeneration;

class PvpCar final : public Behaviour {
public:
    int collectedCoins = 0;       // coins earned by the player's jumps
    bool initSuccess = false;     // the car takes part in the duel
    bool alive = true;            // on the road
    bool bumped = false;          // fallen, hit the ground and thrown back
    bool gloveHaveGround = false; // ground or a tile under the glove
    bool wheelsHaveGround = false;
    bool jumpAvailable = false;   // taps may punch
    bool jumpInProccess = false;
    Ref<PvpCarFixer> myFixer;
    Ref<SceneObject> pvpFixerPrefab; // template: the road follower
    float currentBonus = 0;          // player: the tile bonus under the glove; enemy: its aim
    float wheelsPosX = -1000;
    float glovePosX = -1000;
    float glovePosLive = 0;
    Ref<SceneObject> reaction;       // template: the floating bonus text
    float backWheelOffset = 0, frontWheelOffset = 0;
    Vec3 wheelsPos{0};
    // How far past the road's bounding box (world units, every side) the car may go before it counts
    // as out of the world: it stops there, and the player's car loses the duel.
    float worldMargin = 100;
    // The player's car: seconds after the start it may take to stand on two wheels on the road (which
    // starts the countdown); a car that cannot loses the duel then, and the lose panel's hint says why.
    float startWait = 3;
    std::string cannotDriveHint;

    static constexpr auto fields = std::tuple{
        field("collectedCoins", &PvpCar::collectedCoins),
        field("initSuccess", &PvpCar::initSuccess),
        field("alive", &PvpCar::alive),
        field("bumped", &PvpCar::bumped),
        field("gloveHaveGround", &PvpCar::gloveHaveGround),
        field("wheelsHaveGround", &PvpCar::wheelsHaveGround),
        field("jumpAvailable", &PvpCar::jumpAvailable),
        field("jumpInProccess", &PvpCar::jumpInProccess),
        field("myFixer", &PvpCar::myFixer),
        field("pvpFixerPrefab", &PvpCar::pvpFixerPrefab),
        field("currentBonus", &PvpCar::currentBonus),
        field("wheelsPosX", &PvpCar::wheelsPosX),
        field("glovePosX", &PvpCar::glovePosX),
        field("glovePosLive", &PvpCar::glovePosLive),
        field("reaction", &PvpCar::reaction),
        field("backWheelOffset", &PvpCar::backWheelOffset),
        field("frontWheelOffset", &PvpCar::frontWheelOffset),
        field("wheelsPos", &PvpCar::wheelsPos),
        field("worldMargin", &PvpCar::worldMargin),
        field("startWait", &PvpCar::startWait),
        field("cannotDriveHint", &PvpCar::cannotDriveHint)};

    // At the start of play in a duel: the body may only rise, fall and turn about x; the countdown runs.
    void Init();
    // At "go", for the player's car.
    void ChangeCarToPVP();
    // Creates the road follower and hands the car to it.
    void CreateFixer();
    // A fist of this car struck the ground.
    void Jump();

    Routine JumpC(int i, bool calledOutside, int myJumpID, int jumpSteps);
    Routine DampC(int i, int myJumpID);
    Routine FlipC(int i, float averageStep, int jumpSteps);
    Routine SpeedPlus(int i, float power);
    Routine SpeedMinus(int i, float power);

    // The flip of a jump with this bonus, before the side is applied: 1080, 720 or 360 degrees.
    static float flipFor(float bonus);
    // Rise steps of a jump with this bonus.
    static int jumpStepsFor(float bonus) { return 25 + static_cast<int>(bonus * 3); }
    // The enemy's aim for a lead (player x − enemy x) and the mean of the punch history.
    static float enemyAim(float lead, float historyMean);

    bool playerSide() const { return transform().position().z < 5; }
    // The car left the world's bounds and was stopped there.
    bool outOfWorld() const { return m_outOfWorld; }
    // Whether the road follower still places the car (not once it is a free body or stopped).
    bool carried() const { return !bumped && !m_outOfWorld; }
    float jumpHeight() const { return currentJumpHeight; }
    float jumpAngle() const { return currentJumpAngle; }

    void frameTick() override;
    void physicsTick() override;
    void onTriggerEnter(Collider& other) override;

private:
    float bonusDelay = 1;
    float bonusMultiplier = 0.1f;
    float jumpPower = 0.5f;
    int dampSteps = 5;
    float dampPower = 5;
    Vec3 pvpLocalPos{0};
    float currentJumpHeight = 0;
    float currentJumpAngle = 0;
    float targetJumpAngle = 0;
    int jumpID = 0;
    bool firstJump = true;
    bool m_outOfWorld = false;
    bool m_countdownStarted = false;
    bool m_cannotDrive = false;
    double m_playSince = -1; // game time the player's car was started, while it waits for its wheels
    ProfileValue<float> m_punchMean; // the mean of the player's last ten punches
    Ref<WorldGeneration> world; // the road's bounds

    Transform* pivot() const;
    void leaveWorld(Vec3 at);
    void waitForWheels();
    void placePivot();
};

} // namespace game
