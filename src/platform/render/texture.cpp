/*
 * Keeps the pixel buffer, its version and any waiting painters in step. Direct writes bump the
 * version at once, while deferred painters run on the first read and bump it then. Replacing the
 * whole buffer drops the waiting painters, but changing one pixel runs them first.
 */
#include "platform/render/texture.h"

#include "platform/render/sprite.h"

#include <atomic>

namespace sm {

uint64_t Texture::nextUid() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

Texture::Texture(int width, int height, uint32_t rgba) {
    m_width = width > 0 ? width : 1;
    m_height = height > 0 ? height : 1;
    m_pixels.resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4);
    for (size_t i = 0; i < m_pixels.size(); i += 4) {
        // The colour is packed with red in the top byte: 0xff8000ff gives r 255, g 128, b 0, a
        // 255.
        m_pixels[i] = static_cast<uint8_t>(rgba >> 24);
        m_pixels[i + 1] = static_cast<uint8_t>(rgba >> 16);
        m_pixels[i + 2] = static_cast<uint8_t>(rgba >> 8);
        m_pixels[i + 3] = static_cast<uint8_t>(rgba);
    }
}

void Texture::deferPaint(std::function<void(std::vector<uint8_t>&)> paint) {
    if (paint) m_deferred.push_back(std::move(paint));
}

void Texture::paintDeferred() const {
    // Taken first: a painter that reads the texture sees the pixels as they stand.
    auto painters = std::move(m_deferred);
    // A moved-from vector need not be empty; a leftover entry would make settle() call back in
    // here when a painter reads the texture.
    m_deferred.clear();
    for (auto& paint : painters) paint(m_pixels);
    ++m_version;
}

bool Texture::setPixels(int width, int height, std::vector<uint8_t> rgba) {
    if (width <= 0 || height <= 0) return false;
    if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return false;
    // New pixels replace whatever painting was still waiting.
    m_deferred.clear();
    m_width = width;
    m_height = height;
    m_pixels = std::move(rgba);
    ++m_version;
    return true;
}

void Texture::setPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    // Waiting painters must run before the write, or they would later paint over this pixel.
    settle();
    uint8_t* p =
        &m_pixels[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
    ++m_version;
}

std::shared_ptr<Sprite> Sprite::fromTexture(std::shared_ptr<Texture> texture, float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    // Read before the move below empties the pointer; without a texture the sprite keeps its
    // default size.
    if (texture) s->pixelSize = {static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    s->texture = std::move(texture);
    s->pixelsPerUnit = pixelsPerUnit;
    return s;
}

} // namespace sm
