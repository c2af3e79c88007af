// Scenes for the rendering tests: a shared offscreen window (skipped cleanly when no GL context can
// be had), a fresh engine per test, and small builders for shapes and UI elements.
#pragma once

#include "platform/assets.h"
#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/image.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/png_io.h"
#include "platform/render/render_types.h"
#include "platform/render/renderer.h"
#include "platform/render/text.h"
#include "platform/render/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace sm::test {

struct Rgb {
    int r, g, b;
};

// The offscreen window for the whole test program, opened on first use.
inline Window* sharedWindow(std::string* whyNot = nullptr) {
    static std::unique_ptr<Window> window;
    static std::string error;
    static bool tried = false;
    if (!tried) {
        tried = true;
        window = std::make_unique<Window>();
        WindowConfig cfg;
        cfg.headless = true;
        cfg.width = 450;
        cfg.height = 800;
        if (!window->open(cfg, error)) window.reset();
    }
    if (whyNot) *whyNot = error;
    return window.get();
}

inline std::shared_ptr<Material> flatColour(Color c, BlendMode blend = BlendMode::Opaque) {
    auto m = std::make_shared<Material>();
    m->shading = Shading::Unlit;
    m->blend = blend;
    m->color = c;
    return m;
}

inline std::shared_ptr<Mesh> primitive(const std::string& name) {
    std::string error;
    return Assets::get<Mesh>(name, error);
}

inline SceneObject* addShape(const std::string& mesh, Vec3 position, Vec3 scale,
                             std::shared_ptr<Material> material, Transform* parent = nullptr) {
    SceneObject* o = Engine::get().createObject(mesh, parent);
    o->transform().setLocalPosition(position);
    o->transform().setLocalScale(scale);
    o->addBehaviour<MeshFilter>()->mesh = primitive(mesh);
    o->addBehaviour<MeshRenderer>()->setMaterial(std::move(material));
    return o;
}

// A camera at `position` looking along +z (or at `target`), no sky, no fog, black background.
inline Camera* addCamera(Vec3 position = {0, 0, 0}, Color background = {0, 0, 0, 1}) {
    SceneObject* o = Engine::get().createObject("Main Camera");
    o->setTag("MainCamera");
    o->transform().setLocalPosition(position);
    Camera* c = o->addBehaviour<Camera>();
    c->drawSky = false;
    c->backgroundColor = background;
    c->fogEnd = 0;
    return c;
}

inline SceneObject* addCanvas(CanvasMode mode, float planeDistance = 5) {
    SceneObject* o = Engine::get().createObject("Canvas");
    Canvas* c = o->addBehaviour<Canvas>();
    c->renderMode = mode;
    c->planeDistance = planeDistance;
    c->updateLayout();
    return o;
}

inline Image* addImage(SceneObject* canvas, Vec2 at, Vec2 size, Color colour,
                       const std::string& sprite = "") {
    SceneObject* o = Engine::get().createObject("Image", &canvas->transform());
    o->transform().setLocalPosition({at.x, at.y, 0});
    Image* i = o->addBehaviour<Image>();
    i->size = size;
    i->color = colour;
    if (!sprite.empty()) {
        std::string error;
        i->sprite = Assets::get<Sprite>(sprite, error);
    }
    return i;
}

class OffscreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        m_window = sharedWindow(&why);
        if (!m_window) GTEST_SKIP() << "no GL context for offscreen rendering: " << why;
        registerRenderTypes();
        m_engine.reset(); // one engine at a time: tables of cases set up afresh per row
        m_engine = std::make_unique<Engine>();
        m_window->resize(450, 800);
        m_renderer = installRenderer(*m_engine, *m_window);
        ASSERT_NE(m_renderer, nullptr);
    }
    void TearDown() override { m_engine.reset(); }

    // Resizes the offscreen surface and tells the input, as the window does on a resize.
    void resize(int w, int h) {
        m_window->resize(w, h);
        m_engine->input().setScreenSize(w, h);
    }
    // Runs one engine frame and reads it back.
    void frame() {
        m_engine->runFrame();
        readBack();
    }
    void readBack() {
        ASSERT_TRUE(m_window->readPixels(m_pixels, m_w, m_h));
        // SM_RENDER_TEST_DUMP=dir keeps every frame the tests look at, for a person to see.
        if (const char* dump = std::getenv("SM_RENDER_TEST_DUMP")) {
            static int n = 0;
            std::string error;
            writePng(std::string(dump) + "/" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                         std::to_string(n++) + ".png",
                     m_w, m_h, m_pixels, error);
        }
    }
    // The colour at pixel (x, y) with y up from the bottom, as input positions are.
    Rgb at(Vec2 pixel) const {
        const int x = std::clamp(static_cast<int>(pixel.x), 0, m_w - 1);
        const int y = std::clamp(m_h - 1 - static_cast<int>(pixel.y), 0, m_h - 1);
        const uint8_t* p =
            &m_pixels[(static_cast<size_t>(y) * static_cast<size_t>(m_w) + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    Rgb centre() const { return at({m_w / 2.0f, m_h / 2.0f}); }

    Window* m_window = nullptr;
    std::unique_ptr<Engine> m_engine;
    Renderer* m_renderer = nullptr;
    std::vector<uint8_t> m_pixels;
    int m_w = 0, m_h = 0;
};

inline bool near(Rgb a, Rgb b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& os, Rgb c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

} // namespace sm::test
