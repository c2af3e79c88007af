# The preferences store (the player's profile) on SQLite.
list(APPEND PLATFORM_SOURCES prefs/prefs_store.cpp prefs/page_storage.cpp)
list(APPEND PLATFORM_LIBS SQLite::SQLite3 Threads::Threads)
