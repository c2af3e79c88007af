/*
 * Keeps one process-wide asset store, built on the first call.
 */
#include "platform/assets.h"

namespace sm {

Assets::Store& Assets::store() {
    static Store s;
    return s;
}

} // namespace sm
