// Settings of the local services, filled from the command line and the settings file at launch.
// Nothing here is built in: the SDK key, the ad units and the store page address are all settings.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace sm::services {

// The game's ad units. An empty id accepts any unit of that format; a set one makes loads of any
// other unit of the format fail, so a mis-wired placement shows up in the event log.
struct AdUnitIds {
    std::string interstitial;
    std::string rewarded;
    std::string banner;
    std::string appOpen;
};

// How the local ad network behaves; tests script every outcome through these.
struct AdSettings {
    std::string sdkKey; // secret: never logged, shown or stored in the clear
    AdUnitIds adUnits;
    bool fill = true;                // false: every load fails with "no fill"
    int failFirstLoads = 0;          // this many loads (of any format) fail with a network error first
    bool failDisplay = false;        // every show fails to display
    bool closeWithoutReward = false; // rewarded ads run out without granting the reward
    double loadSeconds = 0.5;        // from a load request to its loaded / load-failed callback
    double adSeconds = 5.0;          // countdown of a full-screen ad in the windowed game
    double headlessAdSeconds = 0.5;  // countdown in headless runs, after which the ad closes itself
    double bannerRetrySeconds = 30;  // a banner that failed to load tries again after this
    double revenue = 0.001;          // US dollars paid per impression
};

// The installed game's entry in the desktop's software centre ("appstream:" and the AppStream id of
// the game's metainfo, which the launcher hands to the software centre).
std::string softwareCentreEntry();
// Whether `address` is an AppStream entry the launcher may be given: "appstream:" and a
// reverse-DNS component id (letters, digits, '.', '_', '-'; at least two parts).
bool isSoftwareCentreEntry(const std::string& address);

struct ServiceConfig {
    bool offline = false; // --offline: the network reads as not reachable and ads cannot load
    bool headless = true; // no desktop tools are started and full-screen ads close by themselves
    // Source names ("ads", "analytics", ...) of services that refuse to start, for tests.
    std::set<std::string, std::less<>> failToStart;

    AdSettings ads;

    std::string remoteConfigPath;          // JSON object of remote values; empty or missing: none
    double remoteConfigDelaySeconds = 0.5; // from analytics initialise to the remote values arriving
    double dependencyCheckSeconds = 0.2;   // from the mobile analytics dependency check to its result

    std::string notificationsPath;        // JSON file of the notification schedule; empty: memory only
    double notificationCheckSeconds = 60; // game seconds between checks for due notifications

    // The app's store page: the installed game's software-centre entry unless a setting gives an
    // http or https address instead.
    std::string storePageAddress = softwareCentreEntry();

    // Whether the service with this source name is configured to refuse to start.
    bool failsToStart(std::string_view source) const { return failToStart.find(source) != failToStart.end(); }
};

} // namespace sm::services
