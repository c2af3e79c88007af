// Helpers shared by the preferences store tests: scratch folders, raw file access and child processes.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sm::test {

// A fresh folder under the system temp folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);
// `size` bytes from a fixed-seed generator: the same garbage every run.
std::string garbage(std::size_t size, unsigned seed = 7);

// One launch of the game as far as the profile goes: open, write `key`, close. Fails the test when
// the open fails or reports anything.
void launchAndSet(const std::string& path, const std::string& key, int value);

// Names of the files in `dir` that start with `prefix`, sorted.
std::vector<std::string> filesStartingWith(const std::filesystem::path& dir, const std::string& prefix);

// Runs `body` in a forked child whose stderr goes to `errors` (when given); returns the wait status.
// `body` returns the child's exit code.
int runInChild(const std::function<int()>& body, std::string* errors = nullptr);

} // namespace sm::test
