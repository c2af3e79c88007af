#include "level/camera_object.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "audio/sound_manager.h"
#include "audio/vibro_manager.h"
#include "boot/level_manager.h"
#include "gadgets/ragdoll_controller.h"
#include "duel/pvp_tutor_trigger.h"
#include "duel/pvp_car.h"
#include "economy/coins_giver.h"
#include "economy/unpaid_award.h"
#include "economy/victory_button.h"
#include "level/follow_script.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/canvas.h"
#include "platform/render/image.h"
#include "platform/render/text.h"
#include "services/ad_placements.h"
#include "services/ad_shower.h"
#include "services/ga_event_spammer.h"
#include "vehicle/drag_controller.h"
#include "services/notifications_manager.h"
#include "ui/hard_hint.h"
#include "ui/settings_button.h"
#include "ui/win_text_link.h"
#include "vehicle/tool_script.h"
#include "vehicle/ui_controller.h"
#include "vehicle/vehicle.h"

namespace game {

namespace {
void send(GA_EventSpammer::Type kind) {
    if (GA_EventSpammer::me) GA_EventSpammer::me->Send(kind);
}
void show(const Ref<SceneObject>& panel, bool on) {
    if (panel) panel->setActive(on);
}

// After a restart: a fresh driver of the current skin under the vehicle's pod, where the old one stood
// at the start press, reapplying its saved pose and pinning its fixers.
void restoreDriver() {
    Vehicle* vehicle = Vehicle::current();
    UI_Controller* bar = UI_Controller::current();
    if (!vehicle || !vehicle->pod || !bar) return;
    const int skin = prefs().getInt("skin_item_current");
    if (skin < 0 || skin >= static_cast<int>(bar->ragdolls.size()) || !bar->ragdolls[static_cast<size_t>(skin)])
        return;
    // The saved places are world points of the panel as it stood at the start press; the panel of the
    // new scene is laid out only after this frame's late ticks, so lay it out now.
    if (Transform* panel = vehicle->transform().parent())
        if (Canvas* canvas = panel->object().getBehaviourInParent<Canvas>()) canvas->updateLayout();

    SceneObject* driver = instantiate(*bar->ragdolls[static_cast<size_t>(skin)], &vehicle->pod->transform());
    RagdollController* rc = driver->getBehaviour<RagdollController>();
    driver->transform().setPosition(CAMERA_OBJECT::saveRagdollPosition);
    if (rc) {
        if (rc->handFixer) rc->handFixer->transform().setPosition(CAMERA_OBJECT::saveHandFixerPosition);
        if (rc->legFixer) rc->legFixer->transform().setPosition(CAMERA_OBJECT::saveLegFixerPosition);
        rc->loadPosition = true;
    }
    vehicle->ragdollToDeleteOnSave = driver;
    vehicle->handFixerToDeleteOnSave = rc ? rc->handFixer : nullptr;
    vehicle->legFixerToDeleteOnSave = rc ? rc->legFixer : nullptr;
    ToolScript* tool = driver->getBehaviour<ToolScript>();
    if (tool) tool->my_case_id = CAMERA_OBJECT::saveRagdollID;
    if (!rc) return;
    for (const Ref<SceneObject>& fixer : {rc->handFixer, rc->legFixer}) {
        if (!fixer) continue;
        if (DragController* drag = fixer->getBehaviour<DragController>()) {
            drag->my_case_id = CAMERA_OBJECT::saveRagdollID;
            drag->myTool = tool;
        }
    }
    rc->SetFixers();
    // Back to the very places on the pod they had at the start press.
    const Transform& podT = vehicle->pod->transform();
    const auto putBack = [&](SceneObject* o, const std::optional<CAMERA_OBJECT::PodPlace>& at) {
        if (!o || !at || o->transform().parent() != &podT) return;
        o->transform().setLocalPosition(at->position);
        o->transform().setLocalRotation(at->rotation);
    };
    putBack(driver, CAMERA_OBJECT::saveRagdollOnPod);
    putBack(rc->handFixer.get(), CAMERA_OBJECT::saveHandFixerOnPod);
    putBack(rc->legFixer.get(), CAMERA_OBJECT::saveLegFixerOnPod);
}

size_t countTagged(const SceneObject& o, const std::string& tag) {
    size_t n = o.tag() == tag ? 1 : 0;
    for (const Transform* c : o.transform().children()) n += countTagged(c->object(), tag);
    return n;
}
std::string place(const Vec3& local) {
    // Drawing space: screen x runs along local z, screen y along local y.
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%.1f %.1f)", static_cast<double>(local.z), static_cast<double>(local.y));
    return buf;
}
// A debug line that names what a vehicle is made of and where its pieces sit in the drawing space, so
// a scripted run can tell it was rebuilt whole and in place: the body's extent and a digest of every
// piece's place, each wheel's place, and the driver's when there is one.
void logVehicle(const char* what, const SceneObject& v, const SceneObject* driver) {
    if (!log::isVerbose()) return;
    std::string line = std::string(what) + ": " + std::to_string(countTagged(v, "body")) + " body pieces, " +
                       std::to_string(countTagged(v, "wheel")) + " wheel parts";
    const Vehicle* vehicle = v.getBehaviour<Vehicle>();
    if (vehicle && vehicle->body) {
        uint32_t digest = 2166136261u;
        Vec2 lo{0}, hi{0};
        bool any = false;
        for (const Transform* piece : vehicle->body->transform().children()) {
            const Vec3 p = piece->localPosition();
            for (const float c : {p.y, p.z}) {
                const auto q = static_cast<int32_t>(std::lround(c * 100));
                for (int b = 0; b < 4; ++b)
                    digest = (digest ^ ((static_cast<uint32_t>(q) >> (8 * b)) & 0xffu)) * 16777619u;
            }
            const Vec2 zy{p.z, p.y};
            lo = any ? glm::min(lo, zy) : zy;
            hi = any ? glm::max(hi, zy) : zy;
            any = true;
        }
        char buf[128];
        std::snprintf(buf, sizeof buf, "; body from (%.1f %.1f) to (%.1f %.1f), digest %08x",
                      static_cast<double>(lo.x), static_cast<double>(lo.y), static_cast<double>(hi.x),
                      static_cast<double>(hi.y), digest);
        line += buf;
    }
    if (vehicle && vehicle->pod) {
        std::string wheels;
        for (const Transform* c : vehicle->pod->transform().children())
            if (c->object().compareTag("wheel")) wheels += " " + place(c->localPosition());
        if (!wheels.empty()) line += "; wheels at" + wheels;
        if (driver && driver->transform().parent() == &vehicle->pod->transform())
            line += "; driver at " + place(driver->transform().localPosition());
    }
    log::debug(line);
}
// The banner placement lives on the loading scene's ad object, which outlives every level (the
// loading script that points at it does not, so the placement is reached by its own handle).
void banner(bool on) {
    if (!Ad_Ban::me) return;
    if (on) Ad_Ban::me->ShowBanner();
    else Ad_Ban::me->HideBanner();
}
} // namespace

