#include "platform/prefs/page_storage.h"

#include <sqlite3.h>

#ifdef __EMSCRIPTEN__
extern "C" void sm_page_sync() noexcept; // src/platform/web/page.js
#endif

namespace sm {

#ifdef __EMSCRIPTEN__
namespace {
// Called by SQLite after each commit has reached the write-ahead log. Setting this hook turns off
// SQLite's own checkpoints, so they are made here as SQLite would (at a thousand pages).
int afterCommit(void*, sqlite3* db, const char* schema, int pages) {
    if (pages >= 1000) sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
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
