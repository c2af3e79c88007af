// AdScreen: how the local ad network's house ads look in the game window. Full-screen ads
// (interstitial, rewarded, app-open) cover the game with their countdown and close button, the
// banner is a strip at the bottom of the screen. While a full-window ad is up the game is paused
// under it; this screen runs on, on the launch clock. It lives on the ad object, so ads stay up across
// scene loads, and it only draws: what an ad does is the ad network's and the placements' business.
#pragma once

#include "boot/game.h"
#include "platform/render/text.h"

namespace game {

class AdScreen final : public Behaviour, public services::AdPresenter {
public:
    Ref<SceneObject> fullScreen;   // overlay canvas of the interstitial and the rewarded ad
    Ref<SceneObject> blocker;      // camera canvas whose collider takes every press while an ad is up
    Ref<SceneObject> closeButton;  // shown once the countdown is over
    Ref<Text> countdown;           // seconds left
    Ref<Text> headline;            // what the ad is about
    Ref<Text> footer;              // the rewarded ad's promise, then its reward
    Ref<SceneObject> interArt;     // the interstitial's picture
    Ref<SceneObject> rewardArt;    // the rewarded ad's picture
    Ref<SceneObject> appOpenCard;  // overlay canvas of the app-open card
    Ref<Text> appOpenCountdown;
    Ref<SceneObject> appOpenClose;
    Ref<SceneObject> banner;       // overlay canvas of the banner strip
    std::string interstitialHeadline = "NEW CARS EVERY DAY";
    std::string rewardedHeadline = "WATCH TO THE END";
    std::string rewardedPromise = "Your reward comes when the timer ends";
    std::string rewardedEarned = "Reward earned!";
    Vec2 closeCentre{290, 570};    // the close button's centre in canvas units
    float closeRadius = 60;        // and how far from it a press still counts

    static constexpr auto fields = std::tuple{
        field("fullScreen", &AdScreen::fullScreen), field("blocker", &AdScreen::blocker),
        field("closeButton", &AdScreen::closeButton), field("countdown", &AdScreen::countdown),
        field("headline", &AdScreen::headline), field("footer", &AdScreen::footer),
        field("interArt", &AdScreen::interArt), field("rewardArt", &AdScreen::rewardArt),
        field("appOpenCard", &AdScreen::appOpenCard), field("appOpenCountdown", &AdScreen::appOpenCountdown),
        field("appOpenClose", &AdScreen::appOpenClose), field("banner", &AdScreen::banner),
        field("interstitialHeadline", &AdScreen::interstitialHeadline),
        field("rewardedHeadline", &AdScreen::rewardedHeadline), field("rewardedPromise", &AdScreen::rewardedPromise),
        field("rewardedEarned", &AdScreen::rewardedEarned), field("closeCentre", &AdScreen::closeCentre),
        field("closeRadius", &AdScreen::closeRadius)};

    void onCreate() override;
    void onDestroy() override;
    void frameTick() override;

    void adOpened(const services::AdPanel& panel) override;
    void adClosed(const services::AdPanel& panel) override;
    void bannerChanged(const services::BannerState& banner) override;

private:
    void showAll(bool fullScreenOn, bool appOpenOn);
    services::AdMediation* m_ads = nullptr; // the service this screen is the presenter of
    bool m_pressOpened = false; // the press that opened the ad is not a tap on it
    bool m_holdsGame = false;   // a full-window ad is up and the game is paused under it
};

} // namespace game
