// Scenes drawn offscreen and read back: colours at known pixels.
#include "render_test_support.h"

#include "platform/input.h"
#include "platform/render/light.h"
#include "platform/render/particle_system.h"
#include "platform/render/png_io.h"
#include "platform/render/sprite_renderer.h"
#include "platform/time.h"

#include <algorithm>
#include <filesystem>

namespace sm::test {
namespace {

// Draws small scenes into an offscreen window and checks the colours that come back. A typical
// test builds objects on the fixture's engine and calls frame(), which runs one engine frame and
// copies the picture into m_pixels, m_w and m_h. It then asks the camera or the input's canvas
// mapping where something should be and reads that pixel through at() or centre(). Those readers
// show the last picture read back, so a frame must come before them. Tests with a table of rows
// call SetUp() again per row, which replaces the engine, so object pointers from the row before
// must not be kept.
const Rgb kBlack{0, 0, 0};
const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};
const Rgb kBlue{0, 0, 255};

TEST_F(OffscreenTest, WorldAxesLandOnScreenAsTheConventionsSay) {
    // Camera at the origin looking along +z: +x is to the right on screen, +y up.
    addCamera();
    addShape("cube", {0, 0, 5}, Vec3(0.5f), flatColour({1, 0, 0, 1}));
    addShape("cube", {1.5f, 0, 5}, Vec3(0.5f), flatColour({0, 1, 0, 1}));
    addShape("cube", {0, 1.5f, 5}, Vec3(0.5f), flatColour({0, 0, 1, 1}));
    frame();
    Camera* cam = Camera::main();
    struct Case {
        Vec3 world;
        Rgb expected;
        const char* why;
    };
    // The last two rows are mirror images of the green and blue cubes. If an axis were flipped in
    // the drawing alone, a cube would turn up where black is expected.
    for (const Case& c :
         {Case{{0, 0, 5}, kRed, "straight ahead is the middle"},
          Case{{1.5f, 0, 5}, kGreen, "+x is to the right"}, Case{{0, 1.5f, 5}, kBlue, "+y is up"},
          Case{{-1.5f, 0, 5}, kBlack, "nothing to the left"}, Case{{0, -1.5f, 5}, kBlack, "nothing below"}}) {
        SCOPED_TRACE(c.why);
        // The projected point is in pixels with y up from the bottom, which is what at() takes;
        // at() does the flip to the top-first rows of the picture.
        const Vec3 s = cam->worldToScreenPoint(c.world);
        EXPECT_PRED3(near, at({s.x, s.y}), c.expected, 3) << at({s.x, s.y});
    }
    // The colour checks use the same projection to find their pixel, so a drawing and a projection
    // mirrored together would still agree. Comparing with the middle of the frame fixes the
    // absolute direction. m_w and m_h are filled by frame(), so this has to come after it.
    EXPECT_GT(cam->worldToScreenPoint({1.5f, 0, 5}).x, m_w / 2.0f);
    EXPECT_GT(cam->worldToScreenPoint({0, 1.5f, 5}).y, m_h / 2.0f);
}

TEST_F(OffscreenTest, BackFacesAreCulledUnlessTheMaterialDrawsBothSides) {
    // A quad faces -z, toward a camera looking along +z; turned half round it shows its back. Six
    // copies of a small mesh are merged on the CPU, which leaves the back faces out itself.
    struct Case {
        float turnDegrees;
        // Goes into the material's _Cull: the rows with 2 expect the back to be hidden, those with
        // 0 expect it to show.
        float cull;
        int copies;
        bool visible;
        const char* why;
    };
    for (const Case& c : {Case{0, 2, 1, true, "front face toward the camera"},
                          Case{180, 2, 1, false, "back face culled"},
                          Case{180, 0, 1, true, "two-sided material shows the back"},
                          Case{0, 2, 6, true, "merged copies: front faces kept"},
                          Case{180, 2, 6, false, "merged copies: back faces culled"},
                          Case{180, 0, 6, true, "merged copies: two-sided material shows the back"}}) {
        SCOPED_TRACE(c.why);
        // Starts the row on a new engine; without it the quads and camera of the row before would
        // still be in the scene.
        SetUp();
        addCamera();
        auto m = flatColour({1, 0, 0, 1});
        m->setFloat("_Cull", c.cull);
        for (int i = 0; i < c.copies; ++i) {
            // One copy sits at x = 0. Six copies run from x = -6 to 4 in steps of 2, so the one
            // with i = 3 lands at 0 and the centre pixel has a quad to show in both kinds of row.
            SceneObject* q = addShape("quad", {static_cast<float>(i - c.copies / 2) * 2.0f, 0, 3}, Vec3(2), m);
            q->transform().setLocalEulerAngles({0, c.turnDegrees, 0});
        }
        frame();
        // The comparison itself is the value under test: a row with visible = false only asks that
        // the centre is not red.
        EXPECT_EQ(near(centre(), kRed), c.visible) << centre();
    }
}

TEST_F(OffscreenTest, TransparentSurfacesBlendFarthestFirst) {
    // White wall at 10; half-transparent red at 5 and blue at 6. Back to front gives
    // red over (blue over white) = (191, 64, 128) whatever the order the objects were made in.
    struct Case {
        bool redFirst;
        const char* why;
    };
    for (const Case& c : {Case{true, "near one made first"}, Case{false, "far one made first"}}) {
        SCOPED_TRACE(c.why);
        SetUp();
        addCamera();
        // The wall is opaque and fills the centre, so the two blends above it start from a known
        // white.
        addShape("quad", {0, 0, 10}, Vec3(20), flatColour({1, 1, 1, 1}));
        auto red = [] {
            addShape("quad", {0, 0, 5}, Vec3(4), flatColour({1, 0, 0, 0.5f}, BlendMode::Transparent));
        };
        auto blue = [] {
            addShape("quad", {0, 0, 6}, Vec3(4), flatColour({0, 0, 1, 0.5f}, BlendMode::Transparent));
        };
        if (c.redFirst)
            red(), blue();
        else
            blue(), red();
        frame();
        // Blue over white gives (128, 128, 255), and red over that (191, 64, 128). Blended the
        // other way round it would be (128, 64, 191), far outside the tolerance of 3, so a wrong
        // order can't pass.
        EXPECT_PRED3(near, centre(), (Rgb{191, 64, 128}), 3) << centre();
    }
}

TEST_F(OffscreenTest, ADrawnBodyOfSixHundredPiecesTakesTwoDrawCalls) {
    // Stripes of two shared materials plus every tenth piece repainted on its own copy: the look
    // differs per piece, the draw calls do not (one per mesh).
    addCamera({0, 0, -30});
    auto shadeA = flatColour({1, 0.5f, 0, 1});
    auto shadeB = flatColour({0.8f, 0.3f, 0, 1});
    // The pieces fill a grid of 30 columns and 20 rows: x runs from -15 to 14 and y from -10 to 9.
    for (int i = 0; i < 600; ++i) {
        const bool sphere = i % 2 == 0;
        // The mesh changes with every piece and the material with every third, so both meshes
        // occur in both shades. Splitting by material as well as by mesh would already need four
        // calls.
        SceneObject* o = addShape(sphere ? "sphere" : "cylinder",
                                  {static_cast<float>(i % 30) - 15, static_cast<float>(i / 30) - 10, 0},
                                  Vec3(0.8f), (i / 3) % 2 ? shadeB : shadeA);
        // i is a multiple of ten here, so these 60 pieces are even-numbered and thus spheres. The
        // sphere call has to carry both shared shades and the repainted copies.
        if (i % 10 == 0) o->getBehaviour<MeshRenderer>()->ownMaterial().color = {0, 0.5f, 1, 1};
    }
    frame();
    const RenderStats& s = m_renderer->stats();
    EXPECT_EQ(s.meshInstances, 600);
    EXPECT_EQ(s.drawCalls, 2);
}

TEST_F(OffscreenTest, OwnMaterialCopyLeavesTheSharedOneAlone) {
    addCamera();
    auto shared = flatColour({1, 0, 0, 1});
    SceneObject* left = addShape("cube", {-1, 0, 5}, Vec3(1), shared);
    SceneObject* right = addShape("cube", {1, 0, 5}, Vec3(1), shared);
    // Asks for the renderer's own copy first and writes the colour there; writing to `shared`
    // would turn both cubes green.
    right->getBehaviour<MeshRenderer>()->ownMaterial().color = {0, 1, 0, 1};
    frame();
    Camera* cam = Camera::main();
    const Vec3 l = cam->worldToScreenPoint(left->transform().position());
    const Vec3 r = cam->worldToScreenPoint(right->transform().position());
    EXPECT_PRED3(near, at({l.x, l.y}), kRed, 3);
    EXPECT_PRED3(near, at({r.x, r.y}), kGreen, 3);
    // Looks at the material object too, since a changed shared colour might not show in the one
    // frame drawn above.
    EXPECT_EQ(shared->color, (Color{1, 0, 0, 1}));
}

TEST_F(OffscreenTest, OverlayElementsSitWhereThePointerMappingPutsThem) {
    // The same canvas points at window shapes where the height limits (square), the width limits
    // (tall) and odd sizes.
    struct Case {
        int w, h;
        const char* why;
    };
    for (const Case& c :
         {Case{450, 800, "default window"}, Case{1000, 1000, "square"}, Case{375, 667, "odd height"},
          Case{400, 866, "9:19.5"}}) {
        SCOPED_TRACE(c.why);
        SetUp();
        // Has to follow SetUp(), which puts the window back to 450 x 800, and come before
        // addCanvas(), which lays the canvas out. It also tells the input the new size, on which
        // the mapping between canvas and pixels rests.
        resize(c.w, c.h);
        SceneObject* canvas = addCanvas(CanvasMode::Overlay);
        const Vec2 points[] = {{0, 0}, {200, -300}, {-300, 560}, {250, 500}};
        for (Vec2 p : points)
            addImage(canvas, p, {24, 24}, {0, 1, 0, 1});
        frame();
        Input& in = m_engine->input();
        for (Vec2 p : points) {
            const Vec2 px = in.canvasToPixel(p);
            EXPECT_PRED3(near, at(px), kGreen, 3) << "canvas " << p.x << ", " << p.y;
            // The image is 24 units wide, so it ends 12 units from its middle; 30 units to the
            // right is clear of it. An image drawn too large or shifted to the right would show
            // here.
            EXPECT_PRED3(near, at(in.canvasToPixel(p + Vec2(30, 0))), kBlack, 3)
                << "right of " << p.x << ", " << p.y;
            // The way back must undo the way there, to a thousandth of a canvas unit.
            const Vec2 back = in.pixelToCanvas(px);
            EXPECT_NEAR(back.x, p.x, 1e-3f);
            EXPECT_NEAR(back.y, p.y, 1e-3f);
        }
    }
}

TEST_F(OffscreenTest, CameraCanvasAtPlaneDistanceFiveMatchesThePointerAndTheDepth) {
    struct Case {
        int w, h;
        const char* why;
    };
    for (const Case& c : {Case{450, 800, "default window"}, Case{720, 1280, "reference size"},
                          Case{600, 1000, "odd height"}}) {
        SCOPED_TRACE(c.why);
        SetUp();
        resize(c.w, c.h);
        Camera* cam = addCamera({0, 2, -3});
        // With the camera moved and turned, the canvas lands right only if it follows both the
        // position and the rotation of the camera.
        cam->transform().setLocalEulerAngles({10, 20, 0});
        SceneObject* canvas = addCanvas(CanvasMode::Camera, 5);
        addImage(canvas, {150, -200}, {40, 40}, {0, 0, 1, 1});
        addImage(canvas, {-150, 200}, {40, 40}, {0, 0, 1, 1});
        // A red cube nearer than the canvas hides the second image; one farther away does not
        // hide the first.
        const Vec3 p2 = cam->screenToWorldPoint(Vec3(m_engine->input().canvasToPixel({-150, 200}), 3),
                                                {float(c.w), float(c.h)});
        // The third component is the depth at which the pixel is turned into a world point: 8 here
        // and 3 for p2, on either side of the canvas at 5. The screen size is passed from the row
        // because m_w and m_h still hold what the last readback left.
        const Vec3 p1 = cam->screenToWorldPoint(Vec3(m_engine->input().canvasToPixel({150, -200}), 8),
                                                {float(c.w), float(c.h)});
        addShape("sphere", p2, Vec3(0.2f), flatColour({1, 0, 0, 1}));
        // The far sphere is made larger so that both look about the same size on screen: 0.6 at
        // depth 8 is a ratio of 0.075, and 0.2 at depth 3 is 0.067.
        addShape("sphere", p1, Vec3(0.6f), flatColour({1, 0, 0, 1}));
        frame();
        Input& in = m_engine->input();
        EXPECT_PRED3(near, at(in.canvasToPixel({150, -200})), kBlue, 3)
            << "the canvas is in front of the far sphere";
        EXPECT_PRED3(near, at(in.canvasToPixel({-150, 200})), kRed, 3)
            << "the near sphere is in front of the canvas";
        // The point is off the canvas's centre, so its straight distance to the camera is more
        // than 5. The dot product with the forward direction leaves the depth along the view,
        // which is what the plane distance sets.
        const Vec3 onCanvas = canvas->transform().transformPoint({150, -200, 0});
        EXPECT_NEAR(glm::dot(onCanvas - cam->transform().position(), cam->transform().forward()), 5.0f,
                    1e-3f);
    }
}

// Stamps the frame number into the picture: red is 20 steps of 255 per frame, so a captured colour
// tells which frame it came from. Frame 3 gives 60, its neighbours 40 and 80. `image` has to be
// set before the first tick, which writes through it.
class FrameColour : public Behaviour {
public:
    Image* image = nullptr;
    void frameTick() override {
        image->color = {static_cast<float>(Time::frameCount() * 20) / 255.0f, 0, 0, 1};
    }
};

TEST_F(OffscreenTest, ScriptedShotCapturesTheFrameItIsDueIn) {
    const std::string folder = std::filesystem::temp_directory_path().string();
    const std::string file = folder + "/sketchmobile_render_shot.png";
    // A picture left by an earlier run would otherwise be read below as if this run had taken it.
    std::filesystem::remove(file);
    // Only capture frames are drawn, as in headless runs; the picture must still be that frame's.
    m_engine->setRenderer(nullptr);
    // m_renderer is set again because the loop below reads its stats from the renderer now in use.
    // shotsDir is the folder in which the script's bare file name is expected to appear.
    m_renderer = installRenderer(*m_engine, *m_window, {.onlyWhenCapturing = true, .shotsDir = folder});
    SceneObject* canvas = addCanvas(CanvasMode::Overlay);
    // Larger than the canvas in both directions, so the pixel read later is covered by this image.
    Image* img = addImage(canvas, {0, 0}, {2000, 2000}, {0, 0, 0, 1});
    canvas->addBehaviour<FrameColour>()->image = img;
    std::string error;
    ASSERT_TRUE(m_engine->input().parseScript("0.05 shot sketchmobile_render_shot.png\n", "test", error)) << error;
    std::vector<bool> drawn;
    // Runs the engine directly instead of frame(), as the picture is taken from the written file.
    // The drawn flag is noted after each frame because the next one replaces it.
    for (int i = 0; i < 6; ++i) {
        m_engine->runFrame();
        drawn.push_back(m_renderer->stats().drawn);
    }
    EXPECT_EQ(drawn, (std::vector<bool>{false, false, false, true, false, false}))
        << "0.05 s is frame 3 at 60 fps";
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    ASSERT_TRUE(readPng(file, w, h, px, error)) << error;
    EXPECT_EQ(w, 450);
    EXPECT_EQ(h, 800);
    // Row 400, column 225, four bytes per pixel with red first: the middle of a 450 x 800 picture.
    // A tolerance of 1 keeps frame 3's 60 well apart from the 40 and 80 of the frames around it.
    EXPECT_NEAR(px[(400 * 450 + 225) * 4], 60, 1) << "frame 3 paints red 3 x 20";
    std::filesystem::remove(file);
}

TEST_F(OffscreenTest, TextDrawsItsGlyphsInsideItsBoxOnTheAlignedSide) {
    struct Case {
        TextAlign align;
        // The box is 600 units wide and centred on 0, so the left and right rows ask for the ink's
        // middle in the outermost quarter on their side.
        float minX, maxX; // where the ink's middle may lie, in canvas units
        const char* why;
    };
    for (const Case& c :
         {Case{TextAlign::Left, -300, -150, "left"}, Case{TextAlign::Center, -40, 40, "centre"},
          Case{TextAlign::Right, 150, 300, "right"}}) {
        SCOPED_TRACE(c.why);
        SetUp();
        SceneObject* canvas = addCanvas(CanvasMode::Overlay);
        SceneObject* label = m_engine->createObject("Label", &canvas->transform());
        Text* t = label->addBehaviour<Text>();
        t->text = "HELLO";
        t->color = {0, 1, 0, 1};
        t->fontSize = 60;
        t->size = {600, 100};
        t->alignment = c.align;
        frame();
        Input& in = m_engine->input();
        int ink = 0, stray = 0;
        float sumX = 0;
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) {
                // Half a pixel is added to name the pixel's middle. at() cuts it back to the whole
                // pixel, while pixelToCanvas() needs the middle to avoid a shift of half a pixel.
                const Rgb p = at({x + 0.5f, y + 0.5f});
                if (p.g < 128) continue;
                const Vec2 cpos = in.pixelToCanvas({x + 0.5f, y + 0.5f});
                // Half the box is 300 by 50 units; the two extra units allow for the pixel grid at
                // its edge.
                if (std::abs(cpos.x) <= 302 && std::abs(cpos.y) <= 52) {
                    ++ink;
                    sumX += cpos.x;
                } else {
                    ++stray;
                }
            }
        EXPECT_GT(ink, 300);
        EXPECT_EQ(stray, 0);
        // The check on `ink` above doesn't stop the test, so zero ink can reach this line and must
        // not be divided by.
        const float mid = ink ? sumX / static_cast<float>(ink) : 0;
        EXPECT_GT(mid, c.minX);
        EXPECT_LT(mid, c.maxX);
    }
}