CAMERA_OBJECT* CAMERA_OBJECT::current() {
    SceneObject* cam = engine().findWithTag("MainCamera");
    return cam ? cam->getBehaviour<CAMERA_OBJECT>() : nullptr;
}

void CAMERA_OBJECT::onFirstFrame() {
    // The first level after launch.
    if (LevelManager::me && LevelManager::me->GAME_LOADED) {
        show(splashCanvas, true);
        LevelManager::me->GAME_LOADED = false;
    }
    send(GA_EventSpammer::Type::enter);
    FollowScript* rig = object().getBehaviour<FollowScript>();
    if (restarted && saved_prefab) {
        // Rebuild the vehicle from the snapshot.
        if (rig) rig->FixAndDraw();
        restarted = false;
        Vehicle::STATUS = "draw";
        send(GA_EventSpammer::Type::draw);
        ShowDrawCanvas();
        AdShower::EnterDraw();
        if (UI_Controller* cases = draw_UI_canvas ? draw_UI_canvas->getBehaviourInChildren<UI_Controller>(true) : nullptr)
            if (save_slots) cases->cases = *save_slots;
        if (Vehicle::me) destroy(Vehicle::me.get());
        Vehicle::me = saved_prefab;
        SceneObject& v = *saved_prefab;
        if (result_canvas) v.transform().setParent(&result_canvas->transform(), false);
        v.transform().setLocalPosition(Vec3(0));
        v.transform().setLocalEulerAngles(Vec3(0, 90, 0));
        v.transform().setLocalScale(Vec3(1));
        saved_prefab.reset();
        v.setActive(true);
        restoreDriver();
        const Vehicle* rebuilt = v.getBehaviour<Vehicle>();
        logVehicle("restart rebuilt the vehicle", v,
                   rebuilt ? rebuilt->ragdollToDeleteOnSave.get() : nullptr);
    } else {
        // A fresh start.
        restarted = false;
        if (saved_prefab) destroy(saved_prefab.get());
        saved_prefab.reset();
        save_slots.reset();
        if (rig) rig->Preview(false);
    }
    if (LevelManager::PVP) {
        StartPVP();
        if (prefs().getInt("levelPVP") == 1) {
            banner(false);
            EverySec();
            return;
        }
    }
    if (prefs().getInt("vip") == 0) banner(true);
    EverySec();
}

