// Render assets by name: content files, built-in art, bad files and unsafe names; component fields
// authored in content.
#include "platform/assets.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/animator.h"
#include "platform/render/builtin_art.h"
#include "platform/render/canvas.h"
#include "platform/render/image.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/png_io.h"
#include "platform/render/render_types.h"
#include "platform/render/sprite.h"
#include "platform/render/text.h"
#include "platform/render/texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace sm {
namespace {

namespace fs = std::filesystem;

// Writes small content folders to disk and checks what comes back when assets are asked for by
// name, then tests materials, textures and built-in sprites directly. The fixture gives each
// content test its own folder, already holding a minimal build file, one scene and the layers. A
// test writes its own files first and calls open() after that, then loads through Assets or
// Content. Both of those are reached through static calls, so the fixture clears Assets before a
// test and resets both after it.
struct RenderAssets : ::testing::Test {
    // As a member, the engine is built before the constructor body and destroyed after the
    // destructor body, so it is alive through the registering and clearing in both.
    Engine engine;
    fs::path dir;
    RenderAssets() {
        registerRenderTypes();
        Assets::clear();
        // The process id and the test name keep tests that run at the same time in separate
        // folders, such as render_assets_4242_MaterialFilesLoadEveryKey.
        dir = fs::path(::testing::TempDir()) /
              ("render_assets_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a folder left by a run that died is removed before its
        // files can be mistaken for this test's.
        fs::remove_all(dir);
        // write() opens a file but makes no folders, so these must exist first; create_directories
        // also makes `dir` itself.
        for (const char* d :
             {"scenes", "templates", "materials", "sprites", "meshes", "textures", "animations"})
            fs::create_directories(dir / d);
        write("build.json", R"({"scenes": ["a"]})");
        write("scenes/a.json", R"({"name": "A", "objects": []})");
        write("layers.json", R"({"layers": ["Default", "TransparentFX", "Ignore Raycast"]})");
    }
    ~RenderAssets() override {
        Content::reset();
        Assets::clear();
        fs::remove_all(dir);
    }
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // when write() returns.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper, not
    // the test that called it.
    void open() {
        std::string error;
        ASSERT_TRUE(Content::open(dir.string(), error)) << error;
    }
};

TEST_F(RenderAssets, MaterialFilesLoadEveryKey) {
    write("materials/road.json",
          R"({"shader": "lit", "blend": "transparent", "color": "#ff8000", "texture": "checker",
        "tiling": [4, 2], "offset": [0.5, 0], "floats": {"_HeightFogStart": 50}, "colors": {"_EmissionColor": [1, 1, 1]}})");
    open();
    std::string error;
    auto m = Assets::get<Material>("road", error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->blend, BlendMode::Transparent);
    // The green part of #ff8000 is 0x80, or 128. One step of a byte is about 0.0039, so the
    // tolerance of 0.001 still catches an error of one.
    EXPECT_NEAR(m->color.g, 128 / 255.0f, 1e-3f);
    // No texture file is written here, so "checker" has to resolve without one.
    ASSERT_TRUE(m->mainTexture);
    EXPECT_EQ(m->mainTextureScale, Vec2(4, 2));
    EXPECT_EQ(m->mainTextureOffset, Vec2(0.5f, 0));
    EXPECT_EQ(m->getFloat("_HeightFogStart"), 50);
    // The file gives three numbers, so the fourth, alpha, has to come out as 1.
    EXPECT_EQ(m->getColor("_EmissionColor"), (Color{1, 1, 1, 1}));
    EXPECT_EQ(Assets::get<Material>("road", error), m) << "loaded once, shared after";
}

TEST_F(RenderAssets, BadAssetFilesNameTheFileAndTheKey) {
    struct Case {
        const char* file;
        const char* text;
        const char* name;
        const char* expect;
        const char* why;
    };
    // The mesh in e.json has nine numbers, hence three vertices with indices 0 to 2, and 3 is the
    // first index past them. The two numbers in f.json do not make up even one vertex.
    const Case cases[] = {
        {"materials/a.json", R"({"blend": "glass"})", "a", "a.json: \"blend\"", "unknown blend"},
        {"materials/b.json", R"({"colour": [1, 0, 0]})", "b", "\"colour\": unknown key", "misspelt key"},
        {"materials/c.json", R"({"texture": "nope"})", "c", "no texture named 'nope'", "missing texture"},
        {"materials/d.json", "{", "d", "d.json: not a JSON object", "broken JSON"},
        {"meshes/e.json", R"({"vertices": [0, 0, 0, 1, 0, 0, 0, 1, 0], "triangles": [0, 1, 3]})", "e",
         "inside the vertices", "index past the vertices"},
        {"meshes/f.json", R"({"vertices": [0, 0], "triangles": []})", "f", "\"vertices\"",
         "vertices not in threes"},
    };
    // All the bad files are in place before open(), which must still succeed: a broken asset fails
    // when it is asked for, not when the content is opened.
    for (const Case& c : cases)
        write(c.file, c.text);
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string error;
        bool loaded = false;
        // The asset type is a template argument, fixed at compile time, so the folder at the start
        // of the path picks which call to make.
        if (std::string(c.file).rfind("materials/", 0) == 0)
            loaded = Assets::get<Material>(c.name, error) != nullptr;
        else
            loaded = Assets::get<Mesh>(c.name, error) != nullptr;
        EXPECT_FALSE(loaded);
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
}

TEST_F(RenderAssets, NamesCannotReachOutsideTheirFolder) {
    // This is a valid material one level above materials/, so "../secret" would load if the name
    // were simply joined to the folder. A refusal therefore cannot be put down to a missing or
    // broken file.
    write("secret.json", R"({"color": "#ff0000"})");
    open();
    for (const char* name : {"../secret", "/etc/passwd", "a/../../secret", "./x"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(Assets::get<Material>(name, error));
        // The text sets a refused name apart from one that was not found. "./x" is refused too
        // although it stays in the folder, so the form of the name decides.
        EXPECT_NE(error.find("bad asset name"), std::string::npos) << error;
        // Cleared so that the sprite check cannot pass on the message left by the material.
        error.clear();
        EXPECT_FALSE(Assets::get<Sprite>(name, error));
        EXPECT_NE(error.find("bad asset name"), std::string::npos) << error;
    }
}

TEST_F(RenderAssets, SpriteFilesBeatBuiltInArtAndCarryTheirBorders) {
    // 8 by 4 pixels of four bytes each make 128 bytes.
    std::vector<uint8_t> px(8 * 4 * 4, 200);
    std::string error;
    ASSERT_TRUE(writePng((dir / "sprites/coin.png").string(), 8, 4, px, error)) << error;
    write("sprites/coin.json", R"({"border": [1, 2, 3, 0], "pixelsPerUnit": 8})");
    open();
    auto own = Assets::get<Sprite>("coin", error);
    ASSERT_TRUE(own) << error;
    // "coin" is also the name of a built-in sprite, so the size shows that the file was taken.
    EXPECT_EQ(own->pixelSize, Vec2(8, 4));
    EXPECT_EQ(own->border, Vec4(1, 2, 3, 0));
    // At 8 pixels per unit, 8 by 4 pixels come to 1 by 0.5 units.
    EXPECT_EQ(own->naturalSize(), Vec2(1, 0.5f));
    auto builtIn = Assets::get<Sprite>("rounded", error);
    ASSERT_TRUE(builtIn) << error;
    EXPECT_TRUE(builtIn->isSliced());
    for (const std::string& name : builtinSpriteNames()) {
        SCOPED_TRACE(name);
        auto s = Assets::get<Sprite>(name, error);
        ASSERT_TRUE(s) << error;
        ASSERT_TRUE(s->texture);
        const auto& p = s->texture->pixels();
        bool anyInk = false;
        // Alpha is the fourth byte of each pixel. This looks at the whole texture; the BuiltinArt
        // test narrows the search to the sprite's own cell.
        for (size_t i = 3; i < p.size(); i += 4)
            anyInk = anyInk || p[i] > 0;
        EXPECT_TRUE(anyInk) << "a built-in sprite that draws nothing";
    }
}

TEST_F(RenderAssets, ComponentsReadTheirAuthoredFields) {
    write("templates/panel.json",
          R"({"name": "Panel", "behaviours": [{"type": "Canvas", "renderMode": "camera", "planeDistance": 5}],
        "children": [{"name": "Button", "position": [0, -440, 0], "behaviours": [
            {"type": "Image", "sprite": "button", "color": "#33cc55", "size": [300, 120]},
            {"type": "Text", "text": "START", "alignment": "left", "fontSize": 48},
            {"type": "MeshFilter", "mesh": "cube"}, {"type": "MeshRenderer", "materials": ["default"]}]}]})");
    open();
    std::string error;
    SceneObject* t = Content::getTemplate("panel", error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->getBehaviour<Canvas>()->renderMode, CanvasMode::Camera);
    EXPECT_EQ(t->getBehaviour<Canvas>()->planeDistance, 5);
    SceneObject* b = t->findChild("Button");
    ASSERT_TRUE(b);
    // The template holds only names; "button" and "cube" have no files in this folder, yet each
    // must arrive as a loaded object.
    EXPECT_TRUE(b->getBehaviour<Image>()->sprite);
    EXPECT_EQ(b->getBehaviour<Image>()->size, Vec2(300, 120));
    EXPECT_EQ(b->getBehaviour<Text>()->alignment, TextAlign::Left);
    EXPECT_EQ(b->getBehaviour<MeshFilter>()->mesh->name, "cube");
    ASSERT_EQ(b->getBehaviour<MeshRenderer>()->materials.size(), 1u);
}

TEST_F(RenderAssets, BadEnumNamesWarnAndKeepTheDefault) {
    write("templates/p.json", R"({"name": "P", "behaviours": [{"type": "Canvas", "renderMode": "world"}]})");
    // The count is not tied to this test, so only its growth is compared. It is read before open()
    // so that a warning raised there or in getTemplate() counts.
    const int before = log::warningCount();
    open();
    std::string error;
    SceneObject* t = Content::getTemplate("p", error);
    // A bad value costs only its own field: the template still loads.
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->getBehaviour<Canvas>()->renderMode, CanvasMode::Overlay);
    EXPECT_GE(log::warningCount() - before, 1);
}

TEST(MaterialCopy, OwnMaterialIsMadeOnceAndAgainAfterReassignment) {
    Engine engine;
    registerRenderTypes();
    auto shared = std::make_shared<Material>();
    shared->color = {1, 0, 0, 1};
    MeshRenderer* r = engine.createObject("Piece")->addBehaviour<MeshRenderer>();
    r->setMaterial(shared);
    Material& own = r->ownMaterial();
    own.color = {0, 1, 0, 1};
    EXPECT_EQ(shared->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(&r->ownMaterial(), &own) << "the copy is made once";
    // This drops the private copy, so `own` must not be used from here on.
    r->setMaterial(shared); // a game assigning a shared colour again
    EXPECT_FALSE(r->hasOwnMaterial());
    // Compared with `shared` and not with the first copy, whose address would prove nothing once
    // that copy is gone.
    EXPECT_NE(&r->ownMaterial(), shared.get()) << "editing after reassignment copies again";
    EXPECT_EQ(shared->color, (Color{1, 0, 0, 1}));
}

TEST(MaterialProperties, ColorNameReachesTheMainColour) {
    Material m;
    m.setColor("_Color", {0, 0, 1, 1});
    EXPECT_EQ(m.color, (Color{0, 0, 1, 1}));
    EXPECT_TRUE(m.hasProperty("_Color"));
    // A property that was never set is reported as absent, and getFloat() then gives back the
    // caller's fallback.
    EXPECT_FALSE(m.hasProperty("_Glossiness"));
    EXPECT_EQ(m.getFloat("_Glossiness", 0.5f), 0.5f);
}

// Painting deferred to the first read: the renderer compares versions before it reads the pixels, so
// the version must already count the painting.
TEST(TextureDeferredPaint, PaintsOnceOnTheFirstReadAndMovesTheVersionOn) {
    // Two pixels of four bytes, so index 4 below is the first byte of the second pixel.
    Texture t(2, 1, 0x000000ffu);
    const uint32_t before = t.version();
    int painted = 0;
    t.deferPaint([&](std::vector<uint8_t>& px) {
        ++painted;
        px[0] = 255;
    });
    t.deferPaint([&](std::vector<uint8_t>& px) { px[4] = px[0]; }); // sees the first painter's work
    EXPECT_EQ(painted, 0);
    // Asking for the version is what runs the waiting painters: the count is 0 before this line
    // and 1 after it, with no pixels read in between.
    EXPECT_NE(t.version(), before);
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(t.pixels()[0], 255);
    EXPECT_EQ(t.pixels()[4], 255);
    EXPECT_EQ(painted, 1) << "painted once";
    // This painter is still waiting when setPixels() comes, and the count staying at 1 shows that
    // it was dropped, not run late.
    t.deferPaint([&](std::vector<uint8_t>&) { ++painted; });
    ASSERT_TRUE(t.setPixels(1, 1, {1, 2, 3, 4}));
    EXPECT_EQ(t.pixels()[0], 1) << "new pixels replace a painting still waiting";
    EXPECT_EQ(painted, 1);
}

// Every built-in sprite's own cell of the atlas holds its picture once the atlas is read, also for
// sprites asked for after the atlas was first read.
TEST(BuiltinArt, EachSpritePaintsItsOwnAtlasCell) {
    for (const std::string& name : builtinSpriteNames()) {
        SCOPED_TRACE(name);
        const auto s = makeBuiltinSprite(name);
        ASSERT_TRUE(s && s->texture);
        const Texture& t = *s->texture;
        // Read inside the loop on purpose, so later sprites are requested after earlier ones have
        // already been painted and read.
        const std::vector<uint8_t>& px = t.pixels();
        // The rect holds fractions of the texture as left, bottom, right, top. Rounding matters
        // because a product just under a whole number would otherwise lose a pixel.
        const int x0 = static_cast<int>(std::lround(s->rect.x * static_cast<float>(t.width())));
        const int x1 = static_cast<int>(std::lround(s->rect.z * static_cast<float>(t.width())));
        // The rect counts upwards but pixel rows run from the top, so the top edge gives the first
        // row: a top of 1 is row 0, and a bottom of 0.75 in a 256-pixel texture is row 64.
        const int y0 = static_cast<int>(std::lround((1 - s->rect.w) * static_cast<float>(t.height())));
        const int y1 = static_cast<int>(std::lround((1 - s->rect.y) * static_cast<float>(t.height())));
        int inked = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) inked += px[(static_cast<size_t>(y) * static_cast<size_t>(t.width()) + static_cast<size_t>(x)) * 4 + 3] > 0;
        EXPECT_GT(inked, 0) << "nothing painted in the sprite's cell";
        EXPECT_EQ(s->pixelSize, Vec2(x1 - x0, y1 - y0));
    }
    // Reading the version first lets waiting painters finish, so a later change could only come
    // from asking for the sprite again.
    const uint32_t settled = makeBuiltinSprite("coin")->texture->version();
    EXPECT_EQ(makeBuiltinSprite("coin")->texture->version(), settled) << "a sprite asked for again paints nothing";
}

} // namespace
} // namespace sm
