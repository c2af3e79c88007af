#include "platform/render/shelf_packer.h"

namespace sm {

ShelfPacker::ShelfPacker(int width, int height) : m_width(width), m_height(height) {}

std::optional<ShelfPacker::Place> ShelfPacker::add(int w, int h) {
    if (w <= 0 || h <= 0 || w > m_width || h > m_height) return std::nullopt;
    // The snuggest shelf that takes it, so short labels do not use up the tall shelves.
    Shelf* best = nullptr;
    for (Shelf& s : m_shelves)
        if (s.height >= h && m_width - s.used >= w && (!best || s.height < best->height)) best = &s;
    // A shelf more than twice the height wastes most of its row: a new one fits better if there is room.
    const int rounded = (h + 7) / 8 * 8;
    if (best && best->height > 2 * rounded && m_top + rounded <= m_height) best = nullptr;
    if (!best) {
        const int shelfHeight = m_top + rounded <= m_height ? rounded : h;
        if (m_top + shelfHeight > m_height) return std::nullopt;
        m_shelves.push_back({m_top, shelfHeight, 0});
        m_top += shelfHeight;
        best = &m_shelves.back();
    }
    const Place p{best->used, best->y};
    best->used += w;
    return p;
}

void ShelfPacker::clear() {
    m_shelves.clear();
    m_top = 0;
}

} // namespace sm
