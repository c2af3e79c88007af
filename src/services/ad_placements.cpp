#include "services/ad_placements.h"

#include "services/ad_shower.h"
#include "services/service_support.h"

#include <algorithm>
#include <cmath>

namespace game {

using services::AdFormat;
using services::AdInfo;
using services::AdListener;

namespace {

constexpr const char* kSource = "ads";

// The unit in use: the alternative store's id when `amazon` is set. A unit configured in the
// settings wins over the authored one, so a build can be pointed at other units without new content.
std::string chooseUnit(bool amazon, const std::string& android, const std::string& amazonID,
                       const std::string& configured) {
    if (!configured.empty()) return configured;
    return amazon ? amazonID : android;
}

// Subscriptions belong to the registry that was current when they were made; a registry replaced
// since (tests) has taken them with it.
void unsubscribe(int& id) {
    if (id != 0) services().ads().removeListener(id);
    id = 0;
}

void scheduleRetry(Behaviour& placement, const char* what, int attempt, const char* name,
                   std::function<void()> load) {
    const double delay = retryDelay(attempt);
    services::record(kSource, std::string(what) + " retry " + std::to_string(attempt) + " in " +
                                  services::formatNumber(delay) + " s");
    placement.invoke(name, delay, std::move(load));
}


// The shared part of a full-screen placement's listener: a load resets the retry count, a failed
// load is tried again after a growing delay, a failed show or a closed ad loads the next one, and
// each impression's revenue is reported.
template <class Placement>
AdListener fullScreenListener(Ref<Placement> self, const char* what, const char* routine, void (Placement::*load)(),
                              bool attributionOnly) {
    const auto mine = [self](const AdInfo& info) { return self && info.adUnitId == self->adUnitId; };
    AdListener l;
    l.loaded = [self, mine](const AdInfo& info) {
        if (mine(info)) self->retryAttempt = 0;
    };
    l.loadFailed = [self, mine, what, routine, load](const AdInfo& info, const services::AdError&) {
        if (!mine(info)) return;
        Placement* p = self.get();
        p->retryAttempt += 1;
        scheduleRetry(*p, what, p->retryAttempt, routine, [self, load] {
            if (self) (self.get()->*load)();
        });
    };
    l.displayFailed = [self, mine, load](const AdInfo& info, const services::AdError&) {
        if (mine(info)) (self.get()->*load)();
    };
    l.hidden = [self, mine, load](const AdInfo& info) {
        if (!mine(info)) return;
        (self.get()->*load)();
        AdShower::timer = 0;
    };
    l.revenuePaid = [mine, attributionOnly](const AdInfo& info) {
        if (mine(info)) reportAdRevenue(info, attributionOnly);
    };
    return l;
}

} // namespace

double retryDelay(int retryAttempt) {
    return std::pow(2.0, std::min(6, std::max(0, retryAttempt)));
}

void reportAdRevenue(const AdInfo& info, bool attributionOnly) {
    services::Services& s = services();
    const std::string format = services::adFormatName(info.format);
    if (!attributionOnly) {
        s.mobileAnalytics().logEvent("ad_impression", {{"ad_platform", s.ads().platformName()},
                                                       {"ad_source", info.networkName},
                                                       {"ad_unit_name", info.adUnitId},
                                                       {"ad_format", format},
                                                       {"value", info.revenue},
                                                       {"currency", std::string("USD")}});
    }
    services::AdRevenue revenue;
    revenue.monetizationNetwork = info.networkName;
    revenue.mediationNetwork = s.ads().platformName();
    revenue.revenue = info.revenue;
    revenue.currency = "USD";
    revenue.additional = {{"ad_unit", info.adUnitId}, {"ad_type", format}};
    s.attribution().logAdRevenue(revenue);
}

// Interstitial.

void Ad_Inter::onCreate() {
    me = this;
    adUnitId = chooseUnit(amazon, android, amazonID, services().config().ads.adUnits.interstitial);
}

void Ad_Inter::onDestroy() {
    unsubscribe(m_listener);
    if (me.get() == this) me.reset();
}

void Ad_Inter::InitializeInterstitialAds() {
    if (m_listener != 0) return; // subscribed once for the whole run
    Ref<Ad_Inter> self(this);
    AdListener l = fullScreenListener(self, "interstitial", "LoadInterstitial", &Ad_Inter::LoadInterstitial, false);
    // The first interstitial starts the other placements, once.
    l.loaded = [self, reset = std::move(l.loaded)](const AdInfo& info) {
        if (self && info.adUnitId == self->adUnitId && !AdShower::interLoaded) {
            AdShower::interLoaded = true;
            if (Ad_Rewar::me) Ad_Rewar::me->InitializeRewardedAds();
            if (Ad_Ban::me) Ad_Ban::me->InitializeBannerAds();
        }
        reset(info);
    };
    m_listener = services().ads().addListener(AdFormat::interstitial, std::move(l));
    LoadInterstitial();
}

void Ad_Inter::LoadInterstitial() {
    services().ads().load(AdFormat::interstitial, adUnitId);
}

// Rewarded.

void Ad_Rewar::onCreate() {
    me = this;
    adUnitId = chooseUnit(amazon, android, amazonID, services().config().ads.adUnits.rewarded);
}

void Ad_Rewar::onDestroy() {
    unsubscribe(m_listener);
    if (me.get() == this) me.reset();
}

void Ad_Rewar::InitializeRewardedAds() {
    if (m_listener != 0) return;
    Ref<Ad_Rewar> self(this);
    AdListener l = fullScreenListener(self, "rewarded", "LoadRewardedAd", &Ad_Rewar::LoadRewardedAd, false);
    // The service's reward label and amount mean nothing here: the type asked for decides.
    l.rewardReceived = [self](const AdInfo& info, const services::AdReward&) {
        if (self && info.adUnitId == self->adUnitId) AdShower::GiveReward();
    };
    m_listener = services().ads().addListener(AdFormat::rewarded, std::move(l));
    LoadRewardedAd();
}

void Ad_Rewar::LoadRewardedAd() {
    services().ads().load(AdFormat::rewarded, adUnitId);
}

// Banner.

void Ad_Ban::onCreate() {
    me = this;
    bannerAdUnitId = chooseUnit(amazon, android, amazonID, services().config().ads.adUnits.banner);
}

void Ad_Ban::onDestroy() {
    unsubscribe(m_listener);
    if (me.get() == this) me.reset();
}

void Ad_Ban::InitializeBannerAds() {
    if (m_listener != 0) return;
    services().ads().createBanner(bannerAdUnitId, services::BannerPosition::bottomCenter);
    Ref<Ad_Ban> self(this);
    AdListener l;
    l.revenuePaid = [self](const AdInfo& info) {
        if (self && info.adUnitId == self->bannerAdUnitId) reportAdRevenue(info, false);
    };
    m_listener = services().ads().addListener(AdFormat::banner, std::move(l));
}

void Ad_Ban::ShowBanner() {
    services().ads().showBanner(bannerAdUnitId);
}

void Ad_Ban::HideBanner() {
    services().ads().hideBanner(bannerAdUnitId);
}

// App open: a complete second interstitial placement that nothing starts on its own.

void Ad_AppOpen::onCreate() {
    me = this;
    adUnitId = chooseUnit(amazon, android, amazonID, services().config().ads.adUnits.appOpen);
}

void Ad_AppOpen::onDestroy() {
    unsubscribe(m_listener);
    if (me.get() == this) me.reset();
}

void Ad_AppOpen::InitializeInterstitialAds() {
    if (m_listener != 0) return;
    Ref<Ad_AppOpen> self(this);
    // Its revenue goes to the attribution service only.
    AdListener l = fullScreenListener(self, "app_open", "LoadInterstitial", &Ad_AppOpen::LoadInterstitial, true);
    l.loaded = [self, reset = std::move(l.loaded)](const AdInfo& info) {
        if (self && info.adUnitId == self->adUnitId && !AdShower::interLoaded && Ad_Inter::me)
            Ad_Inter::me->InitializeInterstitialAds();
        reset(info);
    };
    m_listener = services().ads().addListener(AdFormat::appOpen, std::move(l));
    LoadInterstitial();
}

void Ad_AppOpen::LoadInterstitial() {
    services().ads().load(AdFormat::appOpen, adUnitId);
}

} // namespace game
