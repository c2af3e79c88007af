/*
 * Turns level events and the vehicle's progress into analytics calls. onCreate stores the scene
 * name that prefixes the level events, onFirstFrame derives thresholds from the finish position,
 * and frameTick compares the vehicle with them and sends the steps. Attempt counters live in the
 * profile under the same text that names the progression event, so enter raises the value that
 * complete later reports as its score.
 */
#include "services/ga_event_spammer.h"

#include "boot/level_manager.h"
#include "level/camera_object.h"
#include "vehicle/vehicle.h"

namespace game {

using services::ProgressionEvent;
using services::ProgressionStatus;

namespace {

// Leaving out the score sends the event without one, as start and fail do.
void progression(ProgressionStatus status, const std::string& name, std::optional<int> score = std::nullopt) {
    ProgressionEvent event;
    event.status = status;
    event.progression01 = name;
    event.score = score;
    services().analytics().addProgressionEvent(event);
}

// The level controller's axis of travel; without one, along x as the controller's default.
bool isHorizontal() {
    const CAMERA_OBJECT* level = CAMERA_OBJECT::current();
    return level ? level->horizontal : true;
}

} // namespace

// The texts become part of the design event names, so changing one changes what is reported. A
// value outside the enum falls through to "unknown".
const char* GA_EventSpammer::nameOf(Type kind) {
    switch (kind) {
    case Type::enter:
        return "enter";
    case Type::draw:
        return "draw";
    case Type::start:
        return "start";
    case Type::complete:
        return "complete";
    case Type::fail:
        return "fail";
    case Type::continuePlaying:
        return "continuePlaying";
    case Type::rewardedSeen:
        return "rewardedSeen";
    }
    return "unknown";
}

void GA_EventSpammer::onCreate() {
    me = this;
    level = game::engine().scenes().activeName();
}

// Checkpoints.
void GA_EventSpammer::onFirstFrame() {
    const CAMERA_OBJECT* controller = CAMERA_OBJECT::current();
    // Without a finish m_hasCheckPoints stays false, and frameTick then reports no steps in this
    // level.
    if (!controller || !controller->finish) return;
    const std::optional<Vec3> finish = controller->finish->transform().position();
    const float F = isHorizontal() ? finish->x : finish->y;
    // The last threshold lies 5 units short of the finish. A finish at 105 gives 100 and
    // thresholds 10, 20 up to 100, while one at -105 gives -10 down to -100.
    const float pulled = F > 0 ? F - 5 : F + 5;
    for (int k = 0; k < 10; ++k)
        checkPoints[k] = pulled / 10 * static_cast<float>(k + 1);
    m_finishAhead = F > 0;
    m_hasCheckPoints = true;
}

// Level events.
void GA_EventSpammer::Send(Type kind) {
    // Sent for each kind in both modes, before the duel branch returns.
    services().analytics().addDesignEvent(level + " " + nameOf(kind));
    // Duels count their attempts per duel number and report no attempts or milestones.
    if (LevelManager::PVP) {
        const std::string P = "int PVP " + std::to_string(prefs().getInt("levelPVP"));
        switch (kind) {
        case Type::enter:
            prefs().setInt(P, prefs().getInt(P) + 1);
            progression(ProgressionStatus::start, P);
            break;
        case Type::complete:
            progression(ProgressionStatus::complete, P, prefs().getInt(P));
            break;
        case Type::fail:
            progression(ProgressionStatus::fail, P);
            break;
        default:
            break;
        }
        return;
    }
    // The number is read at the moment of sending, so complete must be sent before the profile's
    // level changes, or it would read another level's counter.
    const int number = prefs().getInt("level");
    const std::string P = "int level " + std::to_string(number);
    switch (kind) {
    case Type::enter:
        // Raised before the attempt event below reads it: a stored 2 becomes 3 and is reported as
        // "attempt 3".
        prefs().setInt(P, prefs().getInt(P) + 1);
        progression(ProgressionStatus::start, P);
        services().analytics().addDesignEvent(level + " attempt " + std::to_string(prefs().getInt(P)));
        break;
    case Type::complete:
        // The score is every entry of the level over the player's whole history.
        progression(ProgressionStatus::complete, P, prefs().getInt(P));
        // Attribution hears of these level numbers only: completing level 10 sends "compl_10",
        // level 11 sends nothing.
        for (int milestone : {3, 5, 10, 20, 30, 40, 50})
            if (number == milestone)
                services().attribution().trackEvent("compl_" + std::to_string(milestone));
        break;
    case Type::fail:
        progression(ProgressionStatus::fail, P);
        break;
    default:
        break;
    }
}

void GA_EventSpammer::Send(const std::string& name) {
    services().analytics().addDesignEvent(name);
}

// Progress steps, at most one a frame, so a jump ahead reports the ones it skipped in order.
void GA_EventSpammer::frameTick() {
    if (!m_hasCheckPoints) return;
    if (!Vehicle::me) return;
    const std::optional<Vec3> vehicle = Vehicle::me->transform().position();
    const float p = isHorizontal() ? vehicle->x : vehicle->y;
    if (currentStep <= 0 && isPast(p, checkPoints[0])) {
        currentStep = 1;
        Send(level + " step1");
        return;
    }
    // The lowest unreported step wins. With thresholds 10, 20, 30 and a vehicle that jumps to 35,
    // three successive frames send step1, step2 and step3.
    for (int s = 2; s <= 8; ++s) {
        if (currentStep < s && isPast(p, checkPoints[s - 1])) {
            currentStep = s;
            Send(level + " step" + std::to_string(s));
            return;
        }
    }
    // Step 9 is the last: once currentStep is 9 no condition here holds, so moving back and forth
    // repeats nothing.
    if (currentStep <= 8 && isPast(p, checkPoints[8])) {
        currentStep = 9;
        Send(level + " step9");
    }
}

} // namespace game
