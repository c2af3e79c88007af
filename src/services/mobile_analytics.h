// The mobile analytics service: an asynchronous dependency check that yields the default
// application handle, then events with named parameters.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace sm::services {

enum class DependencyStatus {
    available,
    unavailableDisabled,
    unavailableInvalid,
    unavailableMissing,
    unavailableOther
};

// Name of a dependency result in the event log ("available", "unavailable other", ...).
const char* dependencyStatusName(DependencyStatus status);

// The application handle the service hands out once its dependencies are available.
struct MobileApp {
    std::string name;
};

struct EventParameter {
    std::string name;
    std::variant<std::string, double, std::int64_t> value;
};

class MobileAnalytics {
public:
    virtual ~MobileAnalytics() = default;
    // Checks (and fixes) the service's dependencies; `done` gets the result later on the main thread.
    // A service that fails to start answers with a failure.
    virtual void checkAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
    // The default application, or null until a dependency check has answered available.
    virtual const MobileApp* defaultApp() const = 0;
    // Reports an event with its parameters in order; dropped (and logged so) before the service is
    // available.
    virtual void logEvent(const std::string& name, const std::vector<EventParameter>& parameters = {}) = 0;
};

} // namespace sm::services
