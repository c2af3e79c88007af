// The attribution service: named in-app events, and its ad-revenue module.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sm::services {

using EventValues = std::vector<std::pair<std::string, std::string>>;

struct AdRevenue {
    std::string monetizationNetwork; // the network that served the ad
    std::string mediationNetwork;    // the mediation platform in use
    double revenue = 0;
    std::string currency = "USD";
    EventValues additional; // extra string parameters, in the order given
};

class Attribution {
public:
    virtual ~Attribution() = default;
    // Starts the service; false when it cannot (events are then dropped and logged as dropped).
    virtual bool initialize() = 0;
    // Reports an in-app event with optional named values.
    virtual void trackEvent(const std::string& name, const EventValues& values = {}) = 0;
    // Starts the ad-revenue module; revenue logged before this is dropped.
    virtual void startAdRevenue() = 0;
    // Reports the revenue of one ad impression.
    virtual void logAdRevenue(const AdRevenue& revenue) = 0;
};

} // namespace sm::services