// Labels share one texture; one that changes every frame fills it up, and it starts over. Through
// that, the steady label keeps exactly its glyphs and the changing one draws in its own box.
TEST_F(OffscreenTest, LabelsKeepTheirGlyphsWhileTheSharedTextTextureStartsOver) {
    SceneObject* canvas = addCanvas(CanvasMode::Overlay);
    // Adds a label to the canvas and returns its Text so that the caller can change it later. The
    // boxes are 360 units high: at y = 400 one covers 220 to 580, at y = -200 the other covers
    // -380 to -20, so they don't overlap.
    auto label = [&](const char* text, Color colour, float y, float fontSize) {
        SceneObject* o = m_engine->createObject("Label", &canvas->transform());
        o->transform().setLocalPosition({0, y, 0});
        Text* t = o->addBehaviour<Text>();
        t->text = text;
        t->color = colour;
        t->fontSize = fontSize;
        t->size = {700, 360};
        return t;
    };
    label("STAY", {0, 1, 0, 1}, 400, 100);
    // At 450 pixels for 720 canvas units, a font size of 300 is 187.5 pixels, large enough for new
    // digits to use up the shared texture quickly.
    Text* changing = label("0", {1, 0, 0, 1}, -200, 300);
    Input& in = m_engine->input();
    // Makes a mask with one entry per pixel, true where green is above half. The changing label is
    // pure red and stays out of it, so two masks differ only if the steady label does.
    auto greenInk = [&] {
        std::vector<bool> ink(static_cast<size_t>(m_w * m_h));
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x)
                ink[static_cast<size_t>(y * m_w + x)] = at({x + 0.5f, y + 0.5f}).g > 128;
        return ink;
    };
    frame();
    const std::vector<bool> steady = greenInk();
    // Without this, a steady label that drew nothing would give an empty mask, and each later
    // comparison would succeed on two empty masks.
    ASSERT_GT(std::count(steady.begin(), steady.end(), true), 200);
    // A new 190-pixel label every frame: some fifty are more than the texture holds.
    for (int i = 1; i <= 80; ++i) {
        // Gives 101 to 180: a new text each frame, three digits long throughout, so the amount of
        // ink stays similar.
        changing->text = std::to_string(100 + i);
        frame();
        SCOPED_TRACE("frame " + std::to_string(i));
        ASSERT_TRUE(greenInk() == steady) << "the steady label changed";
        int inside = 0, outside = 0;
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) {
                const Rgb p = at({x + 0.5f, y + 0.5f});
                // Passes over the black background, the faint edges of the digits and the green
                // label, leaving only clearly red pixels to be placed.
                if (p.r < 128 || p.g > 100) continue;
                const Vec2 c = in.pixelToCanvas({x + 0.5f, y + 0.5f});
                (std::abs(c.x) <= 352 && std::abs(c.y + 200) <= 182 ? inside : outside)++;
            }
        ASSERT_GT(inside, 2000) << "the changing label";
        ASSERT_EQ(outside, 0);
    }
}

