// Reachability from the machine's network interfaces.
#pragma once

#include "platform/network_interfaces.h"
#include "services/reachability.h"

#include <functional>
#include <string>
#include <vector>

namespace sm::services {

// One network interface as the platform reports it (its state and whether it has a usable address).
using InterfaceAddress = NetworkInterface;

// The state the interfaces add up to: local network if any usable non-loopback interface is up with
// an address, carrier data if only mobile-broadband ones are, else not reachable.
NetworkReachability reachabilityOf(const std::vector<InterfaceAddress>& interfaces);
// The machine's interfaces now (the platform's list); empty when they cannot be read.
std::vector<InterfaceAddress> readInterfaces();

class LocalReachability final : public Reachability {
public:
    // `offline` starts with the not-reachable override. `probe` reads the real state (tests pass
    // their own).
    LocalReachability(
        bool offline, bool failToStart,
        std::function<NetworkReachability()> probe = [] { return reachabilityOf(readInterfaces()); });

    bool initialize() override;
    NetworkReachability networkReachability() override;
    void setOverride(std::optional<NetworkReachability> state) override;

private:
    bool m_failToStart;
    bool m_initialized = false;
    std::optional<NetworkReachability> m_override;
    std::function<NetworkReachability()> m_probe;
};

} // namespace sm::services