void CAMERA_OBJECT::StartPVP() {
    PvpTutorTrigger::TUTOR_ACTIVE = false;
    if (!enemy_text) return;
    SceneObject* sign = instantiate(*enemy_text);
    Transform& t = sign->transform();
    if (t.childCount() > 1 && LevelManager::me) {
        const auto& flags = LevelManager::me->flags;
        const int id = prefs().getInt("flag_id");
        if (Image* img = t.child(1).object().getBehaviour<Image>(); img && id >= 0 && id < static_cast<int>(flags.size()))
            img->sprite = flags[static_cast<size_t>(id)];
    }
    if (t.childCount() > 2 && LevelManager::me) {
        const auto& names = LevelManager::me->names;
        const int id = prefs().getInt("name_id");
        if (Text* txt = t.child(2).object().getBehaviour<Text>(); txt && id >= 0 && id < static_cast<int>(names.size()))
            txt->text = names[static_cast<size_t>(id)];
    }
}

void CAMERA_OBJECT::EverySec() {
    if (Vehicle::STATUS == "play") {
        if (Vehicle::me) Watch(*Vehicle::me);
    } else if (Vehicle::STATUS == "win") {
        // The sixth tick after the victory.
        if (count_step++ == 5) ShowWinCanvas();
    }
    invoke("EverySec", 0.1, &CAMERA_OBJECT::EverySec);
}

void CAMERA_OBJECT::Watch(SceneObject& car) {
    const Vec3 p = car.transform().position();
    const Vec2 here(p.x, p.y);
    const float d = glm::length(here - previous_pos_no_action);
    previous_pos_no_action = here;
    // Before the first switch nothing drives the car; a car a hint holds still waits for a tap.
    const RigidBody* rb = car.getBehaviour<RigidBody>();
    if (!game_ever_started || (rb && rb->isKinematic())) {
        count_no_action = 0;
        count_no_progress = 0;
        progress_pos = here;
        ShowStuckHint(false);
        return;
    }
    const bool upsideDown = glm::dot(car.transform().up(), Vec3(0, -1, 0)) > 0;
    // Three seconds still upside down lose the level, tested once per still period.
    if (d < 0.1f) {
        if (++count_no_action == 30 && upsideDown && !stuckLossShown) {
            stuckLossShown = true;
            ShowLoseCanvas();
        }
    } else {
        count_no_action = 0;
    }
    // Rocking on an edge or spinning its wheels against a crate is no progress either: only getting
    // somewhere counts.
    if (glm::length(here - progress_pos) >= stuckProgress) {
        progress_pos = here;
        count_no_progress = 0;
        ShowStuckHint(false);
        return;
    }
    ++count_no_progress;
    const auto ticks = [](float seconds) { return static_cast<int>(std::lround(seconds / 0.1f)); };
    if (!stuckHintShown && !upsideDown && count_no_progress >= ticks(stuckHintAfter)) ShowStuckHint(true);
    if (count_no_progress == ticks(stuckGiveUpAfter) && !stuckLossShown) {
        stuckLossShown = true;
        char line[64];
        std::snprintf(line, sizeof line, "stuck car given up at %.3f s", Time::launchTimeAsDouble());
        log::debug(line);
        ShowStuckHint(false);
        Fail(0);
    }
}

