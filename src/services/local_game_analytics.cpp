/*
 * Stands in for an analytics service by writing events to the event log, and serves remote values
 * read from a JSON file. The event methods build one line of text and pass it to send, which marks
 * it as dropped until initialize has succeeded. That call also schedules deliverRemoteConfigs,
 * which stores the values and then calls the listeners. The file is read once per successful
 * start, so values do not change afterwards.
 */
#include "services/local_game_analytics.h"

#include "platform/bounded_file.h"

#include "services/ad_mediation.h"

#include <nlohmann/json.hpp>

#include "platform/log.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sm::services {

namespace {

constexpr const char* kSource = "analytics";

const char* statusName(ProgressionStatus status) {
    switch (status) {
    case ProgressionStatus::start:
        return "start";
    case ProgressionStatus::complete:
        return "complete";
    case ProgressionStatus::fail:
        return "fail";
    }
    return "unknown";
}

} // namespace

const char* adActionName(AdAction action) {
    switch (action) {
    case AdAction::clicked:
        return "clicked";
    case AdAction::show:
        return "show";
    case AdAction::failedShow:
        return "failed_show";
    case AdAction::rewardReceived:
        return "reward_received";
    case AdAction::request:
        return "request";
    case AdAction::loaded:
        return "loaded";
    }
    // Reached just for a value outside the enumerators.
    return "unknown";
}

const char* adTypeName(AdType type) {
    switch (type) {
    case AdType::video:
        return "video";
    case AdType::rewardedVideo:
        return "rewarded_video";
    case AdType::playable:
        return "playable";
    case AdType::interstitial:
        return "interstitial";
    case AdType::offerWall:
        return "offer_wall";
    case AdType::banner:
        return "banner";
    }
    return "unknown";
}

// Has three outcomes: true with `found` false for a missing file, true with `found` set for a
// readable one, and false with `error` filled in. `values` is empty in all but the second.
bool readRemoteValues(const std::string& path, std::map<std::string, std::string>& values, bool& found,
                      std::string& error) {
    values.clear();
    found = false;
    // A device or a folder is no configuration, and nothing the service delivers is this large.
    constexpr std::uintmax_t kMaxBytes = 1u << 20;
    std::string text, reason;
    const FileRead status = readBoundedFile(path, kMaxBytes, text, reason);
    if (status == FileRead::missing) return true;
    found = true;
    if (status == FileRead::failed) {
        error = path + ": " + reason;
        return false;
    }

    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors, and numbers too large for a double.
        error = path + ": " + errorText(e);
        return false;
    }
    // Valid JSON can still have the wrong shape: a file holding [1, 2] is refused as an array.
    if (!document.is_object()) {
        error = path + ": expected an object of names to values, found " + document.type_name();
        return false;
    }
    // Collected apart from `values`, so a bad entry halfway through does not leave the caller with
    // part of the file.
    std::map<std::string, std::string> read;
    for (const auto& [name, value] : document.items()) {
        if (value.is_string()) {
            read[name] = value.get<std::string>();
        } else if (value.is_number() || value.is_boolean()) {
            // Keeps the JSON text of the value: 3 becomes "3" and true becomes "true", so a number
            // and the same number in quotes read alike.
            read[name] = value.dump();
        } else {
            // One null, array or nested object rejects the whole file, and the message names the
            // entry.
            error = path + ": value of \"" + name + "\" is " + value.type_name() +
                    ", expected a string, number or boolean";
            return false;
        }
    }
    values = std::move(read);
    return true;
}

LocalGameAnalytics::LocalGameAnalytics(std::string remoteConfigPath, double remoteConfigDelaySeconds,
                                       bool failToStart)
    : m_remoteConfigPath(std::move(remoteConfigPath)), m_remoteConfigDelaySeconds(remoteConfigDelaySeconds),
      m_failToStart(failToStart) {}

bool LocalGameAnalytics::initialize() {
    record(kSource, "initialise");
    if (m_initialized) {
        record(kSource, "initialise ignored: already initialised");
        // Counts as success, but schedules no second delivery of the values.
        return true;
    }
    if (m_failToStart) {
        record(kSource, "initialise failed: configured to fail to start");
        return false;
    }
    m_initialized = true;
    record(kSource, "initialised");
    // The values come after the delay, so a true result here does not mean they are available yet.
    m_calls.post([this] { deliverRemoteConfigs(); }, m_remoteConfigDelaySeconds);
    return true;
}

