#include "platform/routine.h"

#include "platform/log.h"
#include "platform/time.h"

#include <exception>

namespace sm {

void Routine::promise_type::unhandled_exception() {
    // Game code does not throw; a throw here is a bug, and unwinding into the scheduler would leave
    // it inconsistent.
    log::error("a routine threw an exception");
    std::terminate();
}

double detail::routineClockNow() { return Time::timeAsDouble(); }

} // namespace sm