void CAMERA_OBJECT::ShowStuckHint(bool on) {
    if (on == stuckHintShown) return;
    stuckHintShown = on;
    Settings_button::rolling = on;
    show(stuckFinger, on);
    if (on) {
        char line[64];
        std::snprintf(line, sizeof line, "stuck hint shown at %.3f s", Time::launchTimeAsDouble());
        log::debug(line);
    }
}

void CAMERA_OBJECT::Victory() {
    if (!winCanvasShown) count_step = 0;
    if (GAME_OVER) return;
    send(GA_EventSpammer::Type::complete);
    GAME_OVER = true;
    Vehicle::STATUS = "win";
    show(game_UI_canvas, false);
    ShowStuckHint(false);
    HardHint::LevelWon();
    char line[96];
    std::snprintf(line, sizeof line, "finish reached at %.3f s with %d coins taken",
                  Time::launchTimeAsDouble(), coins_collected);
    log::debug(line);
}

void CAMERA_OBJECT::Fail(float wait) {
    if (GAME_OVER) return;
    SoundManager::StopEngine();
    SoundManager::StopPropeller();
    GAME_OVER = true;
    Vehicle::STATUS = "fail";
    show(game_UI_canvas, false);
    invoke("ShowLoseCanvas", wait, &CAMERA_OBJECT::ShowLoseCanvas);
}

void CAMERA_OBJECT::ShowWinCanvas() {
    winCanvasShown = true;
    SoundManager::StopEngine();
    SoundManager::StopPropeller();
    if (LevelManager::PVP) {
        if (playerFirst) {
            VibroManager::Success();
            SoundManager::Victory();
            // The claim is decided now and kept with the won duel, so a game closed on the panel
            // pays it at the next launch.
            const PvpCar* car = Vehicle::me ? Vehicle::me->getBehaviour<PvpCar>() : nullptr;
            pvpReward = VictoryButton::DuelReward(car ? car->collectedCoins : 0, engine().scenes().activeName());
            show(winPVP_UI_canvas, true);
            prefs().transaction([&] {
                prefs().setInt("levelPVP", prefs().getInt("levelPVP") + 1);
                UnpaidAward::Keep(pvpReward, 1);
            });
        } else {
            ShowLoseCanvas();
        }
        return;
    }
    // Integer arithmetic, truncating.
    const int level = prefs().getInt("level");
    coins_collected = coins_collected * (level + 50) / 50;
    VibroManager::Success();
    SoundManager::Victory();
    show(win_UI_canvas, true);
    if (WinTextLink* labels = win_UI_canvas ? win_UI_canvas->getBehaviourInChildren<WinTextLink>(true) : nullptr) {
        if (labels->level) labels->level->text = "LEVEL " + std::to_string(level) + "\nCOMPLETED!";
        if (labels->coins) labels->coins->text = std::to_string(coins_collected);
    }
    // Progress is saved at once, with the coins still to be paid: a game closed on this panel
    // pays them at the next launch.
    coinsKept = coins_collected;
    prefs().transaction([&] {
        prefs().setInt("level", level + 1);
        UnpaidAward::Keep(coinsKept, 0);
    });
    const int next = level + 1;
    // From level 9 the reminder is about the spin wheel, so it is rebuilt only once the wheel is ready.
    if (NotificationsManager::me) {
        if (next < 9) NotificationsManager::me->BuildNotificationChain(false);
        else if (prefs().getInt64("next_spin") - engine().wallClock().now() <= 0)
            NotificationsManager::me->BuildNotificationChain(true);
    }
}

void CAMERA_OBJECT::ShowLoseCanvas() {
    VibroManager::Fail();
    SoundManager::Lose();
    show(game_UI_canvas, false);
    if (LevelManager::PVP) {
        show(losePVP_UI_canvas, true);
        return;
    }
    LevelManager::attempts += 1;
    const bool skip = LevelManager::attempts > 2;
    show(skip ? skip_UI_canvas : lose_UI_canvas, true);
    log::debug(std::string(skip ? "skip" : "lose") + " panel after failure " + std::to_string(LevelManager::attempts));
}

