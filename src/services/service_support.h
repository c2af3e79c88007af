// Private helpers shared by the local service implementations (not for game code).
#pragma once

#include "platform/event_log.h"
#include "platform/main_thread.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sm::services {

inline void record(const char* source, const std::string& text) {
    EventLog::instance().record(source, text);
}

// Short decimal form of a number for the event log ("0.001", "30", "1.5").
std::string formatNumber(double value);

// The common start of a service: logs the call, refuses when configured to fail, and marks the
// service started. True when the caller should finish its own start-up and log "initialised".
inline bool beginInitialise(const char* source, bool& initialized, bool failToStart, bool& result) {
    record(source, "initialise");
    if (initialized) return result = true, false;
    if (failToStart) {
        record(source, "initialise failed: configured to fail to start");
        return result = false, false;
    }
    initialized = true;
    return result = true, true;
}
// An exception's message without the JSON library's "[json.exception.parse_error.101] " tag; the
// rest names the place ("parse error at line 1, column 9: ...").
std::string errorText(const std::exception& error);

// Main-thread callbacks owned by a service: any still queued when the owner is destroyed are dropped
// instead of running on a dead object (tests replace services between scenarios).
class OwnedCalls {
public:
    OwnedCalls() = default;
    OwnedCalls(const OwnedCalls&) = delete;
    OwnedCalls& operator=(const OwnedCalls&) = delete;

    // Runs `fn` on the main thread after `delaySeconds` on the launch clock (also while the game is
    // paused), if the owner still exists.
    void post(std::function<void()> fn, double delaySeconds = 0) {
        MainThread::instance().post(
            [alive = std::weak_ptr<bool>(m_alive), fn = std::move(fn)] {
                if (auto lock = alive.lock()) fn();
            },
            delaySeconds);
    }

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Subscribers by id. Notifying walks a copy, so a handler may add or remove subscribers; one removed
// during the walk is not called afterwards.
template <class Listener> class ListenerList {
public:
    int add(int id, Listener listener) {
        m_items.emplace_back(id, std::move(listener));
        return id;
    }
    bool remove(int id) {
        return std::erase_if(m_items, [id](const auto& item) { return item.first == id; }) > 0;
    }
    bool contains(int id) const {
        return std::any_of(m_items.begin(), m_items.end(),
                           [id](const auto& item) { return item.first == id; });
    }
    template <class Fn> void forEach(Fn&& fn) const {
        const auto snapshot = m_items;
        for (const auto& [id, listener] : snapshot)
            if (contains(id)) fn(listener);
    }

private:
    std::vector<std::pair<int, Listener>> m_items;
};

} // namespace sm::services
