#include "platform/render/window.h"

#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/gl.h"
#include "platform/time.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <chrono>
#include <thread>

namespace sm {

struct Window::Impl {
    WindowConfig config;
    bool open = false;
    bool headless = false;

    // Windowed.
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // True only when vsync was wanted and the driver accepted the swap interval; pace() then
    // allows some slack.
    bool vsyncActive = false;
    bool sdlStarted = false;
    std::chrono::steady_clock::time_point lastSwap = std::chrono::steady_clock::now();

    // Headless.
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext eglContext = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    // Stay 0 in a window, where 0 is GL's name for the window's own framebuffer, so framebuffer()
    // is right in both modes.
    GLuint fbo = 0, colour = 0, depth = 0;    // what the frame is drawn into
    // Made only when samples is above 1, so a non-zero resolveFbo tells readPixels() that a
    // resolve is needed.
    GLuint resolveFbo = 0, resolveColour = 0; // single-sample copy for reading back
    int samples = 0;

    int width = 0, height = 0; // pixels
    std::string description;

    bool openWindowed(std::string& error);
    bool openHeadless(std::string& error);
    bool makeTargets(int w, int h);
    bool sizeRefused = false; // the last open failed on the size asked for
    void freeTargets();
    void refreshSize(Input* input);
};

namespace {

std::string glDescription() {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(renderer ? renderer : "?") + ", OpenGL " + (version ? version : "?");
}

// Mesa's CPU rasterisers: multisampling there costs more than half again per frame.
bool isSoftwareRasteriser() {
    // glGetString needs a current context. A null answer becomes an empty name, which matches none
    // of the entries and counts as a hardware driver.
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = r ? r : "";
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (name.find(soft) != std::string::npos) return true;
    return false;
}

} // namespace

int automaticSamples(bool softwareRasteriser) {
    return softwareRasteriser ? 0 : 4;
}

namespace {

bool hasGl33() {
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
#ifdef __EMSCRIPTEN__
    return major >= 3; // ES 3.0 is what the renderer keeps to
#else
    return major > 3 || (major == 3 && minor >= 3);
#endif
}

#ifdef __EMSCRIPTEN__
// Gives the browser its turn: the page's frame loop resumes at its next animation frame
// (src/platform/web/page.js).
extern "C" void sm_wait_for_animation_frame() noexcept;
#endif

std::string keyName(SDL_Keycode key) {
    return Input::keyToken(SDL_GetKeyName(key));
}

} // namespace

bool Window::Impl::openWindowed(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no window: ") + SDL_GetError();
        return false;
    }
    sdlStarted = true;
    // Without a display SDL quietly picks a driver that shows nothing; a window nobody can see is
    // a failure here (headless runs have their own surface), unless that driver was asked for.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        error = "no display to open a window on (use the headless mode)";
        return false;
    }
#ifdef __EMSCRIPTEN__
    // The frame loop gives way to the browser in pace(), at the next animation frame; SDL would
    // otherwise also sleep inside every swap.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
#endif
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    // Automatic multisampling needs to know the rasteriser, which only a context tells: the first
    // window, hidden, asks for none, which a software rasteriser keeps; on a GPU driver it is made
    // again with 4x. (Asking for 4x first cost a software rasteriser a window and context thrown
    // away, a fifth of its start-up.)
    const bool automatic = config.samples < 0;
    bool remakeForGpu = false;
    for (int attempt = 0; attempt < 3 && !context; ++attempt) {
        int wantSamples = 0; // the last attempt: none
        if (attempt == 0) {
            wantSamples = automatic ? 0 : config.samples;
        } else if (remakeForGpu) {
            wantSamples = automaticSamples(false);
            remakeForGpu = false;
        }
#ifdef __EMSCRIPTEN__
        // The page's canvas: WebGL 2, that is OpenGL ES 3.0.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, wantSamples > 1 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, wantSamples > 1 ? wantSamples : 0);
        window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  config.width, config.height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                      SDL_WINDOW_HIDDEN);
        if (!window) continue;
        context = SDL_GL_CreateContext(window);
        // A page keeps its first canvas context: a phone's screen is dense enough without
        // multisampling, and its fill rate is better spent on the frame rate.
        const bool pageCanvas =
