/*
 * Plays an ad network inside the process: requests are logged, judged against the settings and
 * answered later by calls posted on m_calls, which reach the listeners of the matching ad format.
 * A full-screen ad runs through load, finishLoad, show, endCountdown and closePanel, with m_units
 * holding what is loaded and m_panel the one ad on screen. Banners take a separate path, where
 * finishBannerLoad repeats itself until a load succeeds. Loads fail until initialize has
 * succeeded, and a show needs a finished load of the same format and ad unit.
 */
#include "services/local_ad_mediation.h"

#include "platform/time.h"

#include <cstdint>
#include <cstdio>

namespace sm::services {

namespace {

constexpr const char* kSource = "ads";
// A key of another length is still accepted; the difference is just noted in the log.
constexpr std::size_t kSdkKeyLength = 86;

// Builds the common start of a log line: rewarded, "load" and "unit1" give "rewarded load unit1".
std::string describe(AdFormat format, const std::string& what, const std::string& adUnitId) {
    return std::string(adFormatName(format)) + " " + what + " " + adUnitId;
}

const char* positionName(BannerPosition position) {
    return position == BannerPosition::topCenter ? "top centre" : "bottom centre";
}

} // namespace

const char* adFormatName(AdFormat format) {
    switch (format) {
    case AdFormat::interstitial:
        return "interstitial";
    case AdFormat::rewarded:
        return "rewarded";
    case AdFormat::banner:
        return "banner";
    case AdFormat::appOpen:
        return "app_open";
    }
    // Reached just for a value outside the enumerators. The switch has no default, so a compiler
    // that warns about unhandled enumerators can point here when a format is added.
    return "unknown";
}

std::string secretFingerprint(const std::string& secret) {
    // FNV-1a folded to 32 bits: enough to tell two keys apart in a log, far too little to recover one.
    std::uint64_t hash = 1469598103934665603ull;
    // Read as unsigned char: a signed byte above 127 would be sign-extended and flip the upper
    // bits of the hash.
    for (unsigned char c : secret) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // Eight hex digits and the terminating zero; %08x pads short values, so 0x1a2b becomes
    // "00001a2b".
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>((hash >> 32) ^ (hash & 0xffffffffu)));
    return text;
}

LocalAdMediation::LocalAdMediation(AdSettings settings, bool headless, bool failToStart,
                                   std::function<bool()> isOnline)
    : m_settings(std::move(settings)), m_headless(headless), m_failToStart(failToStart),
      m_isOnline(std::move(isOnline)) {
    // The service takes its key through setSdkKey like the real SDK; the copy in the settings is
    // not needed here and is dropped so it cannot leak from this object.
    m_settings.sdkKey.clear();
}

void LocalAdMediation::setSdkKey(const std::string& key) {
    // Kept for the wording of the log line in initialize, so the key has to be given before that
    // call to be mentioned there. Loading and showing do not depend on it.
    m_hasKey = !key.empty();
    if (!m_hasKey) {
        // The house ads need no account: a key only names one on a real network.
        record(kSource, "no sdk key: house ads");
        return;
    }
    std::string text = "sdk key given (" + std::to_string(key.size()) + " characters";
    // A key of 40 characters logs "40 characters, expected 86" ahead of the fingerprint.
    if (key.size() != kSdkKeyLength) text += ", expected " + std::to_string(kSdkKeyLength);
    text += ", fingerprint " + secretFingerprint(key) + ")";
    record(kSource, text);
}

void LocalAdMediation::setUserId(const std::string& userId) {
    m_userId = userId;
    record(kSource, "user id " + userId);
}

// Returns the outcome at once and also hands it to `done` later. A repeated call after success
// changes nothing and reports true again.
bool LocalAdMediation::initialize(std::function<void(bool started)> done) {
    record(kSource, "initialise");
    if (m_initialized) {
        record(kSource, "initialise ignored: already initialised");
    } else if (m_failToStart) {
        record(kSource, "initialise failed: configured to fail to start");
    } else {
        m_initialized = true;
        record(kSource, m_hasKey ? "initialised" : "initialised: house ads, no account");
    }
    // Posted on every path, failure included, so a caller waiting on `done` gets an answer. The
    // flag is copied now, and the callback runs after this method has returned.
    if (done) m_calls.post([done = std::move(done), started = m_initialized] { done(started); });
    return m_initialized;
}

