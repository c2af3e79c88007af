// The local ad network: fills, fails and pays as its AdSettings say, so the whole ad flow runs
// offline on a desktop and tests can script every outcome.
#pragma once

#include "services/ad_mediation.h"
#include "services/service_config.h"
#include "services/service_support.h"

#include <map>
#include <optional>
#include <utility>

namespace sm::services {

class LocalAdMediation final : public AdMediation {
public:
    // `headless`: full-screen ads use the short countdown and close by themselves. `isOnline` is
    // asked when a load completes (empty: always online).
    LocalAdMediation(AdSettings settings, bool headless, bool failToStart,
                     std::function<bool()> isOnline = {});

    void setSdkKey(const std::string& key) override;
    void setUserId(const std::string& userId) override;
    bool initialize(std::function<void(bool started)> done = {}) override;
    bool isInitialized() const override { return m_initialized; }
    std::string platformName() const override { return "local"; }

    int addListener(AdFormat format, AdListener listener) override;
    int addImpressionListener(std::function<void(const AdInfo&)> listener) override;
    void removeListener(int id) override;

    void load(AdFormat format, const std::string& adUnitId) override;
    bool isReady(AdFormat format, const std::string& adUnitId) const override;
    void show(AdFormat format, const std::string& adUnitId, const std::string& placement = {}) override;

    void createBanner(const std::string& adUnitId, BannerPosition position) override;
    void showBanner(const std::string& adUnitId) override;
    void hideBanner(const std::string& adUnitId) override;
    const BannerState* banner(const std::string& adUnitId) const override;

    void setPresenter(AdPresenter* presenter) override { m_presenter = presenter; }
    const AdPanel& panel() const override { return m_panel; }
    void pressClose() override;
    void pressAd() override;

    // The local network's behaviour; tests may change it between requests. Outcomes are decided
    // when a request completes, not when it is made.
    AdSettings& settings() { return m_settings; }

private:
    struct Unit {
        bool loading = false;
        bool loaded = false;
    };
    struct Subscriber {
        AdFormat format;
        AdListener listener;
    };

    AdInfo infoFor(AdFormat format, const std::string& adUnitId, const std::string& placement = {}) const;
    std::optional<AdError> loadProblem(AdFormat format, const std::string& adUnitId);
    void finishLoad(AdFormat format, const std::string& adUnitId);
    void failShow(const AdInfo& info, AdError error);
    void endCountdown(int showNumber);
    void closePanel();
    void payRevenue(AdInfo info);
    void finishBannerLoad(const std::string& adUnitId);
    void bannerChanged(const BannerState& banner);
    template <class Fn> void notify(AdFormat format, Fn&& fn) const;

    AdSettings m_settings;
    bool m_headless;
    bool m_failToStart;
    std::function<bool()> m_isOnline;

    bool m_hasKey = false; // an account was named; the key itself is not kept
    std::string m_userId;
    bool m_initialized = false;

    std::map<std::pair<AdFormat, std::string>, Unit> m_units;
    std::map<std::string, BannerState> m_banners;
    ListenerList<Subscriber> m_listeners;
    ListenerList<std::function<void(const AdInfo&)>> m_impressionListeners;
    int m_lastListenerId = 0;

    AdPresenter* m_presenter = nullptr;
    AdPanel m_panel;
    int m_showNumber = 0; // tells a stale countdown from the current one
    OwnedCalls m_calls;
};

// Short, non-reversible fingerprint of a secret for the event log (8 hex digits).
std::string secretFingerprint(const std::string& secret);

} // namespace sm::services