void LocalGameAnalytics::deliverRemoteConfigs() {
    // This and the other early returns below leave the ready flag unset and call no listener.
    if (m_remoteConfigPath.empty()) {
        record(kSource, "remote configs: no file set, no values");
        return;
    }
    std::map<std::string, std::string> values;
    bool found = false;
    std::string error;
    if (!readRemoteValues(m_remoteConfigPath, values, found, error)) {
        // The game checks the file before it starts; this is a file changed while it ran.
        const std::string line = "remote config file malformed, no values: " + error;
        log::warn(line);
        record(kSource, line);
        return;
    }
    if (!found) {
        record(kSource, "remote configs: " + m_remoteConfigPath + " not found, no values");
        return;
    }
    // Only a successful fetch reports an update, as the real service does: a handler that copies
    // the values once must not be handed a set of empty ones.
    m_remoteValues = std::move(values);
    // The values and the flag are in place before the listeners run, so a listener can read its
    // values straight away. A file holding an empty object also counts as an update, with 0
    // values.
    m_remoteReady = true;
    record(kSource, "remote configs updated (" + std::to_string(m_remoteValues.size()) + " values)");
    m_remoteListeners.forEach([](const std::function<void()>& listener) { listener(); });
}

int LocalGameAnalytics::addRemoteConfigsListener(std::function<void()> listener) {
    return m_remoteListeners.add(++m_lastListenerId, std::move(listener));
}

void LocalGameAnalytics::removeRemoteConfigsListener(int id) {
    m_remoteListeners.remove(id);
}

// Logs each lookup, hit or miss. The empty result for an unknown name looks the same to the caller
// as a value that is an empty string; the log tells them apart.
std::string LocalGameAnalytics::remoteConfigValue(const std::string& name) const {
    const auto it = m_remoteValues.find(name);
    if (it == m_remoteValues.end()) {
        record(kSource, "remote value " + name + ": none");
        return {};
    }
    record(kSource, "remote value " + name + " = " + it->second);
    return it->second;
}

void LocalGameAnalytics::send(const std::string& text) {
    // A dropped event is logged and not kept for later, so events sent before initialize are not
    // repeated after it.
    record(kSource, m_initialized ? text : text + " dropped: not initialised");
}

// Level "int level 3" completed with a score of 120 gives "progression complete int level 3 score
// 120".
void LocalGameAnalytics::addProgressionEvent(const ProgressionEvent& event) {
    std::string text = std::string("progression ") + statusName(event.status) + " " + event.progression01;
    // Empty levels are skipped without a placeholder: with progression02 empty, progression03
    // follows progression01 directly.
    for (const std::string* part : {&event.progression02, &event.progression03})
        if (!part->empty()) text += ":" + *part;
    // Tests whether a score is present, not its value, so a score of 0 is still written.
    if (event.score) text += " score " + std::to_string(*event.score);
    send(text);
}

void LocalGameAnalytics::addDesignEvent(const std::string& eventId, std::optional<double> value) {
    // As with the score, a value of 0 is written and a missing one leaves the text out.
    send("design event " + eventId + (value ? " value " + formatNumber(*value) : ""));
}

void LocalGameAnalytics::addAdEvent(AdAction action, AdType type, const std::string& network,
                                    const std::string& placement) {
    send(std::string("ad event ") + adActionName(action) + " " + adTypeName(type) + " network " + network +
         " placement " + placement);
}

void LocalGameAnalytics::subscribeToAdImpressions(AdMediation& ads) {
    record(kSource, "subscribed to ad impressions");
    // The listener is not removed again and may outlive this object, so it holds a weak pointer
    // instead of `this`. Each call adds another listener; subscribing twice to the same ads would
    // log each impression twice.
    ads.addImpressionListener([self = std::weak_ptr<LocalGameAnalytics*>(m_self)](const AdInfo& info) {
        const auto alive = self.lock();
        // The analytics object is gone, so the impression is ignored. While it lives, the line
        // still passes through send and is marked as dropped if the service has not started.
        if (!alive) return;
        (*alive)->send(std::string("ad impression ") + adFormatName(info.format) + " " + info.adUnitId +
                       " network " + info.networkName + " revenue " + formatNumber(info.revenue) + " USD");
    });
}

} // namespace sm::services
