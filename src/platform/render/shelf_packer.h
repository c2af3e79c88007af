// Packs rectangles into a fixed area in rows ("shelves"): each rectangle goes on the lowest shelf
// that is tall enough and has room left, else on a new shelf above the others. Nothing is freed
// one by one; clear() starts over (the caller places again what it still needs).
#pragma once

#include <optional>
#include <vector>

namespace sm {

class ShelfPacker {
public:
    ShelfPacker(int width, int height);

    struct Place {
        int x, y;
    };
    // Where a w x h rectangle goes, or nothing when it does not fit (or is empty).
    std::optional<Place> add(int w, int h);
    void clear();
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    struct Shelf {
        int y, height, used;
    };
    int m_width, m_height;
    int m_top = 0; // the first row above the shelves
    std::vector<Shelf> m_shelves;
};

} // namespace sm