int LocalAdMediation::addListener(AdFormat format, AdListener listener) {
    // Both kinds of listener draw ids from one counter, so an id belongs to one list at most and
    // removeListener can serve both.
    return m_listeners.add(++m_lastListenerId, Subscriber{format, std::move(listener)});
}

int LocalAdMediation::addImpressionListener(std::function<void(const AdInfo&)> listener) {
    return m_impressionListeners.add(++m_lastListenerId, std::move(listener));
}

void LocalAdMediation::removeListener(int id) {
    // The second list is tried when the first did not hold the id; because ids are shared out from
    // one counter, this cannot remove somebody else's listener.
    if (!m_listeners.remove(id)) m_impressionListeners.remove(id);
}

// Calls `fn` for the subscribers of one format. The callers test the callback before using it,
// because a listener may leave callbacks unset and calling an empty std::function throws.
template <class Fn> void LocalAdMediation::notify(AdFormat format, Fn&& fn) const {
    m_listeners.forEach([&](const Subscriber& subscriber) {
        if (subscriber.format == format) fn(subscriber.listener);
    });
}

// Leaves the revenue at its default; payRevenue fills it in.
AdInfo LocalAdMediation::infoFor(AdFormat format, const std::string& adUnitId,
                                 const std::string& placement) const {
    AdInfo info;
    info.adUnitId = adUnitId;
    info.format = format;
    info.networkName = "local";
    info.placement = placement;
    return info;
}

// Decides the outcome of a load when it completes; empty means success. The order of the checks
// matters, because the scripted failures are counted down along the way.
std::optional<AdError> LocalAdMediation::loadProblem(AdFormat format, const std::string& adUnitId) {
    if (!m_initialized) return AdError{AdErrorCode::notInitialized, "sdk not initialised"};
    const AdUnitIds& units = m_settings.adUnits;
    const std::string& configured = format == AdFormat::interstitial ? units.interstitial
                                    : format == AdFormat::rewarded   ? units.rewarded
                                    : format == AdFormat::banner     ? units.banner
                                                                     : units.appOpen;
    // An ad unit left empty in the settings accepts whatever id is asked for; a configured one
    // must match exactly.
    if (!configured.empty() && configured != adUnitId)
        return AdError{AdErrorCode::unknownAdUnit, "unknown ad unit"};
    if (m_isOnline && !m_isOnline()) return AdError{AdErrorCode::noNetwork, "no network connection"};
    // Counted down just for loads that passed the checks above. With failFirstLoads at 2, two such
    // loads fail with a network error and the third goes on to the fill check; an attempt made
    // offline does not use up the count.
    if (m_settings.failFirstLoads > 0) {
        --m_settings.failFirstLoads;
        return AdError{AdErrorCode::networkError, "network error"};
    }
    if (!m_settings.fill) return AdError{AdErrorCode::noFill, "no fill"};
    return std::nullopt;
}

void LocalAdMediation::load(AdFormat format, const std::string& adUnitId) {
    record(kSource, describe(format, "load", adUnitId));
    if (format == AdFormat::banner) {
        record(kSource, "banner load refused: banners load when created");
        return;
    }
    // The first load of an ad unit creates its entry here, with both flags false.
    Unit& unit = m_units[{format, adUnitId}];
    // The load under way will report for both requests, so no second one is scheduled.
    if (unit.loading) {
        record(kSource, describe(format, "load", adUnitId) + " ignored: already loading");
        return;
    }
    if (unit.loaded) {
        // An ad already in stock still produces a loaded event, so a caller waiting for one is not
        // left hanging. It is posted so that it arrives after load has returned, like that of a
        // fresh load.
        m_calls.post([this, format, adUnitId] {
            record(kSource, describe(format, "loaded", adUnitId) + " (already loaded)");
            const AdInfo info = infoFor(format, adUnitId);
            notify(format, [&](const AdListener& l) {
                if (l.loaded) l.loaded(info);
            });
        });
        return;
    }
    // Set before the wait begins, so repeated requests during loadSeconds are recognised.
    unit.loading = true;
    m_calls.post([this, format, adUnitId] { finishLoad(format, adUnitId); }, m_settings.loadSeconds);
}

