/*
 * Holds posted callbacks with an absolute due time and runs the ripe ones in time order.
 */
#include "platform/main_thread.h"

#include "platform/time.h"

#include <algorithm>

namespace sm {

MainThread& MainThread::instance() {
    static MainThread m;
    return m;
}

void MainThread::post(std::function<void()> fn, double delaySeconds) {
    m_queue.push_back({Time::launchTimeAsDouble() + std::max(0.0, delaySeconds), ++m_seq, std::move(fn)});
}

void MainThread::runDue(double now) {
    // Due items leave the queue before any runs, so a callback may post without disturbing this
    // loop.
    std::vector<Item> due;
    for (size_t i = 0; i < m_queue.size();) {
        if (m_queue[i].due <= now + 1e-7) {
            due.push_back(std::move(m_queue[i]));
            m_queue.erase(m_queue.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // Earlier due time wins; seq settles equal times.
    std::stable_sort(due.begin(), due.end(),
                     [](const Item& a, const Item& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    for (auto& item : due) item.fn();
}

} // namespace sm