TEST_F(OffscreenTest, SkyAndFogUseTheCameraColours) {
    Camera* cam = addCamera();
    cam->drawSky = true;
    cam->skyTop = {0, 0, 1, 1};
    cam->skyHorizon = {1, 1, 0, 1};
    // addCamera() turns fog off with an end of 0 and the sky off as well; this test needs both
    // back.
    cam->fogStart = 10;
    cam->fogEnd = 20;
    // The cube is 20 across, so its front face is at z = 40, well past the fog's end at 20.
    addShape("cube", {0, 0, 50}, Vec3(20), flatColour({1, 0, 0, 1}));
    addShape("cube", {-1.5f, 0, 8}, Vec3(1), flatColour({1, 0, 0, 1}));
    frame();
    EXPECT_PRED3(near, centre(), (Rgb{255, 255, 0}), 3)
        << "beyond the fog's end only the horizon colour is left";
    // The small cube is centred at z = 8 and one unit deep. Its front face is at 7.5, short of the
    // fog's start at 10, and that face is the point looked up.
    const Vec3 nearCube = cam->worldToScreenPoint({-1.5f, 0, 7.5f});
    EXPECT_PRED3(near, at({nearCube.x, nearCube.y}), kRed, 3)
        << "before the fog starts colours are untouched";
    // With y counted up from the bottom, m_h - 1 is the topmost row of the picture.
    const Rgb top = at({m_w / 2.0f, m_h - 1.0f});
    EXPECT_GT(top.b, top.r) << "looking up, the sky turns to its top colour";
}

