// Shared by the service tests: a clean event log and main-thread queue per test, the queue pumped
// by hand frame by frame, a scratch folder and a launcher that records instead of starting tools.
#pragma once

#include "platform/event_log.h"
#include "platform/main_thread.h"
#include "services/desktop_launcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sm::services::testing {

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventLog::instance().clear();
        MainThread::instance().clear();
    }
    void TearDown() override {
        MainThread::instance().clear();
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir);
    }

    // Runs the main-thread queue one 1/60 s frame at a time up to game time `until`.
    void pumpUntil(double until) {
        while (m_now + 1e-9 < until) {
            m_now += 1.0 / 60.0;
            MainThread::instance().runDue(m_now);
        }
    }
    void pumpFor(double seconds) { pumpUntil(m_now + seconds); }

    // Texts recorded under `source`, oldest first.
    static std::vector<std::string> logOf(const std::string& source) {
        std::vector<std::string> texts;
        for (const LoggedEvent& event : EventLog::instance().events())
            if (event.source == source) texts.push_back(event.text);
        return texts;
    }
    static int countLogged(const std::string& source, const std::string& needle) {
        int count = 0;
        for (const std::string& text : logOf(source))
            if (text.find(needle) != std::string::npos) ++count;
        return count;
    }

    // A scratch folder removed after the test.
    const std::filesystem::path& dir() {
        if (m_dir.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "sm-services-XXXXXX").string();
            m_dir = ::mkdtemp(pattern.data());
        }
        return m_dir;
    }
    static void writeFile(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    double m_now = 0;

private:
    std::filesystem::path m_dir;
};

// Records every launch and answers with `result`.
class RecordingLauncher final : public DesktopLauncher {
public:
    LaunchResult launch(const std::vector<std::string>& argv) override {
        launches.push_back(argv);
        return result;
    }
    LaunchResult result = LaunchResult::started;
    std::vector<std::vector<std::string>> launches;
};

} // namespace sm::services::testing