#ifdef __EMSCRIPTEN__
            true;
#else
            false;
#endif
        if (context && automatic && attempt == 0 && !pageCanvas) {
            SDL_GL_MakeCurrent(window, context);
            if (!isSoftwareRasteriser()) {
                SDL_GL_DeleteContext(context);
                context = nullptr;
                remakeForGpu = true;
            }
        }
        if (!context) {
            SDL_DestroyWindow(window);
            window = nullptr;
        }
    }
    if (!context) {
        error = std::string("no OpenGL 3.3 window: ") + SDL_GetError();
        return false;
    }
    SDL_ShowWindow(window);
    SDL_GL_MakeCurrent(window, context);
    if (!hasGl33()) {
        error = "the window's OpenGL is older than 3.3: " + glDescription();
        return false;
    }
    vsyncActive = config.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!config.vsync) SDL_GL_SetSwapInterval(0);
    SDL_SetWindowMinimumSize(window, 90, 160);
    description = std::string("window (") + SDL_GetCurrentVideoDriver() + "), " + glDescription();
    refreshSize(nullptr);
    return true;
}

bool Window::Impl::openHeadless(std::string& error) {
#ifdef __EMSCRIPTEN__
    // A page always has its canvas; there is no offscreen surface of its own to draw into.
    error = "no headless mode in a web page";
    return false;
#else
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    const std::string ext = clientExt ? clientExt : "";
    // Surfaceless first: needs neither a display server nor a GPU (Mesa's llvmpipe renders).
    if (getPlatformDisplay && ext.find("EGL_MESA_platform_surfaceless") != std::string::npos)
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
            error = "no offscreen GL: EGL cannot be initialised";
            display = EGL_NO_DISPLAY;
            return false;
        }
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = "no offscreen GL: EGL offers no desktop OpenGL";
        return false;
    }
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_DEPTH_SIZE,
                                    24,
                                    EGL_NONE};
    EGLConfig cfg = nullptr;
    EGLint count = 0;
    eglChooseConfig(display, configAttribs, &cfg, 1, &count);
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     3,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
    eglContext =
        eglCreateContext(display, count > 0 ? cfg : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
    if (eglContext == EGL_NO_CONTEXT) {
        error =
            "no offscreen GL: no OpenGL 3.3 core context (EGL error " + std::to_string(eglGetError()) + ")";
        return false;
    }
    // The frame goes to our own framebuffer object; a tiny pbuffer only where surfaceless is refused.
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, eglContext)) {
        if (count > 0) {
            const EGLint pb[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
            surface = eglCreatePbufferSurface(display, cfg, pb);
        }
        if (surface == EGL_NO_SURFACE || !eglMakeCurrent(display, surface, surface, eglContext)) {
            error = "no offscreen GL: the context cannot be made current";
            return false;
        }
    }
    if (!hasGl33()) {
        error = "offscreen OpenGL is older than 3.3: " + glDescription();
        return false;
    }
    samples = config.samples < 0 ? automaticSamples(isSoftwareRasteriser()) : config.samples;
    if (samples < 2) samples = 0;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(samples, static_cast<int>(maxSamples));
    // A picture larger than the driver draws is the size's fault, not the machine's.
    GLint maxRenderbuffer = 0, maxViewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    const int maxWidth = std::min(maxRenderbuffer, maxViewport[0]);
    const int maxHeight = std::min(maxRenderbuffer, maxViewport[1]);
    if (maxWidth > 0 && maxHeight > 0 && (config.width > maxWidth || config.height > maxHeight)) {
        error = "the size " + std::to_string(config.width) + "x" + std::to_string(config.height) +
                " is larger than the GL driver draws (at most " + std::to_string(maxWidth) + "x" +
                std::to_string(maxHeight) + ")";
        sizeRefused = true;
        return false;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    if (!makeTargets(config.width, config.height)) {
        const bool memory = glGetError() == GL_OUT_OF_MEMORY;
        error = memory ? "the GL driver has no memory for a " + std::to_string(config.width) + "x" +
                             std::to_string(config.height) + " picture"
                       : "no offscreen GL: the framebuffer is incomplete";
        sizeRefused = memory;
        return false;
    }
    description = "offscreen EGL, " + glDescription();
    return true;
#endif
}

// Needs the EGL context current. Earlier targets are deleted first, so their contents are lost and
// the framebuffer name may change. If a framebuffer is incomplete, the new names stay stored for
// the next freeTargets() to delete.
bool Window::Impl::makeTargets(int w, int h) {
    freeTargets();
    width = std::max(1, w);
    height = std::max(1, h);
    // Builds one framebuffer from renderbuffers of the current width and height. A null dep leaves
    // out depth and stencil, which the resolve copy has no use for since only colour is blitted
    // into it.
    auto makeFbo = [&](GLuint& fb, GLuint& col, GLuint* dep, int s) {
        glGenFramebuffers(1, &fb);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glGenRenderbuffers(1, &col);
        glBindRenderbuffer(GL_RENDERBUFFER, col);
        if (s > 1)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, width, height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, col);
        if (dep) {
            glGenRenderbuffers(1, dep);
            glBindRenderbuffer(GL_RENDERBUFFER, *dep);
            if (s > 1)
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH24_STENCIL8, width, height);
            else
                glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, *dep);
        }
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    };
    bool ok = makeFbo(fbo, colour, &depth, samples);
    // glReadPixels cannot read a multisampled framebuffer, so such a target gets a plain one
    // beside it to blit into.
    if (ok && samples > 1) ok = makeFbo(resolveFbo, resolveColour, nullptr, 0);
    // makeFbo leaves its own framebuffer bound, which may be the resolve one; drawing must start
    // in fbo.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);
    return ok;
}

