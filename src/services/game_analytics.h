// The game-analytics service: progression, design and ad events, and remote configuration values
// that arrive some time after initialize.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace sm::services {

class AdMediation;

enum class ProgressionStatus { start, complete, fail };

struct ProgressionEvent {
    ProgressionStatus status = ProgressionStatus::start;
    std::string progression01; // e.g. "int level 3"
    std::string progression02; // optional deeper levels of the progression
    std::string progression03;
    std::optional<int> score;
};

enum class AdAction { clicked, show, failedShow, rewardReceived, request, loaded };
enum class AdType { video, rewardedVideo, playable, interstitial, offerWall, banner };

class GameAnalytics {
public:
    virtual ~GameAnalytics() = default;

    // Starts the service and asks for the remote values. Returns false when it cannot start; events
    // are then dropped (and logged as dropped) and no remote values ever arrive.
    virtual bool initialize() = 0;
    virtual bool isInitialized() const = 0;

    // Reports a progression step (start, complete with an optional score, fail).
    virtual void addProgressionEvent(const ProgressionEvent& event) = 0;
    // Reports a design event by name, with an optional value.
    virtual void addDesignEvent(const std::string& eventId, std::optional<double> value = std::nullopt) = 0;
    // Reports an ad event: what happened, the kind of ad, the ad network and the placement.
    virtual void addAdEvent(AdAction action, AdType type, const std::string& network,
                            const std::string& placement) = 0;

    // Calls `listener` on the main thread each time remote values arrive; returns an id. May be
    // called before initialize.
    virtual int addRemoteConfigsListener(std::function<void()> listener) = 0;
    virtual void removeRemoteConfigsListener(int id) = 0;
    // Whether remote values have arrived.
    virtual bool isRemoteConfigsReady() const = 0;
    // The remote value of `name`; empty when there is none (also before the values arrive).
    virtual std::string remoteConfigValue(const std::string& name) const = 0;

    // Reports every ad impression of `ads` (ad revenue). Safe whichever of the two goes first.
    virtual void subscribeToAdImpressions(AdMediation& ads) = 0;
};

// Name of an ad action or type in the event log ("show", "rewarded_video").
const char* adActionName(AdAction action);
const char* adTypeName(AdType type);

} // namespace sm::services