TEST_F(OffscreenTest, LitFacesTurnedToTheSunAreBrighterThanTheOthers) {
    // From above and from the -z side, the camera sees both the top face and the front face
    // compared below.
    Camera* cam = addCamera({0, 3, -3});
    cam->transform().lookAt({0, 0, 0});
    SceneObject* sun = m_engine->createObject("Sun");
    sun->transform().setLocalEulerAngles({90, 0, 0}); // shining straight down
    sun->addBehaviour<Light>();
    // A default material rather than flatColour(), whose unlit shading would leave no difference
    // between the faces.
    auto white = std::make_shared<Material>();
    addShape("cube", {0, 0, 0}, Vec3(1), white);
    frame();
    const Vec3 topFace = cam->worldToScreenPoint({0, 0.5f, 0});
    const Vec3 frontFace = cam->worldToScreenPoint({0, 0, -0.5f});
    const Rgb top = at({topFace.x, topFace.y}), front = at({frontFace.x, frontFace.y});
    EXPECT_GT(top.r, front.r + 40) << top << " vs " << front;
    EXPECT_GT(front.r, 40) << "ambient light keeps the shaded side visible";
}

TEST_F(OffscreenTest, ParticlesShowWhileAliveAndGoAfterStopping) {
    Camera* cam = addCamera({0, 0, -5});
    SceneObject* fx = m_engine->createObject("Sparks");
    ParticleSystem* ps = fx->addBehaviour<ParticleSystem>();
    ps->playOnAwake = false;
    // With no speed, no spread and no radius, the five burst particles stay stacked at the origin,
    // and equal start and end values keep their size and colour constant. The pixel to look at is
    // therefore known.
    ps->startSpeed = 0;
    ps->speedVariation = 0;
    ps->shapeRadius = 0;
    ps->startSize = ps->endSize = 1;
    ps->startColor = ps->endColor = {0, 1, 0, 1};
    ps->startLifetime = 0.5f;
    ps->rateOverTime = 0;
    ps->burstCount = 5;
    ps->play();
    frame();
    const Vec3 s = cam->worldToScreenPoint({0, 0, 0});
    EXPECT_PRED3(near, at({s.x, s.y}), kGreen, 40) << at({s.x, s.y});
    ps->stop();
    // Forty frames at 60 per second are about 0.67 s, longer than the 0.5 s lifetime. Only the
    // last one is read back. The camera hasn't moved, so `s` still marks the same place.
    for (int i = 0; i < 40; ++i)
        m_engine->runFrame();
    readBack();
    EXPECT_PRED3(near, at({s.x, s.y}), kBlack, 3) << "the burst lived half a second";
}

