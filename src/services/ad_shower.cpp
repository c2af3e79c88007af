#include "services/ad_shower.h"

#include "boot/level_manager.h"
#include "economy/get_skin_button.h"
#include "economy/shop_controller.h"
#include "economy/shop_slot.h"
#include "economy/spin_button.h"
#include "level/camera_object.h"
#include "services/ad_placements.h"
#include "ui/feature_button.h"
#include "workshop/slot_unlock_listener.h"

namespace game {

using services::AdAction;
using services::AdFormat;
using services::AdType;

namespace {

// The mediation platform as the ad events name it.
constexpr const char* kNetwork = "max";

void payMoney(int coins) {
    prefs().setInt("money", prefs().getInt("money") + coins);
}

// The skin becomes the player's and is worn at once.
void unlockSkin(int id) {
    prefs().setInt("skin_item_current", id);
    prefs().setInt("skin_item_" + std::to_string(id), 1);
}

void multiply(int factor) {
    CAMERA_OBJECT* level = CAMERA_OBJECT::current();
    if (!level) return;
    level->ShowOfferOrLoad(level->coins_collected * factor, true);
}

} // namespace

void AdShower::onCreate() {
    engine().dontDestroyOnLoad(object());
}

void AdShower::onFirstFrame() {
    Timer();
}

void AdShower::Timer() {
    timer += 1;
    invoke("Timer", 1.0, &AdShower::Timer);
}

int AdShower::firstFreeLevel(const std::string& firstAd) {
    static const char* const values[] = {"after_1", "after_2", "after_3", "after_4", "after_5"};
    for (int i = 0; i < 5; ++i)
        if (firstAd == values[i]) return i + 1;
    return 0;
}

int AdShower::limitFor(const std::string& adLimit) {
    for (int seconds = 5; seconds <= 45; seconds += 5)
        if (adLimit == std::to_string(seconds) + "_sec") return seconds;
    return 20;
}

void AdShower::EnterDraw() {
    const int freeLevels = firstFreeLevel(prefs().getString("first_ad"));
    limit = limitFor(prefs().getString("ad_limit"));
    if (timer < limit) return;
    if (prefs().getInt("level") <= freeLevels) return;
    // Players who bought "no ads" never see an interstitial; rewarded ads stay theirs to choose.
    if (prefs().getInt("vip") != 0) return;
    if (!Ad_Inter::me) return;
    services::AdMediation& ads = services().ads();
    const std::string& unit = Ad_Inter::me->adUnitId;
    if (!ads.isReady(AdFormat::interstitial, unit)) return;
    // The pacing interval restarts when the ad closes, not here.
    services().analytics().addAdEvent(AdAction::show, AdType::interstitial, kNetwork, "beforeDrawScreen");
    ads.show(AdFormat::interstitial, unit, "beforeDrawScreen");
}

bool AdShower::ShowRewarded(const std::string& type) {
    // Kept even when no ad is ready: the reward that arrives later is paid by the type asked last.
    rewarded_type = type;
    if (!Ad_Rewar::me) return false;
    services::AdMediation& ads = services().ads();
    const std::string& unit = Ad_Rewar::me->adUnitId;
    if (!ads.isReady(AdFormat::rewarded, unit)) return false;
    services().analytics().addAdEvent(AdAction::show, AdType::rewardedVideo, kNetwork, type);
    ads.show(AdFormat::rewarded, unit, type);
    return true;
}

void AdShower::GiveReward() {
    const std::string& t = rewarded_type;
    if (t == "spin_again") {
        if (SpinButton::me) SpinButton::me->StartSpin();
    } else if (t == "unlock_slot") {
        // The workshop's listener opens the slot on its next frame.
        SlotUnlockListener::unlock = true;
    } else if (t == "start_pvp") {
        // The duel is entered here, so the draw screen's duel offer must not come up again.
        FeatureButton::callOffer = false;
        if (LevelManager::me) LevelManager::me->LoadPVP();
    } else if (t == "shop_bonus" || t == "workshop_bonus") {
        payMoney(100);
    } else if (t == "skip_level") {
        prefs().setInt("level", prefs().getInt("level") + 1);
        if (LevelManager::me) LevelManager::me->LoadLevel(false);
    } else if (t == "multiply_x2") {
        multiply(2);
    } else if (t == "multiply_x3") {
        multiply(3);
    } else if (t == "multiply_x5") {
        multiply(5);
    } else if (t == "try_again") {
        CAMERA_OBJECT::restarted = true;
        if (LevelManager::me) LevelManager::me->ChangeEnemy();
        const int scene = engine().scenes().activeIndex();
        if (scene >= 0) engine().scenes().load(scene);
    } else if (t == "unlock_skin") {
        unlockSkin(GetSkinButton::SKIN_ID);
        if (LevelManager::me) LevelManager::me->LoadLevel(false);
    } else if (t == "unlock_skin_shop") {
        unlockSkin(ShopSlot::UNLOCK_ID);
        if (ShopController::me) ShopController::me->RefreshShop();
    }
}

} // namespace game