void Window::Impl::freeTargets() {
    // The names belong to the EGL context, so without one there is nothing to delete. Callers make
    // that context current first.
    if (eglContext == EGL_NO_CONTEXT) return;
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
    GLuint rbs[] = {colour, depth, resolveColour};
    for (GLuint r : rbs)
        if (r) glDeleteRenderbuffers(1, &r);
    // Zeroed so that a second call deletes nothing and readPixels() does not take an old resolve
    // target for a live one.
    fbo = colour = depth = resolveFbo = resolveColour = 0;
}

// In headless mode there is no SDL window, and the size set by makeTargets() stands. Sizes are
// kept at 1 or more so later divisions and buffers stay valid.
void Window::Impl::refreshSize(Input* input) {
    if (window) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        width = std::max(1, w);
        height = std::max(1, h);
    }
    if (input) input->setScreenSize(width, height);
}

Vec2 windowPointToPixel(int x, int y, int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
    // For a 450 x 800 window with 900 x 1600 pixels both scales are 2. Point (0, 0), the top left,
    // becomes (1, 1599): half a point is added to reach its centre, then y is flipped.
    const float sx = static_cast<float>(pixelWidth) / static_cast<float>(std::max(1, windowWidth));
    const float sy = static_cast<float>(pixelHeight) / static_cast<float>(std::max(1, windowHeight));
    return {(static_cast<float>(x) + 0.5f) * sx,
            static_cast<float>(pixelHeight) - (static_cast<float>(y) + 0.5f) * sy};
}

Window::Window() : m(std::make_unique<Impl>()) {}
Window::~Window() {
    close();
}

