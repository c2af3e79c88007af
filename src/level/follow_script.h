// FollowScript: the camera rig on the main camera. Shows the finish, flies back to the start and
// settles into the drawing view; follows the vehicle while it drives; frames the finish at the win.
// Every move is an exponential approach of the anchor, the Euler rotation and an offset along the
// camera's own axes.
#pragma once

#include "boot/game.h"

namespace game {

class CAMERA_OBJECT;

class FollowScript final : public Behaviour {
public:
    std::string state = "*error*";
    Vec3 currentPos{0}, currentShift{0}, currentRot{0};
    int stepsToFinish = 0;
    int currentStep = 0;
    Vec3 startPos{0, 0, 4};
    Vec3 previewRot{0}, previewShift{0};
    float previewSpeed = 1;
    Vec3 drawRot{0}, drawShift{0};
    float drawShiftK = 0.1f;
    float playPosK = 0.1f;
    Vec3 playRot{0};
    float playRotK = 0.1f;
    Vec3 playShift{0};
    float playShiftK = 0.1f;
    float winPosK = 0.1f;
    Vec3 winRot{0};
    float winRotK = 0.1f;
    Vec3 winShift{0};
    float winShiftK = 0.1f;
    Vec3 zoomShift{0};

    static constexpr auto fields = std::tuple{
        field("startPos", &FollowScript::startPos), field("previewRot", &FollowScript::previewRot),
        field("previewShift", &FollowScript::previewShift), field("previewSpeed", &FollowScript::previewSpeed),
        field("drawRot", &FollowScript::drawRot), field("drawShift", &FollowScript::drawShift),
        field("drawShiftK", &FollowScript::drawShiftK), field("playPosK", &FollowScript::playPosK),
        field("playRot", &FollowScript::playRot), field("playRotK", &FollowScript::playRotK),
        field("playShift", &FollowScript::playShift), field("playShiftK", &FollowScript::playShiftK),
        field("winPosK", &FollowScript::winPosK), field("winRot", &FollowScript::winRot),
        field("winRotK", &FollowScript::winRotK), field("winShift", &FollowScript::winShift),
        field("winShiftK", &FollowScript::winShiftK), field("zoomShift", &FollowScript::zoomShift)};

    void onCreate() override;
    void physicsTick() override;
    void Preview(bool showPVP);
    void FixAndDraw();

private:
    void SetPosition(Vec3 pos, float posK, Vec3 rot, float rotK, Vec3 shift, float shiftK);
    void StartPreview();
    Vec3 finishPosition() const;
    Ref<CAMERA_OBJECT> scr;
};

// ZoomObject: a zoom zone on the track.
class ZoomObject final : public Behaviour {
public:
    float triggerRad = 25;
    bool wheel_break = true, pos_drag = true, ang_drag = true;
    bool considerPosition = true;
    static inline bool zoom = false;
    static inline Ref<SceneObject> current;
    static inline Vec3 zoom_pos{0};
    static inline float furthest_x = 0;
    static inline bool wheelBreak = false, posDrag = false, angDrag = false;

    static constexpr auto fields = std::tuple{
        field("triggerRad", &ZoomObject::triggerRad), field("wheel_break", &ZoomObject::wheel_break),
        field("pos_drag", &ZoomObject::pos_drag), field("ang_drag", &ZoomObject::ang_drag),
        field("considerPosition", &ZoomObject::considerPosition)};

    void onFirstFrame() override { ResetStatic(); }
    void frameTick() override;

private:
    void ZoomYes(Vec3 z, Vec3 c);
    static void ResetStatic();
};

} // namespace game
