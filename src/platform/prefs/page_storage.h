// In a web page the profile lives in the browser's IndexedDB, which keeps only what was copied
// into it: every committed write is copied there at once. Nothing to do on the desktop.
#pragma once

struct sqlite3;

namespace sm {

// Has every transaction committed on `db` copied to the page's storage (web build only).
void keepInPageStorage(sqlite3* db);

} // namespace sm
