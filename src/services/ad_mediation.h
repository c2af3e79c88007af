// The ad-mediation service: interstitial, rewarded, banner and app-open ad units. Every callback
// arrives later on the main thread, never from inside the call that caused it. Full-screen ads are
// panels of the game's own UI with a countdown and a close button; AdPresenter draws them.
#pragma once

#include <functional>
#include <string>

namespace sm::services {

enum class AdFormat { interstitial, rewarded, banner, appOpen };

// Name of a format in the event log and in revenue reports: "interstitial", "rewarded", "banner",
// "app_open".
const char* adFormatName(AdFormat format);

enum class AdErrorCode {
    noFill,         // the network had no ad for the unit
    noNetwork,      // the device is offline
    networkError,   // the request failed on the way
    notInitialized, // the SDK was not (or could not be) started
    unknownAdUnit,  // the unit is not one of the configured ad units
    notReady,       // show without a loaded ad
    alreadyShowing, // show while another full-screen ad is up
    displayFailed,  // the ad could not be displayed
};

struct AdError {
    AdErrorCode code = AdErrorCode::noFill;
    std::string message;
};

// What every ad event reports about its ad.
struct AdInfo {
    std::string adUnitId;
    AdFormat format = AdFormat::interstitial;
    std::string networkName; // the network that filled the ad
    std::string placement;   // the placement passed to show; empty for loads and banners
    double revenue = 0;      // US dollars of this impression (revenue-paid and impression events)
};

struct AdReward {
    std::string label;
    int amount = 0;
};

// One subscriber's handlers for the events of one format; any may be left empty.
struct AdListener {
    std::function<void(const AdInfo&)> loaded;
    std::function<void(const AdInfo&, const AdError&)> loadFailed;
    std::function<void(const AdInfo&)> displayed;
    std::function<void(const AdInfo&, const AdError&)> displayFailed;
    std::function<void(const AdInfo&)> clicked;
    std::function<void(const AdInfo&)> hidden; // the full-screen ad closed
    std::function<void(const AdInfo&, const AdReward&)> rewardReceived;
    std::function<void(const AdInfo&)> revenuePaid;
    std::function<void(const AdInfo&)> expanded;  // banners only
    std::function<void(const AdInfo&)> collapsed; // banners only
};

enum class BannerPosition { topCenter, bottomCenter };

// The full-screen ad on screen, for the panel that draws it.
struct AdPanel {
    bool showing = false;
    AdFormat format = AdFormat::interstitial;
    std::string adUnitId;
    std::string placement;
    double durationSeconds = 0; // length of the countdown
    double endsAt = 0;          // game time at which the countdown reaches zero
    bool closeAllowed = false;  // the countdown is over: the close button is shown and works
    bool rewardEarned = false;  // rewarded ads: the countdown ran out; the reward is paid at the close

    // Seconds left on the countdown at launch time `now` (Time::launchTimeAsDouble()), never below 0.
    double secondsLeft(double now) const { return showing && now < endsAt ? endsAt - now : 0; }
};

struct BannerState {
    std::string adUnitId;
    BannerPosition position = BannerPosition::bottomCenter;
    bool loaded = false;
    bool visible = false; // asked to be shown; drawn only once loaded
};

// Draws ads in the game's UI. Told when a full-screen ad opens and closes and when a banner
// changes; reads the countdown from AdMediation::panel() each frame and forwards the close button
// and taps on the ad to pressClose() and pressAd().
class AdPresenter {
public:
    virtual ~AdPresenter() = default;
    // A full-screen ad opened; draw it over everything until adClosed.
    virtual void adOpened(const AdPanel& panel) = 0;
    // The full-screen ad closed; `panel` is its last state.
    virtual void adClosed(const AdPanel& panel) = 0;
    // A banner was created, loaded, shown or hidden.
    virtual void bannerChanged(const BannerState& banner) = 0;
};

class AdMediation {
public:
    virtual ~AdMediation() = default;

    // Gives the SDK its key before initialize. The key is a secret: only a fingerprint is logged.
    virtual void setSdkKey(const std::string& key) = 0;
    // Sets the user identifier reported with ad requests.
    virtual void setUserId(const std::string& userId) = 0;
    // Starts the SDK. Returns whether it started; `done` gets the same answer on the main thread.
    // When it did not start, every load fails and the game goes on without ads.
    virtual bool initialize(std::function<void(bool started)> done = {}) = 0;
    virtual bool isInitialized() const = 0;
    // The mediation platform's fixed name, reported with ad revenue.
    virtual std::string platformName() const = 0;

    // Subscribes to the events of one format; returns an id for removeListener.
    virtual int addListener(AdFormat format, AdListener listener) = 0;
    // Subscribes to every impression of every format (ad revenue reporting); returns an id.
    virtual int addImpressionListener(std::function<void(const AdInfo&)> listener) = 0;
    // Ends a subscription made by either of the two above; unknown ids are ignored.
    virtual void removeListener(int id) = 0;

    // Requests an interstitial, rewarded or app-open ad for the unit; loaded or loadFailed follows.
    virtual void load(AdFormat format, const std::string& adUnitId) = 0;
    // Whether a loaded ad of the unit waits to be shown.
    virtual bool isReady(AdFormat format, const std::string& adUnitId) const = 0;
    // Shows the unit's loaded ad full-screen; displayed (then revenue, reward, hidden) or
    // displayFailed follows. Each loaded ad shows once.
    virtual void show(AdFormat format, const std::string& adUnitId, const std::string& placement = {}) = 0;

    // Creates the unit's banner at a screen position; it loads by itself (and retries).
    virtual void createBanner(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void showBanner(const std::string& adUnitId) = 0;
    virtual void hideBanner(const std::string& adUnitId) = 0;
    // The banner of a unit, or null when none was created.
    virtual const BannerState* banner(const std::string& adUnitId) const = 0;

    // Sets the UI that draws ads (null: none; full-screen ads then close by themselves).
    virtual void setPresenter(AdPresenter* presenter) = 0;
    // The full-screen ad being shown (showing is false when there is none).
    virtual const AdPanel& panel() const = 0;
    // The close button: closes the full-screen ad once its countdown is over, else does nothing.
    virtual void pressClose() = 0;
    // A tap on the full-screen ad: reported as a click.
    virtual void pressAd() = 0;
};

} // namespace sm::services
