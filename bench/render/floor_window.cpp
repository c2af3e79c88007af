// The windowed floor: the least a windowed frame can cost on this display. A minimal SDL2 + OpenGL
// 3.3 program opens a window (no multisampling, no vsync), then each frame clears it, draws one
// textured quad over it and swaps. It prints the game's --stats line for the same figures: each
// frame's own work and the time from launch to the end of the first frame (its first swap).
//
//   bench_floor_window [--size WxH] [--frames N]
#include <SDL.h>

#ifndef GL_GLEXT_PROTOTYPES
// glcorearb.h declares the gl functions only when this macro is set before the include; without it
// the direct gl calls below would not compile.
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>

#include "floor_program.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Positions pass through as clip coordinates and also give the texture coordinates: corner (-1,
// -1) samples (0, 0) and corner (1, 1) samples (1, 1). uTex is left at its default of 0, the
// texture unit main() binds to.
GLuint program() {
    return floor_gl::program("layout(location = 0) in vec2 aPos;\nout vec2 vUv;\n"
                             "void main() { vUv = aPos * 0.5 + 0.5; gl_Position = vec4(aPos, 0, 1); }\n",
                             "in vec2 vUv;\nuniform sampler2D uTex;\nout vec4 oColor;\n"
                             "void main() { oColor = texture(uTex, vUv); }\n");
}

} // namespace

int main(int argc, char** argv) {
    // Taken before any setup, so the first-frame figure includes SDL start-up, window creation,
    // shader building and the texture upload.
    const Clock::time_point launch = Clock::now();
    int width = 450, height = 800, frames = 300;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--size") && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2) continue;
        // A count of zero or less, or text that atoi reads as 0, falls through to the usage
        // message. At least one frame therefore runs, which the statistics at the end rely on.
        if (!std::strcmp(argv[i], "--frames") && (frames = std::atoi(argv[i + 1])) > 0) continue;
        std::fprintf(stderr, "usage: %s [--size WxH] [--frames N]\n", argv[0]);
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        return 1;
    }
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "no OpenGL 3.3 window: %s\n", SDL_GetError());
        return 1;
    }
    // Applies to the current context, so it has to follow the context's creation.
    SDL_GL_SetSwapInterval(0);
    const GLuint prog = program();
    const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    GLuint vao = 0, vbo = 0, tex = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    std::vector<unsigned char> texels(256 * 256 * 4);
    // A row is 256 * 4 = 1024 bytes, so i >> 10 is the row number. It varies a pattern that would
    // otherwise repeat in each row: the first byte is 0 in row 0 and 1 in row 1.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<unsigned char>((i * 37) ^ (i >> 10));
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // The default minifying filter expects mipmaps; with only level 0 uploaded, the texture would
    // be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glUseProgram(prog);
    int pw = width, ph = height;
    // On a high-DPI display the drawable can have more pixels than the requested window size, and
    // the viewport needs pixels.
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    std::vector<double> ms;
    double firstMs = 0;
    for (int n = 0; n < frames; ++n) {
        const Clock::time_point start = Clock::now();
        SDL_Event e;
        // Events are drained and dropped within the timed span, so a close request does not end
        // the run.
        while (SDL_PollEvent(&e)) {
        }
        glViewport(0, 0, pw, ph);
        glClearColor(0.5f, 0.7f, 0.9f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        SDL_GL_SwapWindow(window);
        const Clock::time_point end = Clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        if (n == 0) firstMs = std::chrono::duration<double, std::milli>(end - launch).count();
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank, counted from 1 and clamped to the sample count: with 300 frames, 0.5 gives
    // rank 150 (index 149) and 0.99 gives rank 297 (index 296).
    auto rank = [&](double q) {
        const size_t k = static_cast<size_t>(std::max(1.0, std::ceil(q * static_cast<double>(sorted.size()))));
        return sorted[std::min(sorted.size(), k) - 1];
    };
    std::printf("frames %zu, median %.2f ms, 99th percentile %.2f ms, worst %.2f ms, first frame after %.0f ms\n",
                sorted.size(), rank(0.5), rank(0.99), sorted.back(), firstMs);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
