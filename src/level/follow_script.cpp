/*
 * Drives the main camera through the level and moves Vehicle::STATUS along on the way: Preview
 * sets waitForPreview, a timer sets preview, and physicsTick passes through waitForDraw to draw.
 * Each physics step picks a target view from the status, and SetPosition eases the stored anchor,
 * rotation and offset towards it. Those three values carry over between steps, so one view blends
 * into the next. Zoom zones publish their claim through statics, which replace the vehicle as the
 * target during play.
 */
#include "level/follow_script.h"

#include "boot/level_manager.h"
#include "level/camera_object.h"
#include "platform/physics/rigid_body.h"
#include "services/ga_event_spammer.h"
#include "vehicle/vehicle.h"

namespace game {

namespace {
Vec3 vehicleCentre() {
    if (!Vehicle::me) return Vec3(0);
    if (RigidBody* rb = Vehicle::me->getBehaviour<RigidBody>()) return rb->worldCenterOfMass();
    return Vehicle::me->transform().position();
}
} // namespace

void FollowScript::onCreate() { scr = object().getBehaviour<CAMERA_OBJECT>(); }

// Without a finish this gives startPos, so a preview then has no distance to fly.
Vec3 FollowScript::finishPosition() const {
    return scr && scr->finish ? scr->finish->transform().position() : startPos;
}

// A weight is the share of the gap closed per call: with 0.1, a gap of 10 shrinks to 9, then 8.1.
// A weight of 1 jumps at once.
void FollowScript::SetPosition(Vec3 pos, float posK, Vec3 rot, float rotK, Vec3 shift, float shiftK) {
    posK = glm::clamp(posK, 0.0f, 1.0f);
    rotK = glm::clamp(rotK, 0.0f, 1.0f);
    shiftK = glm::clamp(shiftK, 0.0f, 1.0f);
    // Raw Euler degrees, no wrap-around.
    currentRot += rotK * (rot - currentRot);
    currentPos += posK * (pos - currentPos);
    currentShift += shiftK * (shift - currentShift);
    // The plain anchor is written first, which discards the previous step's offset; otherwise
    // translate would add up step after step.
    transform().setPosition(currentPos);
    transform().setEulerAngles(currentRot);
    transform().translate(currentShift);
}

void FollowScript::physicsTick() {
    // Branches test this copy, so a status changed below takes effect on the next step. Statuses
    // without a branch, such as waitForPreview and waitForPlay, leave the camera still.
    state = Vehicle::STATUS;
    const Vec3 finish = finishPosition();
    if (state == "preview") {
        ++currentStep;
        const float t = stepsToFinish > 0 ? glm::clamp(static_cast<float>(currentStep) / stepsToFinish, 0.0f, 1.0f) : 1.0f;
        SetPosition(finish + t * (startPos - finish), 1, previewRot, 1, previewShift, 1);
        // The clamp on t holds the camera at the start for these five extra steps.
        if (currentStep == stepsToFinish + 5) Vehicle::STATUS = "waitForDraw";
    } else if (state == "waitForDraw") {
        float k = drawShiftK;
        Vec3 target;
        // Runs when drawing was requested before the flight ended: the remaining steps are still
        // flown, now with the drawing rotation.
        if (currentStep < stepsToFinish) {
            ++currentStep;
            const float t = glm::clamp(static_cast<float>(currentStep) / stepsToFinish, 0.0f, 1.0f);
            target = finish + t * (startPos - finish);
        } else {
            target = startPos;
            if (glm::distance(currentShift, drawShift) < 5) {
                Vehicle::STATUS = "draw";
                if (GA_EventSpammer::me) GA_EventSpammer::me->Send(GA_EventSpammer::Type::draw);
                if (scr) scr->ShowDrawCanvas();
                k = prefs().getInt("level") == 1 ? 1 : 2 * drawShiftK;
            }
        }
        SetPosition(target, 1, drawRot, 1, drawShift, k);
    } else if (state == "draw") {
        SetPosition(startPos, 1, drawRot, 1, drawShift, drawShiftK);
    } else if (state == "play") {
        const Input& in = engine().input();
        // Height over width: 1920 by 1080 gives 1.78, so a taller screen pushes the offset further
        // out.
        const float r = static_cast<float>(in.screenHeight()) / static_cast<float>(in.screenWidth());
        if (ZoomObject::current) {
            SetPosition(ZoomObject::zoom_pos, playPosK, playRot, playRotK, zoomShift * r, playShiftK);
        } else {
            const Vec3 c = vehicleCentre();
            SetPosition(Vec3(c.x + 15 * Vehicle::speed.x, c.y, c.z), playPosK, playRot, playRotK,
                        playShift * r * (Vehicle::float_speed + 1), playShiftK);
        }
    } else if (state == "win") {
        const Input& in = engine().input();
        const float r = static_cast<float>(in.screenHeight()) / static_cast<float>(in.screenWidth());
        SetPosition(finish, winPosK, winRot, winRotK, winShift * r, winShiftK);
    }
}

void FollowScript::Preview(bool showPVP) {
    // Level 1 and duels go straight to drawing.
    if ((LevelManager::PVP && !showPVP) || prefs().getInt("level") == 1) {
        Vehicle::STATUS = "draw";
        if (GA_EventSpammer::me) GA_EventSpammer::me->Send(GA_EventSpammer::Type::draw);
        if (scr) scr->ShowDrawCanvas();
        FixAndDraw();
        return;
    }
    const Vec3 finish = finishPosition();
    Vehicle::STATUS = "waitForPreview";
    currentStep = 0;
    currentPos = finish;
    SetPosition(finish, 1, previewRot, 1, previewShift, 1);
    const float d = glm::distance(finish, Vec3(0, 0, 4));
    // Truncated step count: 250 units at speed 2 give 125 steps.
    stepsToFinish = previewSpeed > 0 ? static_cast<int>(d / previewSpeed) : 0;
    if (scr) scr->HideDrawCanvas();
    invoke("StartPreview", 1.5, &FollowScript::StartPreview);
}

void FollowScript::StartPreview() { Vehicle::STATUS = "preview"; }

void FollowScript::FixAndDraw() { SetPosition(startPos, 1, drawRot, 1, drawShift, 1); }

void ZoomObject::frameTick() {
    if (!Vehicle::me) return;
    const Vec3 c = vehicleCentre();
    const Vec3 z = transform().position();
    // Depth is measured from the plane z = 4, not from the zone's own z.
    const float d = std::sqrt((c.x - z.x) * (c.x - z.x) + (c.y - z.y) * (c.y - z.y) + (c.z - 4) * (c.z - 4));
    // With radius 25 a zone may lie up to 8.3 behind the vehicle. Among overlapping zones the one
    // further along x wins, and the 0.1 slack lets the holder pass its own test again. A zone that
    // fails clears the statics only if it holds them.
    if (d < triggerRad && z.x > c.x - triggerRad / 3 && z.x > furthest_x - 0.1f) ZoomYes(z, c);
    else if (current.get() == &object()) ResetStatic();
}

void ZoomObject::ZoomYes(Vec3 z, Vec3 c) {
    wheelBreak = wheel_break;
    posDrag = pos_drag;
    angDrag = ang_drag;
    zoom = true;
    current = &object();
    furthest_x = z.x;
    zoom_pos = considerPosition ? (z + c) * 0.5f : c;
}

void ZoomObject::ResetStatic() {
    zoom = false;
    current.reset();
    zoom_pos = Vec3(0);
    furthest_x = 0;
    wheelBreak = posDrag = angDrag = false;
}

} // namespace game
