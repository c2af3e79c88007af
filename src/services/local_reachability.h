// Reachability from the machine's network interfaces.
#pragma once

#include "services/reachability.h"

#include <functional>
#include <string>
#include <vector>

namespace sm::services {

// One address of one network interface, as getifaddrs reports it.
struct InterfaceAddress {
    std::string name;
    bool up = false;      // administratively up
    bool running = false; // has a carrier
    bool loopback = false;
    bool hasAddress = false; // an IPv4 or IPv6 address that is neither loopback nor link-local
};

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
