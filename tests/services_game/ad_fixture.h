// A level scene in miniature with the ad object beside it: the ad pacer and the four placements on
// the local ad network (started, its countdown headless), recording analytics, mobile analytics and
// attribution services, and the event log cleared.
#pragma once

#include "level/level_fixture.h"
#include "platform/event_log.h"
#include "services/ad_placements.h"
#include "services/ad_shower.h"
#include "services/local_ad_mediation.h"

#include <string>
#include <vector>

namespace game::test {

// Every report the ad code makes, one line each, in call order.
struct AdReports {
    // Shared by the three recorders below, so the order of lines shows the order of reports across
    // services. Tests clear it just before the step they want to compare.
    std::vector<std::string> lines;
};

// Turns design and ad events into lines and ignores the rest, so that progression events from the
// level do not mix with the ad reports. It claims to be initialised from the start, so callers
// that check this are not held back.
class RecordingAdAnalytics final : public sm::services::GameAnalytics {
public:
    explicit RecordingAdAnalytics(AdReports& r) : m_r(r) {}
    bool initialize() override { return true; }
    bool isInitialized() const override { return true; }
    void addProgressionEvent(const sm::services::ProgressionEvent&) override {}
    void addDesignEvent(const std::string& id, std::optional<double>) override { m_r.lines.push_back("design " + id); }
    void addAdEvent(sm::services::AdAction action, sm::services::AdType type, const std::string& network,
                    const std::string& placement) override {
        // A shown interstitial gives, for example, "ad show interstitial max beforeDrawScreen":
        // action, ad type, network, placement.
        m_r.lines.push_back(std::string("ad ") + sm::services::adActionName(action) + " " +
                            sm::services::adTypeName(type) + " " + network + " " + placement);
    }
    int addRemoteConfigsListener(std::function<void()>) override { return 0; }
    void removeRemoteConfigsListener(int) override {}
    bool isRemoteConfigsReady() const override { return false; }
    std::string remoteConfigValue(const std::string&) const override { return ""; }
    void subscribeToAdImpressions(sm::services::AdMediation&) override {}

private:
    // A reference, not an owned copy: the AdReports must outlive any report made through this
    // object.
    AdReports& m_r;
};

// Records events without any dependency check: the check never calls back and there is no default
// app, but logEvent still writes its line.
class RecordingMobileAnalytics final : public sm::services::MobileAnalytics {
public:
    explicit RecordingMobileAnalytics(AdReports& r) : m_r(r) {}
    void checkAndFixDependencies(std::function<void(sm::services::DependencyStatus)>) override {}
    const sm::services::MobileApp* defaultApp() const override { return nullptr; }
    void logEvent(const std::string& name, const std::vector<sm::services::EventParameter>& parameters) override {
        std::string line = "event " + name;
        for (const auto& p : parameters) {
            line += " " + p.name + "=";
            // Text is appended as it is, decimals go through formatNumber so that 0.001 stays
            // short, and whatever is left must be a 64-bit integer, since std::get throws for
            // another alternative.
            if (const auto* s = std::get_if<std::string>(&p.value)) line += *s;
            else if (const auto* d = std::get_if<double>(&p.value)) line += sm::services::formatNumber(*d);
            else line += std::to_string(std::get<std::int64_t>(p.value));
        }
        m_r.lines.push_back(line);
    }

private:
    AdReports& m_r;
};

// Records ad revenue whether or not startAdRevenue was called, and drops ordinary events, so lines
// from here always begin with "revenue".
class RecordingAdAttribution final : public sm::services::Attribution {
public:
    explicit RecordingAdAttribution(AdReports& r) : m_r(r) {}
    bool initialize() override { return true; }
    void trackEvent(const std::string&, const sm::services::EventValues&) override {}
    void startAdRevenue() override {}
    void logAdRevenue(const sm::services::AdRevenue& rev) override {
        std::string line = "revenue " + rev.monetizationNetwork + " " + rev.mediationNetwork + " " +
                           sm::services::formatNumber(rev.revenue) + " " + rev.currency;
        // Extra values follow in the order the container yields them, for example " ad_unit=..."
        // and then " ad_type=interstitial"; tests compare the full line, so this order matters.
        for (const auto& [k, v] : rev.additional) line += " " + k + "=" + v;
        m_r.lines.push_back(line);
    }

private:
    AdReports& m_r;
};

struct AdScene : LevelScene {
    AdReports reports;
    // Not owned: the service registry holds the object, and the pointer is good only while that
    // registration stands.
    sm::services::LocalAdMediation* ads = nullptr;
    sm::SceneObject* adObject = nullptr;

    // `settings`: how the local network behaves.
    // `headless` false: full-screen ads wait for the close button, as in the window.
    explicit AdScene(sm::services::AdSettings settings = {}, int level = 2, bool initInterstitial = true,
                     bool headless = true)
        : LevelScene(level, false) {
        // The base class has already built the level by now, so whatever that logged is removed
        // before the ad code starts.
        sm::EventLog::instance().clear();
        sm::services::Services& s = sm::services::Services::current();
        auto local = std::make_unique<sm::services::LocalAdMediation>(settings, headless, false);
        // Taken before the move below, which leaves the unique_ptr empty.
        ads = local.get();
        s.replace(std::move(local));
        // The recorders go in before the ad behaviours are created, so the placements do not meet
        // the services they replace.
        s.replace(std::make_unique<RecordingAdAnalytics>(reports));
        s.replace(std::make_unique<RecordingMobileAnalytics>(reports));
        s.replace(std::make_unique<RecordingAdAttribution>(reports));
        ads->setSdkKey(std::string(86, 'k'));
        ads->initialize();
        adObject = engine->createObject("Ads");
        adObject->addBehaviour<AdShower>();
        adObject->addBehaviour<Ad_Inter>();
        adObject->addBehaviour<Ad_Rewar>();
        adObject->addBehaviour<Ad_Ban>();
        adObject->addBehaviour<Ad_AppOpen>();
        engine->runFrame();
        // Asks for the interstitial only. The rewarded ad and the banner follow from its first
        // successful load, so a test has to run some game time before they are ready.
        if (initInterstitial) Ad_Inter::me->InitializeInterstitialAds();
    }

    // Lines of the event log under "ads" that contain `needle`, with their game times.
    std::vector<std::pair<double, std::string>> adLog(const std::string& needle) const {
        // The time comes first in each pair, so tests can subtract neighbouring entries to measure
        // the gap between two requests.
        std::vector<std::pair<double, std::string>> out;
        for (const sm::LoggedEvent& e : sm::EventLog::instance().events())
            if (e.source == "ads" && e.text.find(needle) != std::string::npos) out.emplace_back(e.gameTime, e.text);
        return out;
    }
    bool rewardedReady() const { return ads->isReady(sm::services::AdFormat::rewarded, Ad_Rewar::me->adUnitId); }
    bool interstitialReady() const {
        return ads->isReady(sm::services::AdFormat::interstitial, Ad_Inter::me->adUnitId);
    }
};

} // namespace game::test