TEST_F(OffscreenTest, SlicedSpriteKeepsItsCornersAtAnySize) {
    // The rounded panel's corners are 40 of 128 pixels: a wide, short panel stays clear at its
    // very corner and solid just inside the border, at one canvas unit per border pixel.
    SceneObject* canvas = addCanvas(CanvasMode::Overlay);
    // At 720 pixels wide, one canvas unit is one pixel, so the border's 40 pixels can be counted
    // in canvas units below.
    resize(720, 1280);
    addImage(canvas, {0, 0}, {600, 200}, {0, 1, 0, 1}, "rounded");
    frame();
    Input& in = m_engine->input();
    // The panel reaches from -300 to 300 and from -100 to 100. With a corner arc of radius 40
    // centred at (-260, 60), this point is about 54 from that centre and so outside; (-270, 70) is
    // about 14 away and inside.
    EXPECT_PRED3(near, at(in.canvasToPixel({-298, 98})), kBlack, 3) << "the corner is rounded off";
    EXPECT_PRED3(near, at(in.canvasToPixel({-270, 70})), kGreen, 3) << "inside the corner arc";
    EXPECT_PRED3(near, at(in.canvasToPixel({0, 98})), kGreen, 3) << "the straight edge runs to the rim";
}

TEST_F(OffscreenTest, MeshesInAnOverlayCanvasHideWhatIsBehindThem) {
    // A coin model on a panel: nearer (negative z, toward the viewer) covers farther, whatever
    // the order in the hierarchy.
    SceneObject* canvas = addCanvas(CanvasMode::Overlay);
    // The nearer cube is made first. Painting in hierarchy order would put the blue one over it,
    // so red at the centre shows that depth decides.
    addShape("cube", {0, 0, -200}, Vec3(100), flatColour({1, 0, 0, 1}), &canvas->transform());
    addShape("cube", {0, 0, 0}, Vec3(200), flatColour({0, 0, 1, 1}), &canvas->transform());
    frame();
    EXPECT_PRED3(near, centre(), kRed, 3) << centre();
    // 80 units from the middle is past the red cube's half width of 50 but within the blue one's
    // 100.
    const Vec2 side = m_engine->input().canvasToPixel({80, 0});
    EXPECT_PRED3(near, at(side), kBlue, 3) << at(side);
}

