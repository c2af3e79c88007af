// The four ad placements on the ad object of the loading scene: Ad_Inter (interstitial), Ad_Rewar
// (rewarded), Ad_Ban (banner) and Ad_AppOpen (a second interstitial unit meant for app opening).
// Each holds its ad unit, listens to the mediation service's events for its format, loads, retries
// failed loads with a growing delay, reloads after each show and reports ad revenue. What to show
// and when is AdShower's business.
#pragma once

#include "boot/game.h"

#include <string>

namespace game {

// Seconds before the n-th failed load in a row is tried again: 2, 4, 8, 16, 32, then 64 for good.
double retryDelay(int retryAttempt);

// The revenue of one impression: the "ad_impression" event (unless `attributionOnly`) and the
// attribution service's ad revenue.
void reportAdRevenue(const services::AdInfo& info, bool attributionOnly);

class Ad_Inter final : public Behaviour {
public:
    bool amazon = false;
    std::string android = "YOUR_AD_UNIT_ID";
    std::string iOS = "YOUR_AD_UNIT_ID";
    std::string amazonID = "YOUR_AD_UNIT_ID";
    std::string adUnitId = "YOUR_AD_UNIT_ID";
    int retryAttempt = 0;
    static inline Ref<Ad_Inter> me;

    static constexpr auto fields = std::tuple{
        field("amazon", &Ad_Inter::amazon), field("android", &Ad_Inter::android), field("iOS", &Ad_Inter::iOS),
        field("amazonID", &Ad_Inter::amazonID)};

    void onCreate() override;
    void onDestroy() override;

    void InitializeInterstitialAds();
    void LoadInterstitial();

private:
    int m_listener = 0;
};

class Ad_Rewar final : public Behaviour {
public:
    bool amazon = false;
    std::string android = "YOUR_AD_UNIT_ID";
    std::string iOS = "YOUR_AD_UNIT_ID";
    std::string amazonID = "YOUR_AD_UNIT_ID";
    std::string adUnitId = "YOUR_AD_UNIT_ID";
    int retryAttempt = 0;
    static inline Ref<Ad_Rewar> me;

    static constexpr auto fields = std::tuple{
        field("amazon", &Ad_Rewar::amazon), field("android", &Ad_Rewar::android), field("iOS", &Ad_Rewar::iOS),
        field("amazonID", &Ad_Rewar::amazonID)};

    void onCreate() override;
    void onDestroy() override;

    void InitializeRewardedAds();
    void LoadRewardedAd();

private:
    int m_listener = 0;
};

class Ad_Ban final : public Behaviour {
public:
    bool amazon = false;
    std::string android = "YOUR_AD_UNIT_ID";
    std::string iOS = "YOUR_AD_UNIT_ID";
    std::string amazonID = "YOUR_AD_UNIT_ID";
    std::string bannerAdUnitId = "YOUR_BANNER_AD_UNIT_ID";
    static inline Ref<Ad_Ban> me;

    static constexpr auto fields = std::tuple{
        field("amazon", &Ad_Ban::amazon), field("android", &Ad_Ban::android), field("iOS", &Ad_Ban::iOS),
        field("amazonID", &Ad_Ban::amazonID)};

    void onCreate() override;
    void onDestroy() override;

    void InitializeBannerAds();
    void ShowBanner();
    void HideBanner();

private:
    int m_listener = 0;
};

class Ad_AppOpen final : public Behaviour {
public:
    bool amazon = false;
    std::string android = "YOUR_AD_UNIT_ID";
    std::string iOS = "YOUR_AD_UNIT_ID";
    std::string amazonID = "YOUR_AD_UNIT_ID";
    std::string adUnitId = "YOUR_AD_UNIT_ID";
    int retryAttempt = 0;
    static inline Ref<Ad_AppOpen> me;

    static constexpr auto fields = std::tuple{
        field("amazon", &Ad_AppOpen::amazon), field("android", &Ad_AppOpen::android),
        field("iOS", &Ad_AppOpen::iOS), field("amazonID", &Ad_AppOpen::amazonID)};

    void onCreate() override;
    void onDestroy() override;

    void InitializeInterstitialAds();
    void LoadInterstitial();

private:
    int m_listener = 0;
};

} // namespace game
