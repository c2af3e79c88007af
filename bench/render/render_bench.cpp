// Frame cost of a level at the reference size, offscreen: a drawn body of N spheres and cylinders
// (600 by default; the benchmark's first argument) in a camera canvas at plane distance 5, a road of
// 400 pieces, a sky, and the drawing screen's UI (panels, case bar icons, labels). Counters: draw
// calls, mesh instances, quads, triangles. The piece counts 100, 300, 600 and 1200 show how the cost
// grows with the body. SM_BENCH_PARTS=sky,water,road,body,ui keeps only the parts it names, to see
// where a frame's time goes (LP_NUM_THREADS=0 puts all of a software rasteriser's work on the
// calling thread, so the figures add up).
//
// BM_LevelFrameOverFloor720x1280 prints the frame beside the machine's floor from one run, in the
// same context and at the same size, the three taking turns so that all meet the same load: the
// frame's own triangle count drawn in one call by a minimal program (a grid over the whole screen,
// one flat colour, depth tested), and a cleared screen with one textured quad over it. A frame
// cannot cost less than the first; the second is what its pixels cost at the least.
#include "platform/assets.h"
#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/image.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_types.h"
#include "platform/render/gl.h"
#include "platform/render/renderer.h"
#include "floor_program.h"
#include "platform/render/text.h"
#include "platform/render/window.h"
#include "platform/scene_object.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>
#include <memory>
#include <string>

