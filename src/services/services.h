// The registry of the game's outside services: one of each, built from the ServiceConfig as the
// local implementations, each replaceable (tests put in their own). Every service records its calls
// and outcomes in the EventLog under its own source name.
//
// The game starts ads, game analytics and mobile analytics itself, in its boot order; the registry
// starts the others (attribution, notifications, haptics, reachability, store page) when built.
#pragma once

#include "services/ad_mediation.h"
#include "services/attribution.h"
#include "services/desktop_launcher.h"
#include "services/desktop_notifier.h"
#include "services/game_analytics.h"
#include "services/haptics.h"
#include "services/mobile_analytics.h"
#include "services/notifications.h"
#include "services/reachability.h"
#include "services/service_config.h"
#include "services/store_page.h"

#include <memory>

namespace sm::services {

class Services {
public:
    // Builds the local services from `config`. Headless configurations start no desktop tools.
    explicit Services(ServiceConfig config = {});
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The registry the game uses; a headless one with default settings is made on first use.
    static Services& current();
    // Makes `services` the current registry (at launch, in tests); returns the previous one.
    static std::unique_ptr<Services> install(std::unique_ptr<Services> services);

    const ServiceConfig& config() const { return m_config; }

    AdMediation& ads() { return *m_ads; }
    GameAnalytics& analytics() { return *m_analytics; }
    Attribution& attribution() { return *m_attribution; }
    MobileAnalytics& mobileAnalytics() { return *m_mobileAnalytics; }
    Notifications& notifications() { return *m_notifications; }
    Haptics& haptics() { return *m_haptics; }
    Reachability& reachability() { return *m_reachability; }
    StorePage& store() { return *m_store; }

    // Replace one service (tests). The new one is used as given: it is not initialised here.
    void replace(std::unique_ptr<AdMediation> ads);
    void replace(std::unique_ptr<GameAnalytics> analytics);
    void replace(std::unique_ptr<Attribution> attribution);
    void replace(std::unique_ptr<MobileAnalytics> mobileAnalytics);
    void replace(std::unique_ptr<Notifications> notifications);
    void replace(std::unique_ptr<Haptics> haptics);
    void replace(std::unique_ptr<Reachability> reachability);
    void replace(std::unique_ptr<StorePage> store);

private:
    ServiceConfig m_config;
    std::unique_ptr<DesktopLauncher> m_launcher; // null when headless
    std::unique_ptr<DesktopNotifier> m_notifier; // null when headless
    // Declared so that the services others hold a reference to are destroyed last.
    std::unique_ptr<Reachability> m_reachability;
    std::unique_ptr<AdMediation> m_ads;
    std::unique_ptr<GameAnalytics> m_analytics;
    std::unique_ptr<Attribution> m_attribution;
    std::unique_ptr<MobileAnalytics> m_mobileAnalytics;
    std::unique_ptr<Notifications> m_notifications;
    std::unique_ptr<Haptics> m_haptics;
    std::unique_ptr<StorePage> m_store;
};

} // namespace sm::services
