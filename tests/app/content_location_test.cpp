#include "app/content_location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

// An installed layout in a scratch folder: PREFIX/bin/sketchmobile, and PREFIX/share/sketchmobile
// holding content or not.
class ContentLocation : public ::testing::Test {
protected:
    fs::path prefix = fs::temp_directory_path() / ("sm_content_location_" + std::to_string(::getpid()));
    std::string exe = (prefix / "bin" / "sketchmobile").string();
    void SetUp() override { fs::create_directories(prefix / "bin"); }
    void TearDown() override { fs::remove_all(prefix); }
    void install() {
        fs::create_directories(prefix / "share" / "sketchmobile");
        std::ofstream(prefix / "share" / "sketchmobile" / "build.json") << "{}";
    }
};

TEST_F(ContentLocation, AnInstalledBinaryReadsTheContentBesideIt) {
    install();
    std::string error;
    EXPECT_EQ(app::findContentDir(error, exe), (prefix / "share" / "sketchmobile").string());
}

TEST_F(ContentLocation, WithoutInstalledContentTheBuildTreeServes) {
    // An empty share folder is not content: the checkout the build came from is used.
    fs::create_directories(prefix / "share" / "sketchmobile");
    std::string error;
    EXPECT_EQ(app::findContentDir(error, exe), SKETCHMOBILE_DEFAULT_CONTENT_DIR);
    const auto tried = app::contentCandidates(exe);
    ASSERT_EQ(tried.size(), 2u);
    EXPECT_EQ(tried[0], (prefix / "share" / "sketchmobile").string());
}