namespace sm {
namespace {

std::shared_ptr<Material> colour(Color c) {
    auto m = std::make_shared<Material>();
    m->color = c;
    return m;
}

SceneObject* piece(const char* mesh, Vec3 pos, Vec3 scale, std::shared_ptr<Material> m,
                   Transform* parent = nullptr) {
    std::string e;
    SceneObject* o = Engine::get().createObject(mesh, parent);
    o->transform().setLocalPosition(pos);
    o->transform().setLocalScale(scale);
    o->addBehaviour<MeshFilter>()->mesh = Assets::get<Mesh>(mesh, e);
    o->addBehaviour<MeshRenderer>()->setMaterial(std::move(m));
    return o;
}

Image* image(Transform* parent, Vec2 at, Vec2 size, Color c, const char* sprite) {
    std::string e;
    SceneObject* o = Engine::get().createObject("Image", parent);
    o->transform().setLocalPosition({at.x, at.y, 0});
    Image* i = o->addBehaviour<Image>();
    i->size = size;
    i->color = c;
    i->sprite = Assets::get<Sprite>(sprite, e);
    return i;
}

Text* label(Transform* parent, Vec2 at, const char* text, float size) {
    SceneObject* o = Engine::get().createObject("Label", parent);
    o->transform().setLocalPosition({at.x, at.y, 0});
    Text* t = o->addBehaviour<Text>();
    t->text = text;
    t->fontSize = size;
    return t;
}

bool part(const char* name) {
    const char* only = std::getenv("SM_BENCH_PARTS");
    return !only || std::string(only).find(name) != std::string::npos;
}

void buildLevel(int bodyPieces) {
    Engine& engine = Engine::get();
    SceneObject* cam = engine.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setLocalPosition({-4, 6, -14});
    cam->transform().setLocalEulerAngles({18, 12, 0});
    cam->addBehaviour<Camera>()->drawSky = part("sky");
    SceneObject* sun = engine.createObject("Sun");
    sun->transform().setLocalEulerAngles({50, -30, 0});
    sun->addBehaviour<Light>();

    // The road: 400 tiles along +x in two shades, with the wall under them.
    auto roadA = colour({0.95f, 0.75f, 0.3f, 1}), roadB = colour({0.9f, 0.6f, 0.25f, 1});
    for (int i = 0; i < (part("road") ? 400 : 0); ++i)
        piece("cube", {static_cast<float>(i) * 1.5f - 20, -1, 2}, {1.5f, 0.4f, 4}, i % 2 ? roadA : roadB);
    auto water = colour({0.3f, 0.65f, 1, 1});
    if (part("water")) piece("plane", {250, -4, 20}, {60, 1, 10}, water);

    // The drawn body in the result canvas: half spheres, half cylinders, stripes of two shades.
    SceneObject* result = engine.createObject("result_canvas");
    Canvas* rc = result->addBehaviour<Canvas>();
    rc->renderMode = CanvasMode::Camera;
    rc->planeDistance = 5;
    rc->updateLayout();
    SceneObject* body = engine.createObject("body", &result->transform());
    body->transform().setLocalEulerAngles({0, 90, 0});
    body->transform().setLocalPosition({0, -40, 0});
    auto shadeA = colour({1, 0.35f, 0.3f, 1}), shadeB = colour({0.85f, 0.2f, 0.25f, 1});
    // One closed stroke (a rounded car outline in the drawing plane, local y up and z across), a
    // sphere at each sample and a cylinder bridging to the next, stripes of three.
    std::vector<Vec3> stroke;
    const int samples = std::max(2, bodyPieces / 2);
    for (int i = 0; i < samples; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(samples) * 6.28318f;
        const float bump = std::sin(t) > 0 ? 60 * std::pow(std::sin(t), 3.0f) : 0;
        stroke.emplace_back(0, 70 * std::sin(t) + bump - 40, 260 * std::cos(t));
    }
    // As the game draws them: every sphere after the first faces the one before it, whose tube
    // hides its near half.
    for (size_t i = 0; i < (part("body") ? stroke.size() : 0); ++i) {
        const Vec3 a = stroke[i], b = stroke[(i + 1) % stroke.size()];
        auto mat = (i / 3) % 2 ? shadeB : shadeA;
        SceneObject* s = piece(i == 0 ? "sphere" : "sphere_joint", a, Vec3(30), mat, &body->transform());
        if (i > 0) s->transform().setLocalRotation(lookRotation(stroke[i - 1] - a));
        SceneObject* c =
            piece("cylinder", (a + b) * 0.5f, {30, glm::length(b - a) * 0.5f, 30}, mat, &body->transform());
        c->transform().setLocalRotation(lookRotation(b - a) * quatFromEuler({90, 0, 0}));
    }
    // The drawing screen's UI: panel, case bar with icons and counters, buttons, level label.
    if (!part("ui")) return;
    SceneObject* ui = engine.createObject("draw_UI_canvas");
    ui->addBehaviour<Canvas>();
    image(&ui->transform(), {0, -520}, {700, 220}, {1, 1, 1, 0.92f}, "rounded");
    const char* icons[] = {"gadget_wheel",    "gadget_firework",  "gadget_glove",
                           "gadget_umbrella", "gadget_propeller", "gadget_ragdoll"};
    for (int i = 0; i < 6; ++i) {
        const float x = -275 + 110.0f * static_cast<float>(i);
        image(&ui->transform(), {x, -520}, {96, 96}, {0.9f, 0.95f, 1, 1}, "badge");
        image(&ui->transform(), {x, -520}, {72, 72}, {1, 1, 1, 1}, icons[i]);
        label(&ui->transform(), {x + 30, -560}, "x3", 26)->color = {0.2f, 0.25f, 0.35f, 1};
    }
    image(&ui->transform(), {0, -300}, {320, 120}, {0.25f, 0.8f, 0.35f, 1}, "button");
    label(&ui->transform(), {0, -295}, "START", 54);
    image(&ui->transform(), {-300, 580}, {90, 90}, {1, 1, 1, 1}, "icon_gear");
    image(&ui->transform(), {300, 580}, {90, 90}, {1, 1, 1, 1}, "icon_shop");
    image(&ui->transform(), {220, 580}, {60, 60}, {1, 1, 1, 1}, "coin");
    label(&ui->transform(), {120, 580}, "1250", 44);
    label(&ui->transform(), {0, 480}, "LEVEL 12", 64);
}

struct Fixture {
    Window window;
    std::unique_ptr<Engine> engine;
    Renderer* renderer = nullptr;
    std::string error;
    bool ok = false;
    Fixture(int samples, int bodyPieces) {
        registerRenderTypes();
        WindowConfig cfg;
        cfg.headless = true;
        cfg.width = 720;
        cfg.height = 1280;
        cfg.samples = samples;
        ok = window.open(cfg, error);
        if (!ok) return;
        engine = std::make_unique<Engine>();
        renderer = installRenderer(*engine, window);
        buildLevel(bodyPieces);
        engine->runFrames(2);
        // SM_BENCH_SHOT=file.png keeps a picture of the scene being timed.
        if (const char* shot = std::getenv("SM_BENCH_SHOT")) {
            renderer->requestScreenshot(shot);
            renderer->drawFrame();
        }
    }
};

// One scene at a time: the engine allows one, so the fixtures take turns. The last one is closed by
// main(), before the program's statics go: left to the end of the program, its objects would leave
// the object registry after the registry itself was gone (a double free at exit).
std::unique_ptr<Fixture>& currentFixture() {
    static std::unique_ptr<Fixture> f;
    return f;
}

Fixture& fixture(int samples, int bodyPieces) {
    std::unique_ptr<Fixture>& f = currentFixture();
    static std::pair<int, int> made{-2, -2};
    if (made != std::pair{samples, bodyPieces}) {
        f.reset();
        f = std::make_unique<Fixture>(samples, bodyPieces);
        made = {samples, bodyPieces};
    }
    return *f;
}

void report(benchmark::State& state, const Renderer& r) {
    state.counters["draw_calls"] = r.stats().drawCalls;
    state.counters["mesh_instances"] = r.stats().meshInstances;
    state.counters["quads"] = r.stats().quads;
    state.counters["triangles"] = static_cast<double>(r.stats().triangles);
}

// Whole frames, finished: what a player waits for. Arguments: body pieces, multisampling (-1 the
// window's automatic choice: none on a software rasteriser, 4x on a GPU driver).
void BM_LevelFrame720x1280(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(1)), static_cast<int>(state.range(0)));
    if (!f.ok) return state.SkipWithError(("no GL context: " + f.error).c_str());
    for (auto _ : state) {
        f.renderer->drawFrame();
        f.window.finish();
    }
    report(state, *f.renderer);
}
BENCHMARK(BM_LevelFrame720x1280)
    ->ArgNames({"pieces", "msaa"})
    ->Args({100, -1})
    ->Args({300, -1})
    ->Args({600, -1})
    ->Args({1200, -1})
    ->Args({600, 4})
    ->Args({600, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The CPU side alone: walking the scene, batching and handing the commands over (with a software
// driver this includes its vertex work, done on the calling thread).
void BM_LevelFrameSubmit720x1280(benchmark::State& state) {
    Fixture& f = fixture(-1, static_cast<int>(state.range(0)));
    if (!f.ok) return state.SkipWithError(("no GL context: " + f.error).c_str());
    for (auto _ : state) {
        f.renderer->drawFrame();
        state.PauseTiming();
        f.window.finish();
        state.ResumeTiming();
    }
    report(state, *f.renderer);
}
BENCHMARK(BM_LevelFrameSubmit720x1280)
    ->ArgName("pieces")
    ->Arg(600)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floor programs: nothing of the renderer, only what a frame of N triangles or one textured
// quad needs, drawn into a framebuffer of the window's size.
class Floor {
public:
    Floor(int width, int height, int triangles) : m_width(width), m_height(height) {
        glGenFramebuffers(1, &m_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glGenRenderbuffers(2, m_rb);
        glBindRenderbuffer(GL_RENDERBUFFER, m_rb[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_rb[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, m_rb[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_rb[1]);
        m_flat = program("layout(location = 0) in vec3 aPos;\nvoid main() { gl_Position = vec4(aPos, 1.0); }\n",
                         "layout(location = 0) out vec4 oColor;\nvoid main() { oColor = vec4(0.3, 0.6, 0.9, 1.0); }\n");
        m_textured = program("layout(location = 0) in vec2 aPos;\nout vec2 vUv;\n"
                             "void main() { vUv = aPos * 0.5 + 0.5; gl_Position = vec4(aPos, 0.0, 1.0); }\n",
                             "in vec2 vUv;\nuniform sampler2D uTex;\nlayout(location = 0) out vec4 oColor;\n"
                             "void main() { oColor = texture(uTex, vUv); }\n");
        // The grid: as square as the screen allows, cells of two triangles, the last row cut short.
        const int cells = std::max(1, triangles / 2);
        const int cols = std::max(1, static_cast<int>(std::sqrt(cells * static_cast<double>(width) / height)));
        const int rows = (cells + cols - 1) / cols;
        std::vector<float> v;
        for (int c = 0; c < cells; ++c) {
            const float x0 = 2.0f * static_cast<float>(c % cols) / cols - 1, x1 = x0 + 2.0f / cols;
            const float y0 = 2.0f * static_cast<float>(c / cols) / rows - 1, y1 = y0 + 2.0f / rows;
            for (float f : {x0, y0, 0.5f, x1, y0, 0.5f, x1, y1, 0.5f, x0, y0, 0.5f, x1, y1, 0.5f, x0, y1, 0.5f})
                v.push_back(f);
        }
        m_vertices = cells * 6;
        glGenVertexArrays(2, m_vao);
        glGenBuffers(2, m_vbo);
        glBindVertexArray(m_vao[0]);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
        glBindVertexArray(m_vao[1]);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo[1]);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindVertexArray(0);
        std::vector<uint8_t> texels(256 * 256 * 4);
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = static_cast<uint8_t>((i * 37) ^ (i >> 10));
        glGenTextures(1, &m_tex);
        glBindTexture(GL_TEXTURE_2D, m_tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    ~Floor() {
        glDeleteProgram(m_flat);
        glDeleteProgram(m_textured);
        glDeleteBuffers(2, m_vbo);
        glDeleteVertexArrays(2, m_vao);
        glDeleteTextures(1, &m_tex);
        glDeleteFramebuffers(1, &m_fbo);
        glDeleteRenderbuffers(2, m_rb);
    }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;
    bool ok() const { return m_flat && m_textured; }

    void oneCall() {
        begin();
        glEnable(GL_DEPTH_TEST);
        glUseProgram(m_flat);
        glBindVertexArray(m_vao[0]);
        glDrawArrays(GL_TRIANGLES, 0, m_vertices);
        end();
    }
    void texturedQuad() {
        begin();
        glDisable(GL_DEPTH_TEST);
        glUseProgram(m_textured);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_tex);
        glBindVertexArray(m_vao[1]);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        end();
    }

private:
    int m_width, m_height, m_vertices = 0;
    GLuint m_fbo = 0, m_rb[2] = {}, m_vao[2] = {}, m_vbo[2] = {}, m_tex = 0, m_flat = 0, m_textured = 0;

    void begin() {
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glViewport(0, 0, m_width, m_height);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.5f, 0.7f, 0.9f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    static void end() {
        glBindVertexArray(0);
        glUseProgram(0);
        glFinish();
    }
    static GLuint program(const char* vs, const char* fs) { return floor_gl::program(vs, fs); }
};

double median(std::vector<double> x) {
    std::nth_element(x.begin(), x.begin() + static_cast<long>(x.size() / 2), x.end());
    return x[x.size() / 2];
}

// The level's frame and the two floors in turns, each timed to its finish; the counters are the
// medians of each and of the ratios within a turn. Argument: body pieces.
void BM_LevelFrameOverFloor720x1280(benchmark::State& state) {
    Fixture& f = fixture(-1, static_cast<int>(state.range(0)));
    if (!f.ok) return state.SkipWithError(("no GL context: " + f.error).c_str());
    f.renderer->drawFrame();
    f.window.finish();
    const auto triangles = static_cast<int>(f.renderer->stats().triangles);
    // The floor has a context of its own, so neither side meets the other's GL state.
    Window own;
    WindowConfig cfg;
    cfg.headless = true;
    cfg.width = f.window.pixelWidth();
    cfg.height = f.window.pixelHeight();
    cfg.samples = 0;
    std::string error;
    if (!own.open(cfg, error)) return state.SkipWithError(("no GL context for the floor: " + error).c_str());
    auto floor = std::make_unique<Floor>(cfg.width, cfg.height, triangles);
    if (!floor->ok()) return state.SkipWithError("the floor's shaders do not link");
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    std::vector<double> frame, oneCall, quad, overOneCall, overQuad;
    for (auto _ : state) {
        f.window.makeCurrent();
        const auto t0 = Clock::now();
        f.renderer->drawFrame();
        f.window.finish();
        const auto t1 = Clock::now();
        own.makeCurrent();
        const auto t1b = Clock::now();
        floor->oneCall();
        const auto t2 = Clock::now();
        floor->texturedQuad();
        const auto t3 = Clock::now();
        frame.push_back(ms(t0, t1));
        oneCall.push_back(ms(t1b, t2));
        quad.push_back(ms(t2, t3));
        overOneCall.push_back(frame.back() / oneCall.back());
        overQuad.push_back(frame.back() / quad.back());
    }
    floor.reset(); // while its context is current
    f.window.makeCurrent();
    report(state, *f.renderer);
    state.counters["frame_ms"] = median(frame);
    state.counters["one_call_ms"] = median(oneCall);
    state.counters["quad_ms"] = median(quad);
    state.counters["over_one_call"] = median(overOneCall);
    state.counters["over_quad"] = median(overQuad);
}
BENCHMARK(BM_LevelFrameOverFloor720x1280)
    ->ArgName("pieces")
    ->Arg(600)
    ->Arg(2400)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace sm

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    sm::currentFixture().reset();
    benchmark::Shutdown();
    return 0;
}
