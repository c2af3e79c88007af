// A restart rebuilds a car that drives as the first one did: level 1 played through the real binary
// with a body of the player's, once to the finish, and once restarted from the corner button (shortly
// before the finish, a second into the drive, or as the car meets the crate) and driven again; the
// second drive reaches the finish within a frame of the first. The crate's splinters, the road's dressing, the crate's rest, the car's and the driver's
// build all start again the same.
#include "support/run_binary.h"

#include <cmath>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Point = std::pair<double, double>;

// The input of a player on level 1's drawing screen, in canvas units and game seconds.
struct Player {
    double t = 2.6;
    std::ostringstream out;
    void at(double dt, const std::string& line) {
        t += dt;
        char stamp[16];
        std::snprintf(stamp, sizeof stamp, "%.2f ", t);
        out << stamp << line << "\n";
    }
    static std::string xy(Point p) {
        char b[48];
        std::snprintf(b, sizeof b, "%.1f %.1f", p.first, p.second);
        return b;
    }
    void stroke(const std::vector<Point>& points, int moves) {
        at(0, "down " + xy(points.front()));
        for (size_t i = 1; i < points.size(); ++i)
            for (int k = 1; k <= moves; ++k) {
                const double f = static_cast<double>(k) / moves;
                const Point a = points[i - 1], b = points[i];
                at(0.02, "move " + xy({a.first + (b.first - a.first) * f, a.second + (b.second - a.second) * f}));
            }
        at(0.05, "up " + xy(points.back()));
        t += 0.2;
    }
    void tap(Point p) {
        at(0, "down " + xy(p));
        at(0.1, "up " + xy(p));
        t += 0.2;
    }
};

const Point kWheelCase{-240, -300}, kDriverCase{-80, -300}, kStart{0, -470}, kWheelButton{-210, -440},
    kCorner{-290, 572};

struct Body {
    const char* name;
    std::vector<Point> outline;
    int moves; // finger moves per side
    std::vector<Point> wheels;
    Point driver;
};

// Builds the car and drives it; with `restartAt` (seconds after the start tap), taps the corner
// button then and builds nothing again: the restart puts the same car back, and the player starts it
// and switches the wheels on as before, a whole number of physics steps after the first time (the
// steps and the frames meet every tenth of a second).
std::string script(const Body& b, std::optional<double> restartAt) {
    Player p;
    p.stroke(b.outline, b.moves);
    for (const Point& w : b.wheels) p.stroke({kWheelCase, w}, 15);
    p.stroke({kDriverCase, b.driver}, 15);
    const double startAt = p.t;
    p.tap(kStart);
    p.t += 0.3;
    const double wheelsAfter = p.t - startAt;
    p.tap(kWheelButton);
    if (restartAt) {
        p.t = startAt + *restartAt;
        p.tap(kCorner);
        p.t = startAt + 0.1 * std::ceil((p.t + 0.4 - startAt) / 0.1);
        const double again = p.t;
        p.tap(kStart);
        p.t = again + wheelsAfter;
        p.tap(kWheelButton);
    }
    return p.out.str();
}

// The game seconds from the start of the last drive to the finish, or nothing when it never came.
std::optional<double> lastDrive(const std::string& run) {
    std::smatch m;
    std::optional<double> start;
    const std::regex started("drive started at ([0-9.]+) s");
    for (auto it = std::sregex_iterator(run.begin(), run.end(), started); it != std::sregex_iterator(); ++it)
        start = std::stod((*it)[1]);
    if (!start || !std::regex_search(run, m, std::regex("finish reached at ([0-9.]+) s"))) return std::nullopt;
    return std::stod(m[1]) - *start;
}

std::string play(const Scratch& s, const std::string& name, const std::string& text, int seed) {
    const std::string file = (s.dir / (name + ".script")).string();
    std::ofstream(file) << text;
    std::filesystem::remove(s.profile());
    int status = 0;
    const std::string run = capture(std::string(SKETCHMOBILE_BINARY) + " --headless --verbose --frames 2400 --seed " +
                                        std::to_string(seed) + " --quit-after-win 0.2 --script " + file +
                                        " --profile " + s.profile(),
                                    status);
    EXPECT_EQ(status, 0) << run;
    return run;
}

// When to restart, in seconds after the start tap: a fixed moment, or a time before the first
// drive's finish.
struct Moment {
    const char* name;
    double at = 0;
    bool beforeFinish = false;
};

// Plays each body to the finish once, then again restarted at each moment, on each seed; the
// rebuilt car must reach the finish within a frame of the first drive.
void expectRepeats(const std::vector<Body>& bodies, const std::vector<int>& seeds, const std::vector<Moment>& moments) {
    const Scratch s("restart_drive");
    for (const Body& b : bodies) {
        for (int seed : seeds) {
            SCOPED_TRACE(std::string(b.name) + ", seed " + std::to_string(seed));
            const std::string first = play(s, "first", script(b, std::nullopt), seed);
            const std::optional<double> once = lastDrive(first);
            ASSERT_TRUE(once) << "the body wins level 1\n" << first;
            for (const Moment& m : moments) {
                SCOPED_TRACE(std::string("restarted ") + m.name);
                const std::string again = play(s, "again", script(b, m.beforeFinish ? *once - m.at : m.at), seed);
                EXPECT_NE(again.find("restart rebuilt the vehicle"), std::string::npos) << again;
                const std::optional<double> twice = lastDrive(again);
                ASSERT_TRUE(twice) << "the rebuilt car wins too\n" << again;
                EXPECT_LE(std::abs(*twice - *once), 1.0 / 60 + 1e-3) << "first " << *once << " s, again " << *twice << " s";
            }
        }
    }
}

const Body kLongPlank{"a long plank", {{-220, -60}, {220, -60}}, 40, {{-190, -75}, {190, -75}}, {0, 10}};
const Body kShortPlank{"a short plank", {{-90, -60}, {90, -60}}, 20, {{-80, -75}, {80, -75}}, {0, 10}};
const Body kArch{"an arch", {{-200, -80}, {-100, 0}, {100, 0}, {200, -80}}, 20, {{-190, -95}, {190, -95}}, {0, 40}};
const Body kWedge{"a wedge", {{-200, -80}, {200, -80}, {-200, 20}, {-200, -80}}, 20, {{-190, -95}, {190, -95}}, {-150, 0}};
const Body kBox{"a box", {{-150, -80}, {150, -80}, {150, 20}, {-150, 20}, {-150, -80}}, 15, {{-140, -95}, {140, -95}}, {0, 40}};
const Body kZigZag{"a zig-zag", {{-200, -60}, {-100, -20}, {0, -60}, {100, -20}, {200, -60}}, 12, {{-190, -75}, {190, -75}},
                   {0, -10}};

TEST(RestartDrive, TheRebuiltCarReachesTheFinishWithinAFrameOfTheFirst) {
    // Restarted about half a second before the finish: the crate is behind it, the pit crossed.
    expectRepeats({kLongPlank, kShortPlank, kArch}, {1, 2}, {{"near the finish", 0.4, true}});
}

TEST(RestartDrive, AnEarlyRestartDrivesAsTheFirstToo) {
    // A second into the drive, before the crate, and as the car meets the crate: nothing of the
    // first drive (its contacts, the bodies' state inside the physics, the driver's place) may reach
    // the second.
    expectRepeats({kArch, kWedge, kBox, kZigZag}, {1, 2}, {{"after a second", 1.0}, {"at the crate", 1.8}});
}

} // namespace