TEST_F(OffscreenTest, SortingOrderBeatsDistanceAmongSprites) {
    // Two overlapping world sprites: by distance the nearer one covers the other; a higher
    // sorting order puts the farther one on top.
    struct Case {
        int nearOrder, farOrder;
        Rgb expected;
        const char* why;
    };
    for (const Case& c :
         {Case{0, 0, kRed, "same order: nearer on top"}, Case{0, 1, kBlue, "farther but later order"}}) {
        SCOPED_TRACE(c.why);
        SetUp();
        addCamera();
        auto sprite = [&](float z, Color col, int order) {
            SpriteRenderer* s = m_engine->createObject("Sprite")->addBehaviour<SpriteRenderer>();
            s->transform().setLocalPosition({0, 0, z});
            s->size = {2, 2};
            s->color = col;
            s->sortingOrder = order;
        };
        // The near red sprite is made first in both rows, so painting in the order of creation
        // would fail the row with equal sorting orders.
        sprite(4, {1, 0, 0, 1}, c.nearOrder);
        sprite(6, {0, 0, 1, 1}, c.farOrder);
        frame();
        EXPECT_PRED3(near, centre(), c.expected, 3) << centre();
    }
}

TEST_F(OffscreenTest, WorldTextFacesTheCameraAtItsPlace) {
    Camera* cam = addCamera();
    SceneObject* sign = m_engine->createObject("Sign");
    sign->transform().setLocalPosition({0.5f, 0.5f, 6});
    Text* t = sign->addBehaviour<Text>();
    t->text = "+1.2";
    // There is no canvas above this text, so its font size and box are in world units, not canvas
    // units.
    t->fontSize = 0.6f;
    t->size = {2, 1};
    t->color = {0, 1, 0, 1};
    frame();
    // The projected place of the sign is the middle of a circle of 120 pixels; bright green
    // outside it is counted as text in the wrong place.
    const Vec3 c = cam->worldToScreenPoint({0.5f, 0.5f, 6});
    int ink = 0, inkFar = 0;
    for (int y = 0; y < m_h; ++y)
        for (int x = 0; x < m_w; ++x)
            if (at({x + 0.5f, y + 0.5f}).g > 128) {
                (glm::length(Vec2(x, y) - Vec2(c)) < 120 ? ink : inkFar)++;
            }
    EXPECT_GT(ink, 100);
    EXPECT_EQ(inkFar, 0);
}