void LocalAdMediation::finishLoad(AdFormat format, const std::string& adUnitId) {
    Unit& unit = m_units[{format, adUnitId}];
    // Cleared before the listeners hear of the result: one that calls load again from loadFailed
    // would otherwise be ignored as already loading.
    unit.loading = false;
    const AdInfo info = infoFor(format, adUnitId);
    if (const std::optional<AdError> problem = loadProblem(format, adUnitId)) {
        record(kSource, describe(format, "load failed", adUnitId) + ": " + problem->message);
        notify(format, [&](const AdListener& l) {
            if (l.loadFailed) l.loadFailed(info, *problem);
        });
        return;
    }
    // Set before the listeners are told, so that isReady and show already work from inside a
    // loaded callback.
    unit.loaded = true;
    record(kSource, describe(format, "loaded", adUnitId));
    notify(format, [&](const AdListener& l) {
        if (l.loaded) l.loaded(info);
    });
}

bool LocalAdMediation::isReady(AdFormat format, const std::string& adUnitId) const {
    // Not logged: placements and buttons poll this every frame.
    const auto it = m_units.find({format, adUnitId});
    // Looks up without inserting, so polling an unknown ad unit adds no entry and reads as not
    // ready.
    return it != m_units.end() && it->second.loaded;
}

void LocalAdMediation::show(AdFormat format, const std::string& adUnitId, const std::string& placement) {
    record(kSource,
           describe(format, "show", adUnitId) + (placement.empty() ? "" : " placement " + placement));
    if (format == AdFormat::banner) {
        record(kSource, "banner show refused: use showBanner");
        return;
    }
    const AdInfo info = infoFor(format, adUnitId, placement);
    // Checked before the loaded flag is touched: an ad refused because another is on screen stays
    // loaded for a later show.
    if (m_panel.showing) return failShow(info, {AdErrorCode::alreadyShowing, "another ad is showing"});
    const auto it = m_units.find({format, adUnitId});
    if (it == m_units.end() || !it->second.loaded)
        return failShow(info, {AdErrorCode::notReady, "no ad loaded"});
    it->second.loaded = false; // an ad shows once, whatever happens next
    // The ad is already used up here, so a failed display needs a new load before the next
    // attempt.
    if (m_settings.failDisplay) return failShow(info, {AdErrorCode::displayFailed, "display failed"});

    const double duration = m_headless ? m_settings.headlessAdSeconds : m_settings.adSeconds;
    // Starts from a blank panel, so closeAllowed and rewardEarned cannot carry over from an
    // earlier ad.
    m_panel = AdPanel{};
    m_panel.showing = true;
    m_panel.format = format;
    m_panel.adUnitId = adUnitId;
    m_panel.placement = placement;
    m_panel.durationSeconds = duration;
    // The ad's countdown runs on the launch clock: the game stands still under the ad, the ad does not.
    m_panel.endsAt = Time::launchTimeAsDouble() + duration;
    // The countdown below carries this number, and endCountdown compares it with the latest one.
    const int showNumber = ++m_showNumber;
    // The presenter is called directly, before show returns; the listeners get their displayed
    // event from a posted call.
    if (m_presenter) m_presenter->adOpened(m_panel);

    m_calls.post([this, info] {
        record(kSource, describe(info.format, "displayed", info.adUnitId));
        notify(info.format, [&](const AdListener& l) {
            if (l.displayed) l.displayed(info);
        });
    });
    m_calls.post([this, info] { payRevenue(info); });
    m_calls.post([this, showNumber] { endCountdown(showNumber); }, duration);
}

