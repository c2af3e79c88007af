/*
 * Reads whole files into memory under a size bound. The opening step checks the name, the file's
 * kind and its size on the open descriptor, so the answers hold for the very file that is then
 * read. The reading step counts the bytes again as they arrive. Failures travel as a short reason
 * text, with errno left set so that the reader can tell a missing file from other failures.
 */
#include "platform/bounded_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sm {

std::string byteSizeText(std::uintmax_t bytes) {
    // A unit is used when it divides the bound exactly: 65536 gives "64 KB", but 1536 stays "1536
    // bytes".
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + " bytes";
}

int openBoundedFile(const std::string& path, std::uintmax_t maxBytes, std::string& reason) {
    // open takes a C string, which would end at the zero byte and name another file.
    if (path.find('\0') != std::string::npos) {
        reason = "not a file name";
        errno = EINVAL;
        return -1;
    }
    // Without O_NONBLOCK, opening a FIFO waits for a writer, possibly for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int saved = errno;
        reason = std::strerror(saved);
        errno = saved;
        return -1;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        reason = std::strerror(errno);
        ::close(fd);
        // Set after close, which may change errno itself; readBoundedFile reads ENOENT here as a
        // missing file.
        errno = EIO;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = S_ISDIR(st.st_mode) ? "a folder, not a regular file" : "not a regular file";
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        reason = "larger than " + byteSizeText(maxBytes);
        ::close(fd);
        errno = EFBIG;
        return -1;
    }
    // Reads from a regular file never wait; the flag only mattered for opening.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

FileRead readBoundedFile(const std::string& path, std::uintmax_t maxBytes, std::string& text, std::string& reason) {
    text.clear();
    const int fd = openBoundedFile(path, maxBytes, reason);
    if (fd < 0) return errno == ENOENT ? FileRead::missing : FileRead::failed;
    struct stat st{};
    ::fstat(fd, &st);
    // One byte past the bound tells a file that grew past it since the check.
    text.resize(static_cast<size_t>(st.st_size) + 1);
    size_t used = 0;
    for (;;) {
        // A full buffer grows, but to maxBytes + 1 at most. A file reporting size 0 starts with 1
        // byte, then gets min(maxBytes + 1, 4098).
        if (used == text.size()) {
            if (used > maxBytes) break;
            text.resize(static_cast<size_t>(std::min<std::uintmax_t>(maxBytes + 1, used * 2 + 4096)));
        }
        const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = std::strerror(errno);
            ::close(fd);
            text.clear();
            return FileRead::failed;
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    if (used > maxBytes) {
        reason = "larger than " + byteSizeText(maxBytes);
        text.clear();
        return FileRead::failed;
    }
    text.resize(used);
    return FileRead::ok;
}

} // namespace sm
