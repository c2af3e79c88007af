// Reading the files the game is handed (scripts, track files, the reminder schedule, the record of
// checked content, the event log, content): each must be a regular file no larger than a bound
// named in the message. Files are opened without blocking, so a FIFO standing where a file should be
// is refused instead of hanging the game, and read with a buffer of the bound at most, so a device
// such as /dev/zero or a file that grows while it is read never fills the memory.
#pragma once

#include <cstdint>
#include <string>

namespace sm {

enum class FileRead { ok, missing, failed };

// Reads the whole file at `path` into `text`. `missing`: nothing at the path (a dangling link
// included); `failed`: `reason` says why in a few words ("not a regular file", "larger than 1 MB",
// or the system's message), for the caller to put after the file's name.
FileRead readBoundedFile(const std::string& path, std::uintmax_t maxBytes, std::string& text, std::string& reason);

// Opens `path` for reading as readBoundedFile checks it; -1 with `reason` (or errno ENOENT for a
// missing file). The caller closes the descriptor.
int openBoundedFile(const std::string& path, std::uintmax_t maxBytes, std::string& reason);

// "16 MB", "512 KB", "100 bytes": a bound as messages name it.
std::string byteSizeText(std::uintmax_t bytes);

} // namespace sm