// Copies of a mesh whose faces share their corners (spheres, cylinders) are merged into one call
// with a corner of each face's own, lit once per face and, where no fog reaches, with no fog worked
// out: the picture must be the one each copy gives drawn on its own (a mesh of its own each, lit
// from the screen, fogged at every pixel). Rows put the fog where it reaches all, some or none.
TEST_F(OffscreenTest, MergedSharedCornerMeshesLookAsEachDrawnOnItsOwn) {
    struct Case {
        const char* mesh;
        float fogStart, fogEnd;        // the camera's
        float heightFogStart, heightFogEnd; // the material's (equal: none)
        bool textured, unlit;
        const char* why;
    };
    const Case cases[] = {
        {"sphere", 40, 80, 0, 0, false, false, "spheres short of the fog"},
        {"sphere", 4.3f, 5.5f, 0, 0, false, false, "the fog begins among the spheres"},
        {"cylinder", 40, 80, 0, 0, true, false, "textured cylinders short of the fog"},
        {"sphere_joint", 40, 80, -0.1f, 0.1f, false, false, "half-spheres rising out of the height fog"},
        {"sphere", 40, 80, 0, 0, false, true, "unlit spheres glowing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SetUp();
        // The camera is about 4.24 from the origin it looks at, so the row whose fog starts at 4.3
        // has its boundary running through the group.
        Camera* cam = addCamera({0, 3, -3});
        cam->transform().lookAt({0, 0, 0});
        cam->fogStart = c.fogStart;
        cam->fogEnd = c.fogEnd;
        cam->backgroundColor = {0.2f, 0.3f, 0.6f, 1};
        SceneObject* sun = m_engine->createObject("Sun");
        sun->transform().setLocalEulerAngles({50, -30, 0});
        sun->addBehaviour<Light>();
        auto material = std::make_shared<Material>();
        material->color = {0.9f, 0.6f, 0.3f, 1};
        if (c.unlit) {
            material->shading = Shading::Unlit;
            material->setColor("_EmissionColor", {0.2f, 0.1f, 0, 1});
        }
        if (c.heightFogEnd > c.heightFogStart) {
            material->setFloat("_HeightFogStart", c.heightFogStart);
            material->setFloat("_HeightFogEnd", c.heightFogEnd);
        }
        if (c.textured) {
            // Every third texel is repainted, at (0,0), (3,0), (2,1), (1,2), (0,3) and (3,3). The
            // uneven pattern makes wrong texture coordinates visible in the comparison.
            auto texture = std::make_shared<Texture>(4, 4, 0xffffffffu);
            for (int i = 0; i < 16; i += 3)
                texture->setPixel(i % 4, i / 4, 64, 128, 192, 255);
            material->mainTexture = texture;
        }
        const std::shared_ptr<Mesh> shared = primitive(c.mesh);
        std::vector<MeshFilter*> filters;
        for (int i = 0; i < 6; ++i) {
            // x runs from -2.1 to 1.4 and z alternates between 0 and 0.6, so the copies differ in
            // depth as well as place; the turns below differ too.
            SceneObject* o = addShape(c.mesh, {0.7f * static_cast<float>(i - 3), 0, 0.6f * static_cast<float>(i % 2)},
                                      Vec3(0.6f), material);
            o->transform().setLocalEulerAngles({20.0f * static_cast<float>(i), 35, 0});
            o->getBehaviour<MeshFilter>()->mesh = shared;
            filters.push_back(o->getBehaviour<MeshFilter>());
        }
        frame();
        // A copy is needed because the second frame() overwrites m_pixels.
        const std::vector<uint8_t> merged = m_pixels;
        // Gives each filter a mesh object of its own with the same vertices, normals, texture
        // coordinates and triangles. Nothing is shared any more, so the copies are drawn one by
        // one, yet the picture should not change.
        for (MeshFilter* f : filters) {
            auto own = std::make_shared<Mesh>();
            own->setVertices(shared->vertices());
            own->setNormals(shared->normals());
            own->setUv(shared->uv());
            ASSERT_TRUE(own->setTriangles(shared->triangles()));
            f->mesh = own;
        }
        frame();
        int worst = 0, shaded = 0;
        for (size_t i = 0; i < merged.size(); ++i) {
            worst = std::max(worst, std::abs(static_cast<int>(merged[i]) - static_cast<int>(m_pixels[i])));
            // Counts pixels, not bytes, by looking at red alone. The background's red is 0.2 x 255
            // = 51, and a distance of more than 8 counts as mesh. Without enough of these, two
            // frames of plain background would compare as equal.
            shaded += i % 4 == 0 && std::abs(static_cast<int>(merged[i]) - 51) > 8; // red off the background's
        }
        EXPECT_GT(shaded, 1000) << "the meshes are on screen";
        EXPECT_LE(worst, 2);
    }
}

// Screen sprites drawn no smaller than painted sample only the full-size texture; one drawn smaller
// must still be filtered through its mipmaps, drawn before or after the others in the same texture.
TEST_F(OffscreenTest, SpritesDrawnSmallerThanPaintedKeepTheirMipmaps) {
    // One-texel black and white stripes: averaged, a quarter size is an even grey; read from the
    // full-size texture alone it would be stripes.
    auto texture = std::make_shared<Texture>(64, 64, 0xffffffffu);
    // Even columns become black and odd ones stay white, so the average is about 127, in the
    // middle of the 90 to 170 allowed for the small sprite.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; x += 2)
            texture->setPixel(x, y, 0, 0, 0, 255);
    const auto sprite = Sprite::fromTexture(texture);
    for (const bool smallFirst : {false, true}) {
        SCOPED_TRACE(smallFirst ? "the small one first" : "the large one first");
        SetUp();
        addCamera();
        SceneObject* canvas = addCanvas(CanvasMode::Overlay);
        // At 0.625 pixels per unit, the size 32 is 20 pixels for 64 texels, over three texels per
        // pixel. The size 256 is 160 pixels, 2.5 per texel, so its stripes stay visible.
        auto add = [&](Vec2 at, float size) { addImage(canvas, at, {size, size}, {1, 1, 1, 1})->sprite = sprite; };
        if (smallFirst) add({150, 0}, 32);
        add({-150, 0}, 256);
        if (!smallFirst) add({150, 0}, 32);
        frame();
        // The canvas's units are the 720-wide reference's.
        const float k = static_cast<float>(m_w) / 720.0f;
        // Finds the darkest and lightest green in a square around `middle`. One channel is enough
        // for a grey picture. A reach of 6 gives 13 x 13 pixels, which fits inside the small
        // sprite's 20 and spans about five stripes of the large one.
        auto spread = [&](Vec2 middle, int reach) {
            int lowest = 255, highest = 0;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const Rgb p = at(middle + Vec2(dx, dy));
                    lowest = std::min(lowest, p.g);
                    highest = std::max(highest, p.g);
                }
            return std::pair{lowest, highest};
        };
        const auto [lowest, highest] = spread({m_w / 2.0f + 150 * k, m_h / 2.0f}, 6);
        EXPECT_GT(lowest, 90) << "no black stripe in the small sprite";
        EXPECT_LT(highest, 170) << "no white stripe in the small sprite";
        const auto [dark, light] = spread({m_w / 2.0f - 150 * k, m_h / 2.0f}, 6);
        EXPECT_GT(light - dark, 150) << "the large sprite shows its stripes";
    }
}