// Reports a refused or failed show through a posted call, so the caller's listener does not run
// inside show. The panel is left alone, since it may belong to the ad that is still showing.
void LocalAdMediation::failShow(const AdInfo& info, AdError error) {
    m_calls.post([this, info, error = std::move(error)] {
        record(kSource, describe(info.format, "display failed", info.adUnitId) + ": " + error.message);
        notify(info.format, [&](const AdListener& l) {
            if (l.displayFailed) l.displayFailed(info, error);
        });
    });
}

void LocalAdMediation::endCountdown(int showNumber) {
    // If the countdown of show 1 ran out while show 2 was on screen, 1 would not equal 2 and the
    // newer ad would keep its own countdown.
    if (!m_panel.showing || showNumber != m_showNumber) return;
    // From here on pressClose closes the ad; before this it is logged and ignored.
    m_panel.closeAllowed = true;
    if (m_panel.format == AdFormat::rewarded) {
        const AdInfo info = infoFor(m_panel.format, m_panel.adUnitId, m_panel.placement);
        if (m_settings.closeWithoutReward) {
            record(kSource, describe(info.format, "ran out without reward", info.adUnitId));
        } else {
            // Earned now, paid when the player closes the ad: paid at once, the game would spray the
            // coins, load the next level or spin the wheel behind the ad, where nobody sees it.
            m_panel.rewardEarned = true;
        }
    }
    // Nobody can press close in a headless run or without a presenter, so the ad closes itself.
    if (m_headless || !m_presenter) closePanel();
}

void LocalAdMediation::pressClose() {
    if (!m_panel.showing) return;
    if (!m_panel.closeAllowed) {
        record(kSource, describe(m_panel.format, "close ignored", m_panel.adUnitId) + ": countdown running");
        return;
    }
    closePanel();
}

void LocalAdMediation::closePanel() {
    // The copy keeps what the presenter and the posted events need, since the panel is cleared
    // next.
    const AdPanel last = m_panel;
    // Cleared before anyone is told, so a show made from adClosed or from a later event is not
    // refused as already showing.
    m_panel = AdPanel{};
    if (m_presenter) m_presenter->adClosed(last);
    const AdInfo info = infoFor(last.format, last.adUnitId, last.placement);
    // The reward is posted ahead of the hidden event. Without an earned reward, hidden is the one
    // event that closing produces.
    if (last.rewardEarned) {
        m_calls.post([this, info] {
            record(kSource, describe(info.format, "reward received", info.adUnitId));
            const AdReward reward{"reward", 1};
            notify(info.format, [&](const AdListener& l) {
                if (l.rewardReceived) l.rewardReceived(info, reward);
            });
        });
    }
    m_calls.post([this, info] {
        record(kSource, describe(info.format, "hidden", info.adUnitId));
        notify(info.format, [&](const AdListener& l) {
            if (l.hidden) l.hidden(info);
        });
    });
}

// A click is accepted during the countdown as well and leaves the ad open; two presses report two
// clicks.
void LocalAdMediation::pressAd() {
    if (!m_panel.showing) return;
    const AdInfo info = infoFor(m_panel.format, m_panel.adUnitId, m_panel.placement);
    m_calls.post([this, info] {
        record(kSource, describe(info.format, "clicked", info.adUnitId));
        notify(info.format, [&](const AdListener& l) {
            if (l.clicked) l.clicked(info);
        });
    });
}

// Takes its own copy of the info, so that the revenue can be filled in without touching the
// caller's.
void LocalAdMediation::payRevenue(AdInfo info) {
    info.revenue = m_settings.revenue;
    record(kSource,
           describe(info.format, "revenue paid", info.adUnitId) + " " + formatNumber(info.revenue) + " USD");
    notify(info.format, [&](const AdListener& l) {
        if (l.revenuePaid) l.revenuePaid(info);
    });
    // These listeners hear of impressions of every format, while notify above reaches just the
    // matching ones.
    m_impressionListeners.forEach([&](const auto& listener) { listener(info); });
}

