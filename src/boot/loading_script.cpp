#include "boot/loading_script.h"

#include "boot/level_manager.h"
#include "boot/profile_defaults.h"
#include "economy/unpaid_award.h"
#include "services/ad_placements.h"

namespace game {

void LoadingScript::onCreate() {
    services::Services& s = services();
    Time::setTargetFrameRate(60);
    s.analytics().addRemoteConfigsListener(&LoadingScript::MyOnRemoteConfigsUpdateFunction);
    me = this;
    // Every service may fail to start; the boot goes on regardless.
    s.analytics().initialize();
    s.analytics().subscribeToAdImpressions(s.ads());
    // The key is a setting, never part of the game.
    s.ads().setSdkKey(s.config().ads.sdkKey);
    s.ads().setUserId("USER_ID");
    s.ads().initialize();
    // Nothing waits for the answer.
    Ref<LoadingScript> self(this);
    s.mobileAnalytics().checkAndFixDependencies([self](services::DependencyStatus status) {
        if (status == services::DependencyStatus::available && self)
            self->app = services().mobileAnalytics().defaultApp();
    });
    if (ad_object) engine().dontDestroyOnLoad(*ad_object);
    ProfileDefaults::ReplaceUnusable();
    ProfileDefaults::Write(engine().wallClock().now());
    // Coins (and a duel's trophy) of a win panel that was closed before its payout.
    UnpaidAward::PayLeftOver();
}

void LoadingScript::MyOnRemoteConfigsUpdateFunction() {
    ProfileDefaults::FillRemoteConfig(
        [](const std::string& name) { return services().analytics().remoteConfigValue(name); });
}

void LoadingScript::onFirstFrame() {
    if (Ad_Inter::me) Ad_Inter::me->InitializeInterstitialAds();
    if (!LevelManager::me) log::error("the loading scene has no LevelManager");
    else if (LevelManager::startInDuel) LevelManager::me->LoadPVPAsync();
    else LevelManager::me->LoadLevel(true);
    for (int i = 0; i < 200; ++i) startRoutine(Fly(static_cast<float>(i)));
}

Routine LoadingScript::Fly(float i) {
    co_await seconds(i * 0.01f);
    // From x = -450 to 1341 in steps of 9 over 1.99 s.
    if (rocket) rocket->transform().setLocalPosition(Vec3(9 * i - 450, -450, 0));
    // Only the first remaining star is tested: at most one lights per step.
    while (!stars.empty() && !stars.front()) stars.erase(stars.begin());
    if (!stars.empty() && rocket && rocket->transform().localPosition().x > stars.front()->transform().localPosition().x) {
        if (Image* img = stars.front()->getBehaviour<Image>()) img->color = Color{1, 0.9f, 0, 1};
        stars.erase(stars.begin());
    }
    // Fade from 0.98 at i = 150 to 0 at i = 199.
    if (i > 149.5f) {
        const float alpha = (199 - i) / 50;
        for (auto& img : fadeImages)
            if (img) img->color.a = alpha;
        for (auto& txt : fadeTexts)
            if (txt) txt->color.a = alpha;
    }
    // The splash's half of the activation gate.
    if (i > 198.5f && LevelManager::me) LevelManager::me->GAME_LOADED = true;
}

} // namespace game