// Flat faces are lit from their vertices' normals when those are the faces' own, else from the
// screen: both must give the same picture. Each row draws a mesh as it is, then a copy whose
// normals point elsewhere (so its faces are lit from the screen), and compares the frames.
TEST_F(OffscreenTest, FacesLitFromTheirVerticesLookAsFacesLitFromTheScreen) {
    struct Case {
        const char* mesh;
        Vec3 position, scale, euler;
        bool textured, batched;
        const char* why;
    };
    const Case cases[] = {
        {"cube", {0, 0, 0}, Vec3(1), {0, 30, 0}, false, false, "a cube turned to show three faces"},
        {"cube", {0, 0, 0}, {2.5f, 0.4f, 1}, {10, 40, 20}, false, false, "a stretched, tilted cube"},
        {"plane", {0, -0.5f, 0}, {0.4f, 1, 0.4f}, {0, 0, 0}, true, false, "a textured plane from above"},
        {"plane", {0, 0, 0}, {0.4f, 1, 0.4f}, {180, 20, 0}, false, false,
         "a plane upside down, seen from its back"},
        {"cube", {0, 0, 0}, {0.3f, 0.3f, 0.3f}, {0, 25, 0}, true, true, "textured cubes merged into one call"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SetUp();
        Camera* cam = addCamera({0, 3, -3});
        cam->transform().lookAt({0, 0, 0});
        SceneObject* sun = m_engine->createObject("Sun");
        sun->transform().setLocalEulerAngles({50, -30, 0});
        sun->addBehaviour<Light>();
        auto material = std::make_shared<Material>();
        material->color = {0.9f, 0.6f, 0.3f, 1};
        // Draws both sides, which the upside-down plane needs: its back is what the camera sees.
        material->setFloat("_Cull", 0);
        if (c.textured) {
            auto texture = std::make_shared<Texture>(4, 4, 0xffffffffu);
            for (int i = 0; i < 16; i += 3)
                texture->setPixel(i % 4, i / 4, 64, 128, 192, 255);
            material->mainTexture = texture;
        }
        const std::shared_ptr<Mesh> own = primitive(c.mesh);
        auto elsewhere = std::make_shared<Mesh>();
        elsewhere->setVertices(own->vertices());
        elsewhere->setUv(own->uv());
        ASSERT_TRUE(elsewhere->setTriangles(own->triangles()));
        // This direction has length 1 and lies along no axis, so it matches none of the cube's or
        // plane's own face directions. Vertices, texture coordinates and triangles are the same as
        // before, which leaves the source of the lighting as the one difference.
        elsewhere->setNormals(std::vector<Vec3>(own->vertices().size(), glm::normalize(Vec3(0.6f, 0.64f, 0.48f))));
        std::vector<MeshFilter*> filters;
        const int copies = c.batched ? 6 : 1;
        for (int i = 0; i < copies; ++i) {
            // A single copy gets no shift, since 0 - 1 / 2 is 0 in whole numbers; six copies
            // spread from -2.1 to 1.4 along x.
            SceneObject* o = addShape(c.mesh, c.position + Vec3(0.7f * static_cast<float>(i - copies / 2), 0, 0),
                                      c.scale, material);
            o->transform().setLocalEulerAngles(c.euler);
            filters.push_back(o->getBehaviour<MeshFilter>());
        }
        frame();
        const std::vector<uint8_t> lit = m_pixels;
        // All filters get the same new mesh object, so the batched row still has one mesh shared
        // by its copies in the second frame.
        for (MeshFilter* f : filters)
            f->mesh = elsewhere;
        frame();
        int worst = 0, shaded = 0;
        for (size_t i = 0; i < lit.size(); ++i) {
            worst = std::max(worst, std::abs(static_cast<int>(lit[i]) - static_cast<int>(m_pixels[i])));
            // The background is black, so a colour byte above 0 belongs to the mesh. Alpha is left
            // out; a pixel can count up to three times.
            shaded += lit[i] > 0 && i % 4 != 3;
        }
        EXPECT_GT(shaded, 1000) << "the mesh is on screen";
        EXPECT_LE(worst, 2);
    }
}

// Works without the fixture because it needs a window it can destroy, and the shared one serves
// the whole test program. sharedWindow() is asked only to learn whether a GL context can be had.
TEST(RendererLifetime, AWindowClosedBeforeTheEngineLeavesTheRendererHarmless) {
    std::string why;
    if (!sharedWindow(&why)) GTEST_SKIP() << "no GL context for offscreen rendering: " << why;
    registerRenderTypes();
    auto window = std::make_unique<Window>();
    WindowConfig cfg;
    cfg.headless = true;
    cfg.width = 64;
    cfg.height = 64;
    ASSERT_TRUE(window->open(cfg, why)) << why;
    Engine engine;
    Renderer* r = installRenderer(engine, *window);
    ASSERT_NE(r, nullptr);
    // Adds the camera to Engine::get(), so the local engine must be the current one; the fixture's
    // TearDown has let go of its own by then.
    addCamera();
    engine.runFrame();
    EXPECT_TRUE(r->stats().drawn);
    window.reset(); // an early return in a caller that declared the window after the engine
    r->requestScreenshot("/nonexistent/never.png");
    // The renderer is still installed and has a screenshot pending, but its window is gone. The
    // frame has to run to its end all the same.
    engine.runFrame();
    EXPECT_FALSE(std::filesystem::exists("/nonexistent/never.png"));
}

} // namespace
} // namespace sm::test
