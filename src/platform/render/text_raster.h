// Private: turns a label into pixels with SDL_ttf. Glyphs come out white (an alpha mask in RGBA),
// so the renderer tints them with the label's colour without drawing them again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sm {

struct TextRaster {
    int width = 0, height = 0;
    std::vector<uint8_t> fill;    // RGBA, white, rows from the top
    std::vector<uint8_t> outline; // same size; empty without an outline
};

struct TextRasterRequest {
    std::string text;
    std::string font = "bold";
    int pixelSize = 24;
    int align = 1;     // 0 left, 1 centre, 2 right
    int wrapWidth = 0; // pixels; 0: break only at '\n'
    int outline = 0;   // outline thickness in pixels
    float lineSpacing = 1;
};

// Lays out and draws a label. False with `error` when no font can be opened.
bool rasterizeText(const TextRasterRequest& request, TextRaster& out, std::string& error);
// The font file a font name stands for ("" when none exists).
std::string fontPath(const std::string& name);

} // namespace sm
