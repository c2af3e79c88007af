/*
 * Checks the two jobs of Input: mapping between screen pixels and a 720 by 1280 canvas with its
 * origin in the centre, and playing timed pointer and key events from a text script. A script goes
 * through parseScript, whose second argument is the name that opens its error messages, as in
 * "s:2:". beginFrame is then called with rising times, applies the events that have come due, and
 * the queries describe that frame. No engine or window is needed.
 */
#include "platform/input.h"

#include <gtest/gtest.h>

namespace sm::test {
namespace {

// A round trip shows only that the two mappings undo each other; the next test pins down where the
// points really land.
TEST(PointerMapping, ScriptPositionsRoundTripAtEveryScreenSize) {
    struct Case { int w, h; const char* why; };
    for (const Case& c : {Case{720, 1280, "reference"}, Case{450, 800, "default window"}, Case{1080, 2340, "tall phone"},
                          Case{601, 999, "odd sizes"}, Case{1280, 720, "landscape"}}) {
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

TEST(PointerMapping, TheWholeReferenceCanvasFitsCentredAtEveryShape) {
    // One scale both ways, the smaller of width / 720 and height / 1280: the limiting side is
    // covered edge to edge and the other has margins of equal size.
    struct Case { int w, h; float scale; Vec2 bottomLeft; const char* why; };
    // For 1080 by 2340 the ratios are 1.5 and 1.83, so the scale is 1.5, the canvas is 1920 pixels
    // high and (2340 - 1920) / 2 = 210 are left below it. For 768 by 1024 the height gives 0.8,
    // the canvas is 576 wide and the side margins are 96.
    for (const Case& c : {Case{720, 1280, 1.0f, {0, 0}, "9:16 fills the screen exactly"},
                          Case{1080, 2340, 1.5f, {0, 210}, "9:19.5: the width limits, margins above and below"},
                          Case{768, 1024, 0.8f, {96, 0}, "3:4: the height limits, margins at the sides"},
                          Case{1280, 720, 0.5625f, {437.5f, 0}, "16:9 landscape: a narrow column in the middle"},
                          Case{300, 900, 300.0f / 720, {0, 183.3333f}, "narrower than 9:16"}}) {
        SCOPED_TRACE(c.why);
        Input in;
        in.setScreenSize(c.w, c.h);
        // Opposite corners of the canvas. Pixel y grows upwards here, as canvas y does, so the
        // lower corner has the smaller pixel y.
        const Vec2 bl = in.canvasToPixel({-360, -640}), tr = in.canvasToPixel({360, 640});
        EXPECT_NEAR(bl.x, c.bottomLeft.x, 1e-2);
        EXPECT_NEAR(bl.y, c.bottomLeft.y, 1e-2);
        EXPECT_NEAR(tr.x, c.w - c.bottomLeft.x, 1e-2) << "centred across";
        EXPECT_NEAR(tr.y, c.h - c.bottomLeft.y, 1e-2) << "centred up";
        // No corner may fall off the screen; the small tolerance allows for float rounding where
        // the canvas meets the edge.
        for (Vec2 corner : {Vec2(-360, -640), Vec2(360, -640), Vec2(-360, 640), Vec2(360, 640)}) {
            const Vec2 px = in.canvasToPixel(corner);
            EXPECT_GE(px.x, -1e-3f);
            EXPECT_LE(px.x, c.w + 1e-3f);
            EXPECT_GE(px.y, -1e-3f);
            EXPECT_LE(px.y, c.h + 1e-3f);
        }
        // Taking the difference of two points cancels the margins and leaves the scale alone: at
        // 1.5, 100 pixels across are 66.7 canvas units.
        const Vec2 a = in.pixelToCanvas({10, 10}), b = in.pixelToCanvas({110, 210});
        EXPECT_NEAR(b.x - a.x, 100 / c.scale, 1e-2) << "across";
        EXPECT_NEAR(b.y - a.y, 200 / c.scale, 1e-2) << "up, by the same scale";
    }
}

TEST(InputScript, BadLinesNameTheLine) {
    struct Case { const char* text; const char* expect; };
    // The cases cover an unknown line after a good one, a missing coordinate, times that run
    // backwards, an unknown event, a key without a name, a coordinate that is not a number and a
    // negative time. "s:2:" in the first shows that lines count from 1.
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
    // Hexadecimal and "inf" are forms that strtod takes, so the parser has to turn them away
    // itself. 1e308 is a finite double far beyond the range of a float, hence a limit on size as
    // well as on form. The time limit holds for key events as it does for pointer ones.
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
    // The accepted side of the same rules: a leading plus, fractions, exponents in either case,
    // and 3600 itself, since the limit is inclusive.
    ASSERT_TRUE(in.parseScript("+0.5 down -12.5 +3\n3600 up 1e2 -2E1\n", "s", error)) << error;
    EXPECT_DOUBLE_EQ(in.scriptEnd(), 3600);
}

// Only regular files are scripts: a device never ends and a folder is no script at all.
TEST(InputScript, ScriptsAreRegularFiles) {
    // A device, a folder and a missing path all fail, and the message has to name the path.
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
    // The line starting with # is a comment. The two events at 0.2 share a moment and are applied
    // in the order written.
    ASSERT_TRUE(in.parseScript("# draw a short stroke\n0.1 down -100 0\n0.2 move 0 0\n0.2 up 0 0\n0.3 key space\n", "s", error))
        << error;
    in.beginFrame(0.05);
    EXPECT_FALSE(in.pointerHeld());
    // An event whose time equals the frame's time is applied in that frame, not the one after.
    in.beginFrame(0.1);
    EXPECT_TRUE(in.pointerDown());
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_NEAR(in.pixelToCanvas(in.pointerPosition()).x, -100, 1e-3);
    in.beginFrame(0.15);
    EXPECT_FALSE(in.pointerDown()) << "pressed this frame only";
    // The move and the release both land in this frame, so the pointer is reported as up and no
    // longer held.
    in.beginFrame(0.2);
    EXPECT_TRUE(in.pointerUp());
    EXPECT_FALSE(in.pointerHeld());
    in.beginFrame(0.3);
    EXPECT_TRUE(in.keyDown("space"));
    EXPECT_NEAR(in.scriptEnd(), 0.3, 1e-9);
}

// Key names are one word: a window's "Left Ctrl" is left_ctrl, and a recording that wrote the words
// apart reads as that one word; a control byte in a name, which a recording could not write back,
// is refused.
TEST(InputScript, KeyNamesAreOneWordBothWays) {
    struct Name {
        const char* shown;
        const char* token;
    };
    // Tokens are lower case with underscores for spaces. An empty name becomes "unknown", so a
    // recording still has a word to write.
    for (const Name& n : {Name{"Left Ctrl", "left_ctrl"}, Name{"Right Shift", "right_shift"}, Name{"Left Alt", "left_alt"},
                          Name{"Keypad +", "keypad_+"}, Name{"Return", "return"}, Name{"", "unknown"}}) {
        SCOPED_TRACE(n.shown);
        EXPECT_EQ(Input::keyToken(n.shown), n.token);
    }
    Input in;
    std::string error;
    ASSERT_TRUE(in.parseScript("0.1 keydown left ctrl\n0.2 keydown left_alt\n", "s", error)) << error;
    // The first frame comes after both events, so the one at 0.1 is caught up with rather than
    // lost.
    in.beginFrame(0.2);
    EXPECT_TRUE(in.keyHeld("left_ctrl"));
    EXPECT_TRUE(in.keyHeld("left_alt"));
    // The length of 12 is given because a string built from the bare literal would end at the zero
    // byte, and the control character would never reach the parser.
    EXPECT_FALSE(in.parseScript(std::string("0.1 key a\0b\n", 12), "s", error));
    EXPECT_NE(error.find("control character"), std::string::npos) << error;
}

// Editors on some systems start a text file with a UTF-8 byte-order mark; the script reads the same.
TEST(InputScript, AByteOrderMarkIsSkipped) {
    Input in;
    std::string error;
    // The literal is split because a hex escape takes in the digits that follow: joined up, \xBF
    // would swallow the 0 of "0.5".
    ASSERT_TRUE(in.parseScript("\xEF\xBB\xBF" "0.5 key space\n1 down 0 0\n", "s", error)) << error;
    EXPECT_DOUBLE_EQ(in.scriptEnd(), 1);
    EXPECT_FALSE(in.parseScript("0.5 key space\n\xEF\xBB\xBF" "1 down 0 0\n", "s", error)) << "only at the start";
}

TEST(InputScript, KeyIsATapAndKeydownHoldsUntilKeyup) {
    Input in;
    std::string error;
    ASSERT_TRUE(in.parseScript("0.1 key x\n0.2 keydown space\n0.4 keyup space\n", "s", error)) << error;
    struct Step { double at; bool xDown, xHeld, spaceDown, spaceHeld; const char* why; };
    // One Input walks through the steps, so their order matters. The down columns are true only in
    // the frame of the press, the held ones until release. x has no keyup line, yet by 0.15 it has
    // been let go.
    for (const Step& s : {Step{0.1, true, true, false, false, "a tap is down and held in its frame"},
                          Step{0.15, false, false, false, false, "and let go by the next"},
                          Step{0.2, false, false, true, true, "keydown presses"},
                          Step{0.3, false, false, false, true, "and stays held"},
                          Step{0.4, false, false, false, false, "until keyup"}}) {
        SCOPED_TRACE(s.why);
        in.beginFrame(s.at);
        EXPECT_EQ(in.keyDown("x"), s.xDown);
        EXPECT_EQ(in.keyHeld("x"), s.xHeld);
        EXPECT_EQ(in.keyDown("space"), s.spaceDown);
        EXPECT_EQ(in.keyHeld("space"), s.spaceHeld);
    }
}

TEST(InputScript, RecordingsNameTheirRunAndFrameLengths) {
    Input in;
    std::string error;
    // Seed, level and content are read from comment lines, while other remarks pass without
    // effect. A dt line gives the length of the frame at its time: 0 plus 0.025 is where the next
    // one stands.
    ASSERT_TRUE(in.parseScript("# sketchmobile recording\n# seed 42\n# level 3\n# content 00ff\n# a remark\n"
                               "0 dt 0.025\n0.025 dt 0.005\n0.025 down 1 2\n",
                               "s", error))
        << error;
    EXPECT_EQ(in.scriptHeader().seed, 42u);
    EXPECT_EQ(in.scriptHeader().level, 3);
    EXPECT_EQ(in.scriptHeader().content, "00ff");
    // Lengths are looked up by exact time. The comparison can be exact too, as the script and the
    // test write the same decimal.
    EXPECT_EQ(in.scriptedDelta(0), 0.025);
    EXPECT_FALSE(in.scriptedDelta(0.01)) << "no length for a time between two frames";
    EXPECT_EQ(in.scriptedDelta(0.025), 0.005);
    EXPECT_FALSE(in.scriptedDelta(0.03)) << "after the last length the clock is the run's own";
}

TEST(InputScript, BadFrameLengthsNameTheLine) {
    // In turn a missing, a negative, an overlong, a non-numeric and a surplus value; they share
    // one message giving the expected form.
    for (const char* text : {"0 dt\n", "0 dt -0.01\n", "0 dt 2\n", "0 dt nan\n", "0 dt 0.01 0.02\n"}) {
        SCOPED_TRACE(text);
        Input in;
        std::string error;
        EXPECT_FALSE(in.parseScript(text, "s", error));
        EXPECT_NE(error.find("s:1: expected 'dt <seconds>'"), std::string::npos) << error;
    }
}

} // namespace
} // namespace sm::test
