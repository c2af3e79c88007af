// The network-reachability query.
#pragma once

#include <optional>

namespace sm::services {

enum class NetworkReachability { notReachable, reachableViaCarrierDataNetwork, reachableViaLocalAreaNetwork };

// Name of a state in the event log ("not reachable", "carrier data", "local network").
const char* reachabilityName(NetworkReachability state);

class Reachability {
public:
    virtual ~Reachability() = default;
    // Starts the service; false when it cannot (the network then reads as not reachable).
    virtual bool initialize() = 0;
    // The device's network state now (or the override, when one is set).
    virtual NetworkReachability networkReachability() = 0;
    // Forces the answer (tests, --offline); nullopt goes back to the real network state.
    virtual void setOverride(std::optional<NetworkReachability> state) = 0;
};

} // namespace sm::services
