// The renderer: draws the engine's scene into a window (or its offscreen surface) once per frame,
// after the late ticks. Sky gradient, lit flat-shaded meshes in instanced batches (one draw call per
// mesh and texture, whatever the colours), transparent things back to front, camera canvases at
// their plane distance, overlay canvases on top. Screenshots are written as PNG.
#pragma once

#include "platform/engine.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace sm {

class Window;

struct RendererOptions {
    // Headless runs: draw only the frames a screenshot was asked for (the picture is the same,
    // the run much faster). Windowed runs draw every frame.
    bool onlyWhenCapturing = false;
    // The folder a script's shots (plain file names) are written into; empty: the current one.
    std::string shotsDir;
};

// Figures of the last drawn frame.
struct RenderStats {
    int drawCalls = 0;
    int meshInstances = 0;
    int quads = 0; // sprites, images, text and particles
    size_t triangles = 0;
    bool drawn = false; // false when the frame was skipped
};

class Renderer final : public RenderBackend {
public:
    explicit Renderer(Window& window, RendererOptions options = {});
    ~Renderer() override;

    // Engine hook: draws the frame (or skips it, see RendererOptions) and writes due screenshots.
    void render() override;
    // Draws the frame now whatever the options (tests and benchmarks).
    void drawFrame();
    // Writes the frame drawn at the end of this frame to a PNG file (created or replaced).
    void requestScreenshot(std::string path);
    // A script's shot: the plain file name `name` in the shots folder, replacing only a picture
    // the game wrote there.
    void requestShot(std::string name);
    const RenderStats& stats() const;
    Window& window();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Makes a renderer for `window` the engine's render backend, sends the input script's screenshot
// requests to it and sets the input's screen size to the window's. The window must outlive the
// engine. Returns the renderer (owned by the engine).
Renderer* installRenderer(Engine& engine, Window& window, RendererOptions options = {});
// Asks the engine's renderer for a screenshot of the current frame; logged and skipped when
// nothing is rendered.
void requestScreenshot(const std::string& path);

} // namespace sm
