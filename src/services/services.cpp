/*
 * Builds the local services from one configuration, wires them together and holds the registry in
 * use. The constructor first creates the objects, passing plain pointers to the launcher and
 * notifier it owns, and then starts those it is responsible for. Callers reach the registry
 * through current(), which creates one on demand, while install() swaps the whole registry and
 * replace() a single service.
 */
#include "services/services.h"

#include "services/local_ad_mediation.h"
#include "services/local_attribution.h"
#include "services/local_game_analytics.h"
#include "services/local_haptics.h"
#include "services/local_mobile_analytics.h"
#include "services/local_notifications.h"
#include "services/local_reachability.h"
#include "services/local_store_page.h"
#include "platform/engine.h"

namespace sm::services {

namespace {

// A function-local static is built on first use, so the slot is ready however early it is asked
// for.
std::unique_ptr<Services>& currentSlot() {
    static std::unique_ptr<Services> slot;
    return slot;
}

} // namespace

Services::Services(ServiceConfig config) : m_config(std::move(config)) {
    // `config` has been moved from by now, so the rest reads the stored copy.
    const ServiceConfig& c = m_config;
    // Made before the notifications and the store page, which receive its raw pointer; in headless
    // runs they get null.
    if (!c.headless) m_launcher = std::make_unique<SpawnLauncher>();

    m_reachability = std::make_unique<LocalReachability>(c.offline, c.failsToStart("reachability"));
    // Ads follow whichever reachability service is in place at the time of the request.
    m_ads = std::make_unique<LocalAdMediation>(c.ads, c.headless, c.failsToStart("ads"), [this] {
        return m_reachability->networkReachability() != NetworkReachability::notReachable;
    });
    m_analytics = std::make_unique<LocalGameAnalytics>(c.remoteConfigPath, c.remoteConfigDelaySeconds,
                                                       c.failsToStart("analytics"));
    m_attribution = std::make_unique<LocalAttribution>(c.failsToStart("attribution"));
    m_mobileAnalytics =
        std::make_unique<LocalMobileAnalytics>(c.dependencyCheckSeconds, c.failsToStart("mobile_analytics"));
    // Reminders fire by the game's wall clock, so a clock set on the command line moves them too.
    auto unixNow = [] { return Engine::exists() ? Engine::get().wallClock().now() : systemUnixNow(); };
    // Kept as the concrete type until the notifier is set, then moved into the interface pointer.
    auto notifications = std::make_unique<LocalNotifications>(c.notificationsPath, c.notificationCheckSeconds,
                                                              c.failsToStart("notifications"), m_launcher.get(),
                                                              unixNow);
    if (!c.headless) {
        m_notifier = std::make_unique<LibnotifyNotifier>();
        notifications->setNotifier(m_notifier.get());
    }
    m_notifications = std::move(notifications);
    m_haptics = std::make_unique<LocalHaptics>(c.failsToStart("haptics"));
    m_store = std::make_unique<LocalStorePage>(c.storePageAddress, c.failsToStart("store"), m_launcher.get());

    // Starting comes after all the wiring: notifications show what has come due as they start, so
    // their notifier must already be in place.
    m_reachability->initialize();
    m_attribution->initialize();
    m_notifications->initialize();
    m_haptics->initialize();
    m_store->initialize();
}

// Members go in reverse order of declaration, so the store page and notifications are destroyed
// before the launcher and notifier they were given, and ads before the reachability they query.
Services::~Services() = default;

Services& Services::current() {
    std::unique_ptr<Services>& slot = currentSlot();
    // The slot stays null until the constructor returns, so code run during construction must not
    // call current(): it would begin building another registry.
    if (!slot) slot = std::make_unique<Services>();
    return *slot;
}

// The caller owns the returned registry, null if there was none; dropping it destroys its
// services. Installing null makes the next current() build a default one.
std::unique_ptr<Services> Services::install(std::unique_ptr<Services> services) {
    std::unique_ptr<Services> previous = std::move(currentSlot());
    currentSlot() = std::move(services);
    return previous;
}

// As in the overloads below, the old service is destroyed here, so references taken from the
// accessor before the call dangle. Null must not be passed, since the accessors dereference
// without a check.
void Services::replace(std::unique_ptr<AdMediation> ads) {
    m_ads = std::move(ads);
}
void Services::replace(std::unique_ptr<GameAnalytics> analytics) {
    m_analytics = std::move(analytics);
}
void Services::replace(std::unique_ptr<Attribution> attribution) {
    m_attribution = std::move(attribution);
}
void Services::replace(std::unique_ptr<MobileAnalytics> mobileAnalytics) {
    m_mobileAnalytics = std::move(mobileAnalytics);
}
void Services::replace(std::unique_ptr<Notifications> notifications) {
    m_notifications = std::move(notifications);
}
void Services::replace(std::unique_ptr<Haptics> haptics) {
    m_haptics = std::move(haptics);
}
void Services::replace(std::unique_ptr<Reachability> reachability) {
    m_reachability = std::move(reachability);
}
void Services::replace(std::unique_ptr<StorePage> store) {
    m_store = std::move(store);
}

} // namespace sm::services
