/*
 * Gives the prefs tests their files and processes: a temporary folder deleted with its object,
 * whole-file reads and writes, repeatable pseudo-random bytes and sorted name listings.
 * launchAndSet opens a store, writes one int and lets the store go out of scope, leaving a file
 * for the caller to work on. runInChild forks, runs the body in the child and returns the raw wait
 * status, with the child's stderr if asked.
 */
#include "prefs_test_support.h"

#include "platform/prefs/prefs_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sm::test {

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "sketchmobile-prefs-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern holds the real folder name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests make parts of the folder read-only; put write access back so everything can go.
    for (auto it = fs::recursive_directory_iterator(m_path, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_path, ec);
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string garbage(std::size_t size, unsigned seed) {
    // The same seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(rng() & 0xff);
    return bytes;
}

void launchAndSet(const std::string& path, const std::string& key, int value) {
    PrefsStore store;
    const PrefsStore::OpenResult opened = store.open(path);
    ASSERT_TRUE(opened.ok) << opened.error;
    ASSERT_TRUE(opened.notes.empty()) << opened.notes.front();
    store.setInt(key, value);
}

std::vector<std::string> filesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start of the name.
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

int runInChild(const std::function<int()>& body, std::string* errors) {
    int fds[2];
    if (errors != nullptr && pipe(fds) != 0) return -1;
    // Empties the stdio buffers before the fork, or the child would hold a copy of unwritten
    // output.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (errors != nullptr) {
            close(fds[0]);
            dup2(fds[1], STDERR_FILENO);
            close(fds[1]);
        }
        // _exit skips exit handlers and static destructors, which belong to the parent's test run.
        _exit(body());
    }
    if (errors != nullptr) {
        // While the parent holds the write end, read would never report the end of the stream.
        close(fds[1]);
        char buffer[4096];
        ssize_t n;
        // Drained before waitpid, since a child blocked on a full pipe would never exit.
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
            errors->append(buffer, static_cast<std::size_t>(n));
        close(fds[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

} // namespace sm::test
