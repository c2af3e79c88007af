// Callbacks that services deliver "later, on the main thread": queued here and run by the engine at
// the start of a frame once their delay on the launch clock has passed, in the order they were posted.
// They run while the game is paused too: an ad's own countdown goes on under it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace sm {

class MainThread {
public:
    static MainThread& instance();
    // Queues `fn` to run on the main thread at the first frame whose launch time is at least
    // `delaySeconds` after now (0: the next frame).
    void post(std::function<void()> fn, double delaySeconds = 0);
    // Runs every callback that is due at launch time `now`; callbacks posted meanwhile wait for the
    // next call. Called by the engine once per frame.
    void runDue(double now);
    // Drops everything queued (engine reset between tests).
    void clear() { m_queue.clear(); }
    size_t pending() const { return m_queue.size(); }

private:
    struct Item {
        double due;
        uint64_t seq;
        std::function<void()> fn;
    };
    std::vector<Item> m_queue;
    uint64_t m_seq = 0;
};

} // namespace sm