void LocalAdMediation::createBanner(const std::string& adUnitId, BannerPosition position) {
    record(kSource, "banner create " + adUnitId + " " + positionName(position));
    // Leaves an existing banner untouched: a second create with another position keeps the first
    // position.
    const auto [it, created] = m_banners.try_emplace(adUnitId);
    if (!created) {
        record(kSource, "banner create " + adUnitId + " ignored: already created");
        return;
    }
    it->second.adUnitId = adUnitId;
    it->second.position = position;
    // The presenter learns of the banner while it is neither loaded nor visible.
    bannerChanged(it->second);
    m_calls.post([this, adUnitId] { finishBannerLoad(adUnitId); }, m_settings.loadSeconds);
}

void LocalAdMediation::finishBannerLoad(const std::string& adUnitId) {
    const auto it = m_banners.find(adUnitId);
    if (it == m_banners.end()) return;
    const AdInfo info = infoFor(AdFormat::banner, adUnitId);
    if (const std::optional<AdError> problem = loadProblem(AdFormat::banner, adUnitId)) {
        record(kSource, "banner load failed " + adUnitId + ": " + problem->message + "; retry in " +
                            formatNumber(m_settings.bannerRetrySeconds) + " s");
        // The banner keeps its entry and tries again until a load succeeds. With loadSeconds 1,
        // bannerRetrySeconds 10 and failFirstLoads 1, an otherwise loadable banner is ready about
        // 11 seconds after createBanner.
        m_calls.post([this, adUnitId] { finishBannerLoad(adUnitId); }, m_settings.bannerRetrySeconds);
        notify(AdFormat::banner, [&](const AdListener& l) {
            if (l.loadFailed) l.loadFailed(info, *problem);
        });
        return;
    }
    it->second.loaded = true;
    record(kSource, "banner loaded " + adUnitId);
    bannerChanged(it->second);
    // Read before the listeners run. One that calls showBanner from its loaded callback makes that
    // method post the revenue itself; reading the flag afterwards would pay the same impression
    // twice.
    const bool visible = it->second.visible;
    notify(AdFormat::banner, [&](const AdListener& l) {
        if (l.loaded) l.loaded(info);
    });
    if (visible) payRevenue(info);
}

void LocalAdMediation::showBanner(const std::string& adUnitId) {
    record(kSource, "banner show " + adUnitId);
    const auto it = m_banners.find(adUnitId);
    if (it == m_banners.end()) {
        record(kSource, "banner show " + adUnitId + " ignored: no banner created");
        return;
    }
    // Showing a visible banner again neither tells the presenter nor pays.
    if (it->second.visible) return;
    it->second.visible = true;
    bannerChanged(it->second);
    // A banner shown before it has loaded is paid by finishBannerLoad instead. Hiding a loaded
    // banner and showing it again counts as a new impression.
    if (it->second.loaded) {
        const AdInfo info = infoFor(AdFormat::banner, adUnitId);
        m_calls.post([this, info] { payRevenue(info); });
    }
}

void LocalAdMediation::hideBanner(const std::string& adUnitId) {
    record(kSource, "banner hide " + adUnitId);
    const auto it = m_banners.find(adUnitId);
    if (it == m_banners.end() || !it->second.visible) return;
    // The banner stays loaded, so the next showBanner needs no new load.
    it->second.visible = false;
    bannerChanged(it->second);
}

// Null until the banner is created. The pointer stays valid as long as this object, because
// std::map does not move its entries and none is erased here; later changes show through it.
const BannerState* LocalAdMediation::banner(const std::string& adUnitId) const {
    const auto it = m_banners.find(adUnitId);
    return it == m_banners.end() ? nullptr : &it->second;
}

void LocalAdMediation::bannerChanged(const BannerState& banner) {
    if (m_presenter) m_presenter->bannerChanged(banner);
}

} // namespace sm::services
