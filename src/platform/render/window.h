// The game's window: a portrait, resizable, high-DPI-aware desktop window with an OpenGL 3.3
// context, or, headless, an offscreen surface of the same kind (EGL, no display needed). The mouse
// stands in for the finger.
//
//   Window window;
//   std::string error;
//   if (!window.open({.headless = true}, error)) log::warn(error); // carry on without rendering
//   installRenderer(engine, window);
//   while (!window.pollEvents(engine.input())) { engine.setRealDelta(dt); engine.runFrame(); window.swap(); }
#pragma once

#include "platform/math.h"
#include "platform/page.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sm {

class Input;

// A window point (x right, y down, in screen points) to the pixel the engine's input uses: the
// centre of the drawable pixel under it, y up from the bottom. High-DPI windows have more pixels
// than points.
Vec2 windowPointToPixel(int x, int y, int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);

// The multisampling a window gets by default: 4x on a GPU driver; none on a software rasteriser,
// where it costs more than half again per frame (measured with bench_render) and the frame would
// miss its budget.
int automaticSamples(bool softwareRasteriser);

struct WindowConfig {
    int width = 450; // window size in screen points (headless: pixels)
    int height = 800;
    std::string title = "Sketchmobile";
    bool headless = false; // offscreen: no window and no events
    bool vsync = true;     // windowed: wait for the display; without it, frames are paced to 60 fps
    int samples = -1;      // multisampling (0 or 1 for none); -1: automatic (automaticSamples)
};

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window (or the offscreen surface) and makes its GL context current. False with
    // `error` (one line) when no GL context can be had.
    bool open(const WindowConfig& config, std::string& error);
    // Whether the last open failed because the GL driver draws no picture of the size asked for.
    bool sizeRefused() const;
    void close();
    bool isOpen() const;
    bool isHeadless() const;
    // Size of the drawing surface in pixels.
    int pixelWidth() const;
    int pixelHeight() const;
    // Headless: resizes the offscreen surface; windowed: resizes the window (points).
    bool resize(int width, int height);

    // Feeds pointer, keys and size changes to the input (pixels, y up from the bottom). True once
    // the window was closed or Escape pressed. Headless: nothing to read, false.
    bool pollEvents(Input& input);
    // Shows the finished frame (windowed); paces to the target frame rate when vsync is off.
    void swap();
    // The two halves of swap: hand the frame to the display, then wait for the frame rate (so a
    // frame's own cost can be timed without the wait).
    void present();
    void pace() SM_YIELDS_TO_PAGE;
    // Reads the finished frame: RGBA rows from the top. False when nothing can be read.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    // Waits until every drawing command given so far has finished (benchmarks).
    void finish();
    // What draws the frames, e.g. "offscreen EGL, llvmpipe (LLVM 15.0.6, 256 bits)".
    std::string describe() const;

    // Renderer use: the GL framebuffer name to draw the frame into, and the context.
    unsigned framebuffer() const;
    void makeCurrent();
    // Expires when the window is destroyed, so a renderer that outlives it leaves GL alone.
    std::weak_ptr<const void> lifetime() const { return m_alive; }

private:
    struct Impl;
    std::unique_ptr<Impl> m;
    std::shared_ptr<const void> m_alive = std::make_shared<int>(0);
};

} // namespace sm