void CAMERA_OBJECT::ShowOfferOrLoad(int addCoins, bool adSeen) {
    // The win panel's coins are paid once, whichever of its choices asks first.
    if (payoutDone) return;
    payoutDone = true;
    send(GA_EventSpammer::Type::continuePlaying);
    if (adSeen) send(GA_EventSpammer::Type::rewardedSeen);
    // The balance is saved before any coin flies, so a crash mid-spray loses nothing; the coins kept
    // by the win panel are taken off in the same transaction, so they are never paid twice.
    int pay = std::max(0, addCoins);
    prefs().transaction([&] {
        // Another launch on this profile may have paid the plain coins already: only the rest is paid.
        if (coinsKept > 0) pay = std::max(0, pay - (coinsKept - UnpaidAward::Settle(coinsKept, 0).coins));
        prefs().setInt("money", prefs().getInt("money") + pay);
    });
    log::debug("level payout: " + std::to_string(pay) + " coins");
    if (CoinsGiver::me) CoinsGiver::me->Spray(addCoins, CoinsGiver::PostAction::leaderboard);
    else if (LevelManager::me) LevelManager::me->LoadLevel(false);
}

void CAMERA_OBJECT::ShowDrawCanvas() {
    show(result_canvas, true);
    show(draw_canvas, true);
    show(fingerCanvas, true);
    show(draw_UI_canvas, true);
}

void CAMERA_OBJECT::HideDrawCanvas() {
    show(result_canvas, false);
    show(draw_canvas, false);
    show(fingerCanvas, false);
    show(draw_UI_canvas, false);
}

void CAMERA_OBJECT::SaveVehicle() {
    Vehicle* vehicle = Vehicle::current();
    if (!vehicle || !Vehicle::me) return;
    Ref<SceneObject> original = Vehicle::me;
    // The copy's creation hook points Vehicle::me at it; the end of this function puts it back.
    SceneObject* copy = instantiate(*original, nullptr, false);
    copy->transform().setLocalPosition(original->transform().localPosition());
    copy->transform().setLocalRotation(original->transform().localRotation());
    copy->transform().setLocalScale(original->transform().localScale());
    saved_prefab = copy;
    // Driver and fixers, as points of the result panel's space mapped to world space.
    Vehicle* cv = copy->getBehaviour<Vehicle>();
    if (cv && result_canvas) {
        const Transform& rc = result_canvas->transform();
        if (cv->ragdollToDeleteOnSave) saveRagdollPosition = rc.transformPoint(cv->ragdollToDeleteOnSave->transform().position());
        if (cv->handFixerToDeleteOnSave) saveHandFixerPosition = rc.transformPoint(cv->handFixerToDeleteOnSave->transform().position());
        if (cv->legFixerToDeleteOnSave) saveLegFixerPosition = rc.transformPoint(cv->legFixerToDeleteOnSave->transform().position());
    }
    const auto onPod = [&](const Ref<SceneObject>& o) -> std::optional<PodPlace> {
        if (!cv || !cv->pod || !o || o->transform().parent() != &cv->pod->transform()) return std::nullopt;
        return PodPlace{o->transform().localPosition(), o->transform().localRotation()};
    };
    saveRagdollOnPod = cv ? onPod(cv->ragdollToDeleteOnSave) : std::nullopt;
    saveHandFixerOnPod = cv ? onPod(cv->handFixerToDeleteOnSave) : std::nullopt;
    saveLegFixerOnPod = cv ? onPod(cv->legFixerToDeleteOnSave) : std::nullopt;
    if (cv && cv->ragdollToDeleteOnSave)
        if (ToolScript* tool = cv->ragdollToDeleteOnSave->getBehaviour<ToolScript>()) saveRagdollID = tool->my_case_id;
    if (cv) {
        if (cv->ragdollToDeleteOnSave) destroy(cv->ragdollToDeleteOnSave.get());
        if (cv->handFixerToDeleteOnSave) destroy(cv->handFixerToDeleteOnSave.get());
        if (cv->legFixerToDeleteOnSave) destroy(cv->legFixerToDeleteOnSave.get());
    }
    copy->setActive(false);
    // The copy's driver is gone at the end of this frame; it still tells where the driver sat.
    logVehicle("snapshot of the vehicle", *copy, cv ? cv->ragdollToDeleteOnSave.get() : nullptr);
    engine().dontDestroyOnLoad(*copy);
    if (UI_Controller* cases = draw_UI_canvas ? draw_UI_canvas->getBehaviourInChildren<UI_Controller>(true) : nullptr)
        save_slots = cases->cases;
    Vehicle::me = original;
}

} // namespace game
