/*
 * Checks how a list of network interfaces becomes one reachability state, and how
 * LocalReachability lets a start failure, the offline flag or an override replace that state. The
 * first test feeds made-up interfaces to reachabilityOf, so it does not depend on the machine,
 * while the second reads the real interfaces. The third passes a probe that returns a local
 * variable, so the "real" network can change in the middle of the test.
 */
#include "service_test.h"

#include "services/local_reachability.h"

namespace sm::services::testing {
namespace {

using R = NetworkReachability;

class ReachabilityTest : public ServiceTest {};

TEST_F(ReachabilityTest, InterfacesAddUpToAState) {
    // The flags after the name are, in order: up, carrier present, loopback, and holding an
    // address that counts as a network. A usable interface needs up, carrier and address together
    // with loopback false; each faulty variant below breaks one of these conditions.
    const InterfaceAddress lo{"lo", true, true, true, false};
    const InterfaceAddress eth{"eth0", true, true, false, true};
    const InterfaceAddress ethDown{"eth0", false, false, false, true};
    const InterfaceAddress ethUnplugged{"eth0", true, false, false, true};
    const InterfaceAddress ethLinkLocalOnly{"eth0", true, true, false, false};
    // Differs from eth in its name alone, so the carrier-data result has to come from the name.
    const InterfaceAddress wwan{"wwan0", true, true, false, true};
    struct Case {
        std::vector<InterfaceAddress> interfaces;
        R expected;
        const char* why;
    };
    // The last row lists wwan before eth and still expects the local network, so the answer must
    // not depend on which interface comes first.
    for (const Case& c : {
             Case{{}, R::notReachable, "no interfaces"},
             Case{{lo}, R::notReachable, "loopback only"},
             Case{{lo, eth}, R::reachableViaLocalAreaNetwork, "wired network up"},
             Case{{lo, ethDown}, R::notReachable, "interface down"},
             Case{{lo, ethUnplugged}, R::notReachable, "up but no carrier"},
             Case{{lo, ethLinkLocalOnly}, R::notReachable, "only a link-local address"},
             Case{{lo, wwan}, R::reachableViaCarrierDataNetwork, "mobile broadband only"},
             Case{{wwan, eth}, R::reachableViaLocalAreaNetwork, "local network wins over carrier data"},
         }) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(reachabilityOf(c.interfaces), c.expected);
    }
}

TEST_F(ReachabilityTest, LoopbackIsReadButNeverCounts) {
    // getifaddrs lists an interface once per address (link layer, IPv4, IPv6).
    int loopbackEntries = 0;
    // Reads the interfaces of the machine running the test, so it needs a loopback interface
    // called exactly "lo".
    for (const InterfaceAddress& entry : readInterfaces()) {
        if (entry.name != "lo") continue;
        ++loopbackEntries;
        EXPECT_TRUE(entry.loopback);
        EXPECT_FALSE(entry.hasAddress) << "127.0.0.1 and ::1 are not a network";
    }
    EXPECT_GE(loopbackEntries, 2) << "the link-layer entry and at least one address";
}

TEST_F(ReachabilityTest, OverrideOfflineFlagAndFailedStart) {
    R real = R::reachableViaLocalAreaNetwork;
    // Captures by reference, so a later assignment to real is seen at the next probe call.
    const auto probe = [&real] { return real; };
    struct Case {
        bool offline;
        bool failToStart;
        std::optional<R> override;
        R expected;
        const char* why;
    };
    for (const Case& c : {
             Case{false, false, std::nullopt, R::reachableViaLocalAreaNetwork, "the real state"},
             Case{false, false, R::notReachable, R::notReachable, "override offline"},
             Case{false, false, R::reachableViaCarrierDataNetwork, R::reachableViaCarrierDataNetwork,
                  "override carrier"},
             Case{true, false, std::nullopt, R::notReachable, "--offline"},
             Case{false, true, std::nullopt, R::notReachable, "failed to start reads as offline"},
         }) {
        SCOPED_TRACE(c.why);
        LocalReachability reachability(c.offline, c.failToStart, probe);
        EXPECT_EQ(reachability.initialize(), !c.failToStart);
        // Applied only when the row has a value: setting nullopt would clear the offline flag, as
        // the block after the loop shows, and the "--offline" row would then read as reachable.
        if (c.override) reachability.setOverride(c.override);
        EXPECT_EQ(reachability.networkReachability(), c.expected);
    }

    LocalReachability reachability(true, false, probe);
    reachability.initialize();
    // The object was built offline, yet clearing the override is enough to lift that state, so the
    // flag behaves like an override present from the start.
    reachability.setOverride(std::nullopt);
    real = R::notReachable;
    EXPECT_EQ(reachability.networkReachability(), R::notReachable)
        << "cleared override follows the real state";
    // The probe now answers differently from a moment ago, so the state must be read afresh at
    // each query, neither cached nor still forced to offline.
    real = R::reachableViaLocalAreaNetwork;
    EXPECT_EQ(reachability.networkReachability(), R::reachableViaLocalAreaNetwork);
}

} // namespace
} // namespace sm::services::testing
