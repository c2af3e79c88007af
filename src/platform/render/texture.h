// Textures: RGBA pixels kept on the CPU side; the renderer uploads them on first use and again after
// every change. Loaded by name from content/textures/<name>.png or made in code.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sm {

class Texture {
public:
    Texture() = default;
    // A width x height texture filled with one RGBA colour (0..255 per channel).
    Texture(int width, int height, uint32_t rgba = 0xffffffffu);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Pixels in rows from the top, 4 bytes (r, g, b, a) each.
    const std::vector<uint8_t>& pixels() const {
        settle();
        return m_pixels;
    }
    // Replaces the pixels; `rgba` must hold width x height x 4 bytes (refused otherwise).
    bool setPixels(int width, int height, std::vector<uint8_t> rgba);
    // Sets one pixel (x from the left, y from the top); out-of-range pixels are ignored.
    void setPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

    // Sampling: repeat (else clamp) and bilinear with mipmaps (else nearest).
    bool repeat = true;
    bool smooth = true;

    // Bumped on every pixel change so the renderer refreshes its copy.
    uint32_t version() const {
        settle();
        return m_version;
    }
    // Pixels painted only when they are first read (pixels() or version()): `paint` changes them in
    // place, once, and the version moves on. Procedural art that no frame draws (a headless run
    // without pictures) then costs nothing. A second call before the first is read paints both, in order.
    void deferPaint(std::function<void(std::vector<uint8_t>& rgba)> paint);
    // Process-unique id, stable for the texture's life.
    uint64_t uid() const { return m_uid; }

private:
    void settle() const {
        if (!m_deferred.empty()) paintDeferred();
    }
    void paintDeferred() const;

    int m_width = 0;
    int m_height = 0;
    // Mutable so that the first read can run the deferred painting.
    mutable std::vector<uint8_t> m_pixels;
    mutable uint32_t m_version = 1;
    mutable std::vector<std::function<void(std::vector<uint8_t>&)>> m_deferred;
    uint64_t m_uid = nextUid();
    static uint64_t nextUid();
};

} // namespace sm
