#include "platform/input.h"

#include <gtest/gtest.h>

namespace sm::test {
namespace {

TEST(PointerMapping, ScriptPositionsRoundTripAtEveryScreenSize) {
    struct Case { int w, h; const char* why; };
    for (const Case& c : {Case{720, 1280, "reference"}, Case{450, 800, "default window"}, Case{1080, 2340, "tall phone"},
                          Case{601, 999, "odd sizes: h div 16 in integers"}}) {
        SCOPED_TRACE(c.why);
        Input in;
        in.setScreenSize(c.w, c.h);
        for (Vec2 canvas : {Vec2(0, 0), Vec2(-275, -210), Vec2(275, 130), Vec2(100.5f, -33)}) {
            const Vec2 back = in.pixelToCanvas(in.canvasToPixel(canvas));
            EXPECT_NEAR(back.x, canvas.x, 1e-3);
            EXPECT_NEAR(back.y, canvas.y, 1e-3);
        }
    }
}

TEST(PointerMapping, FollowsTheIntegerDivisionOfTheHeight) {
    Input in;
    in.setScreenSize(601, 999); // 999 div 16 = 62
    const Vec2 c = in.pixelToCanvas(Vec2(601, 999));
    EXPECT_NEAR(c.x, 601.0f / (9.0f * 62.0f) * 360.0f, 1e-3);
    EXPECT_NEAR(c.y, 640.0f, 1e-3);
}

TEST(InputScript, BadLinesNameTheLine) {
    struct Case { const char* text; const char* expect; };
    for (const Case& c : {Case{"0 down 1 2\nzz\n", "s:2:"}, Case{"0 down 1\n", "s:1:"}, Case{"1 up 0 0\n0.5 up 0 0\n", "backwards"},
                          Case{"0 jump 1 2\n", "unknown event 'jump'"}, Case{"0 key\n", "s:1:"},
                          Case{"0 down nan 2\n", "s:1:"}, Case{"-1 down 0 0\n", "s:1:"}}) {
        SCOPED_TRACE(c.text);
        Input in;
        std::string error;
        EXPECT_FALSE(in.parseScript(c.text, "s", error));
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
}

// Numbers a script cannot use are refused with a message that says what is wrong with them.
TEST(InputScript, NumbersOutOfReachSayWhatIsWrong) {
    struct Case {
        const char* text;
        const char* expect;
    };
    for (const Case& c :
         {Case{"1e308 down 0 0\n", "past the last moment a script may reach, 3600 seconds"},
          Case{"1e9 key Escape\n", "past the last moment"}, Case{"0x10 down 0 0\n", "'0x10' is not a time"},
          Case{"inf down 0 0\n", "'inf' is not a time"},
          Case{"0 down 1e308 0\n", "the coordinate 1e308 lies more than 100000"},
          Case{"0 move 0 0x10\n", "'0x10' is not a coordinate"}}) {
        SCOPED_TRACE(c.text);
        Input in;
        std::string error;
        EXPECT_FALSE(in.parseScript(c.text, "s", error));
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
    Input in;
    std::string error;
    ASSERT_TRUE(in.parseScript("+0.5 down -12.5 +3\n3600 up 1e2 -2E1\n", "s", error)) << error;
    EXPECT_DOUBLE_EQ(in.scriptEnd(), 3600);
}

// Only regular files are scripts: a device never ends and a folder is no script at all.
TEST(InputScript, ScriptsAreRegularFiles) {
    for (const char* path : {"/dev/zero", "/tmp", "/no/such/script"}) {
        SCOPED_TRACE(path);
        Input in;
        std::string error;
        EXPECT_FALSE(in.loadScript(path, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

TEST(InputScript, EventsApplyAtTheirFrameWithPressAndReleaseFlags) {
    Input in;
    std::string error;
    ASSERT_TRUE(in.parseScript("# draw a short stroke\n0.1 down -100 0\n0.2 move 0 0\n0.2 up 0 0\n0.3 key space\n", "s", error))
        << error;
    in.beginFrame(0.05);
    EXPECT_FALSE(in.pointerHeld());
    in.beginFrame(0.1);
    EXPECT_TRUE(in.pointerDown());
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_NEAR(in.pixelToCanvas(in.pointerPosition()).x, -100, 1e-3);
    in.beginFrame(0.15);
    EXPECT_FALSE(in.pointerDown()) << "pressed this frame only";
    in.beginFrame(0.2);
    EXPECT_TRUE(in.pointerUp());
    EXPECT_FALSE(in.pointerHeld());
    in.beginFrame(0.3);
    EXPECT_TRUE(in.keyDown("space"));
    EXPECT_NEAR(in.scriptEnd(), 0.3, 1e-9);
}

} // namespace
} // namespace sm::test