namespace {

// Mesa's llvmpipe starts a rasterising thread per core by default, and the thread that issues the
// draw calls (ours) then competes with them for a core while it bins the frame. Leaving it one
// measured half a millisecond faster per frame. Read when the first context is made; a value
// already in the environment is the user's and is not overwritten.
void leaveTheGameACore() {
    const unsigned cores = std::thread::hardware_concurrency();
    // With 8 cores the value is 7. A count of 1 would leave no threads, and 0 means the count is
    // unknown, so both keep Mesa's default.
    if (cores >= 2) setenv("LP_NUM_THREADS", std::to_string(cores - 1).c_str(), 0);
}

} // namespace

bool Window::open(const WindowConfig& config, std::string& error) {
    close();
    leaveTheGameACore();
    m->sizeRefused = false;
    m->config = config;
    m->config.width = std::max(1, config.width);
    m->config.height = std::max(1, config.height);
    m->headless = config.headless;
    const bool ok = m->headless ? m->openHeadless(error) : m->openWindowed(error);
    if (!ok) {
        close();
        return false;
    }
    m->open = true;
    return true;
}

// Each step tests its own handle and clears it afterwards, so this works on a window that was
// never opened, is half opened or is already closed.
void Window::close() {
    if (m->eglContext != EGL_NO_CONTEXT) {
        // GL deletes names in the current context, which may by now be another window's.
        makeCurrent();
        m->freeTargets();
        // EGL puts off destroying a context that is still current, so it is released first.
        eglMakeCurrent(m->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m->display, m->eglContext);
        m->eglContext = EGL_NO_CONTEXT;
    }
    if (m->surface != EGL_NO_SURFACE) {
        eglDestroySurface(m->display, m->surface);
        m->surface = EGL_NO_SURFACE;
    }
    // The display stays initialised: Mesa shares it per process, and terminating it under a later
    // window would pull the rug from that one.
    m->display = EGL_NO_DISPLAY;
    // The context goes before the window it draws to, and both go before SDL's video subsystem is
    // shut down.
    if (m->context) {
        SDL_GL_DeleteContext(m->context);
        m->context = nullptr;
    }
    if (m->window) {
        SDL_DestroyWindow(m->window);
        m->window = nullptr;
    }
    if (m->sdlStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        m->sdlStarted = false;
    }
    m->open = false;
}

bool Window::isOpen() const {
    return m->open;
}
// Keeps the mode of the last open() call, even after close().
bool Window::isHeadless() const {
    return m->headless;
}
int Window::pixelWidth() const {
    return m->width;
}
int Window::pixelHeight() const {
    return m->height;
}
std::string Window::describe() const {
    return m->description;
}
unsigned Window::framebuffer() const {
    return m->fbo;
}

// Without a pbuffer, surface is EGL_NO_SURFACE and the context is made current surfaceless, just
// as it was when opened. With nothing open this does nothing.
void Window::makeCurrent() {
    if (m->window && m->context)
        SDL_GL_MakeCurrent(m->window, m->context);
    else if (m->eglContext != EGL_NO_CONTEXT)
        eglMakeCurrent(m->display, m->surface, m->surface, m->eglContext);
}

bool Window::sizeRefused() const {
    return m->sizeRefused;
}

bool Window::resize(int width, int height) {
    if (!m->open) return false;
    if (m->headless) {
        makeCurrent();
        // Fetch framebuffer() again afterwards, as the targets are rebuilt.
        return m->makeTargets(width, height);
    }
    SDL_SetWindowSize(m->window, std::max(1, width), std::max(1, height));
    m->refreshSize(nullptr);
    return true;
}

