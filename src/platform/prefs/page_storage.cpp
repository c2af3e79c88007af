#include "platform/prefs/page_storage.h"

#include <sqlite3.h>

#ifdef __EMSCRIPTEN__
extern "C" void sm_page_sync() noexcept; // src/platform/web/page.js
#endif

namespace sm {

#ifdef __EMSCRIPTEN__
namespace {
// Called by SQLite after each commit has reached the write-ahead log (with its lock let go). The
// log is folded into the file at once (in the page's memory that costs next to nothing), so the
// profile file alone is always the whole profile: the copy in IndexedDB, and a file the player
// exports to the desktop game, never depend on a log beside them.
int afterCommit(void*, sqlite3* db, const char* schema, int) {
    sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sm_page_sync();
    return SQLITE_OK;
}
} // namespace

void keepInPageStorage(sqlite3* db) {
    sqlite3_wal_hook(db, afterCommit, nullptr);
}
#else
void keepInPageStorage(sqlite3*) {}
#endif

} // namespace sm