bool Window::pollEvents(Input& input) {
    if (!m->open || m->headless) return false;
    bool quit = false;
    // Done before any event is read, so that pointer positions are scaled with the current size.
    m->refreshSize(&input);
    int winW = 1, winH = 1;
    SDL_GetWindowSize(m->window, &winW, &winH);
    // Captures by reference: after a size event in the middle of the queue, the pointer events
    // behind it use the new size.
    auto toPixel = [&](int x, int y) { return windowPointToPixel(x, y, winW, winH, m->width, m->height); };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        // Quitting only sets a flag; the rest of the queue is still drained and fed to the input.
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                m->refreshSize(&input);
                SDL_GetWindowSize(m->window, &winW, &winH);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT)
                input.feed({InputEvent::Kind::Down, toPixel(e.button.x, e.button.y), {}});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                input.feed({InputEvent::Kind::Up, toPixel(e.button.x, e.button.y), {}});
            break;
        case SDL_MOUSEMOTION:
            // Moves are fed whether or not a button is held.
            input.feed({InputEvent::Kind::Move, toPixel(e.motion.x, e.motion.y), {}});
            break;
        case SDL_KEYDOWN:
            // Key repeat is dropped, so holding a key gives one KeyPress until it is released.
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_ESCAPE) quit = true;
            input.feed({InputEvent::Kind::KeyPress, Vec2(0), keyName(e.key.keysym.sym)});
            break;
        case SDL_KEYUP:
            input.feed({InputEvent::Kind::KeyUp, Vec2(0), keyName(e.key.keysym.sym)});
            break;
        default:
            break;
        }
    }
    return quit;
}

void Window::swap() {
    present();
    pace();
}

void Window::present() {
    // Headless frames have nowhere to be shown and stay in fbo for readPixels().
    if (!m->open || m->headless) return;
    SDL_GL_SwapWindow(m->window);
}

void Window::pace() SM_YIELDS_TO_PAGE {
    if (!m->open || m->headless) return;
#ifdef __EMSCRIPTEN__
    // The browser paces the page by its display; the loop gives way to it every frame.
    sm_wait_for_animation_frame();
    m->lastSwap = std::chrono::steady_clock::now();
    return;
#endif
    // Hold the frame to the target rate. With a display that syncs, the swap has waited already and
    // this sleeps not at all; some drivers accept a swap interval and never wait, and without the
    // cap the game would spin a core.
    const int fps = std::max(1, Time::targetFrameRate());
    const auto frame = std::chrono::microseconds(1000000 / fps);
    const auto slack = m->vsyncActive ? std::chrono::microseconds(2000) : std::chrono::microseconds(0);
    const auto now = std::chrono::steady_clock::now();
    const auto next = m->lastSwap + frame - slack;
    if (next > now) std::this_thread::sleep_until(next);
    m->lastSwap = std::max(m->lastSwap + frame, std::chrono::steady_clock::now() - frame);
}

void Window::finish() {
    if (!m->open) return;
    makeCurrent();
    glFinish();
}

bool Window::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!m->open) return false;
    makeCurrent();
    width = m->width;
    height = m->height;
    GLuint readFrom = m->fbo;
    // The blit averages the samples into the single-sample copy; source and destination are the
    // same size, as a multisample resolve requires.
    if (m->headless && m->resolveFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m->fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m->resolveFbo);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        readFrom = m->resolveFbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFrom);
    // The back buffer holds the frame just drawn; after a swap its contents are undefined.
    if (!m->headless) glReadBuffer(GL_BACK);
    std::vector<uint8_t> flipped(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    // Binds both the read and draw targets back, or the next frame would be drawn into the resolve
    // copy.
    glBindFramebuffer(GL_FRAMEBUFFER, m->fbo);
    // GL rows start at the bottom; files and callers want the top first.
    rgba.resize(flipped.size());
    // With height 3, output row 0 is copied from GL row 2, row 1 from row 1 and row 2 from row 0.
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(&flipped[static_cast<size_t>(height - 1 - y) * row], row,
                    &rgba[static_cast<size_t>(y) * row]);
    // Blending leaves coverage in the alpha channel; a picture of the screen is opaque.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return glGetError() == GL_NO_ERROR;
}

} // namespace sm
