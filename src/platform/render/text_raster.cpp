/*
 * Turns a text request into white RGBA masks, one for the glyphs and optionally one for their
 * outline. The font name is resolved to a file, the file is opened through a process-wide cache,
 * and the text is split at newlines and then wrapped. The finished lines are measured to fix the
 * image size before anything is drawn, since both masks are allocated from it. The cache is shared
 * without a lock, so calls must not overlap across threads.
 */
#include "platform/render/text_raster.h"

#include "platform/content.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <sstream>

namespace sm {

namespace {

namespace fs = std::filesystem;

const char* const kFontDirs[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/"};

// Outline is part of the key because it is set on the open font itself: the plain and outlined
// forms of one size need separate handles.
struct FontKey {
    std::string path;
    int size;
    int outline;
    // (Spelt out: the web build's C++ library has no three-way comparison of strings.)
    bool operator<(const FontKey& o) const {
        if (path != o.path) return path < o.path;
        return size != o.size ? size < o.size : outline < o.outline;
    }
    // std::list::remove in FontCache::get compares keys with this.
    bool operator==(const FontKey& o) const { return path == o.path && size == o.size && outline == o.outline; }
};

// Open fonts by file, size and outline; the oldest are closed beyond a few dozen.
class FontCache {
public:
    ~FontCache() {
        for (auto& [k, f] : m_fonts)
            TTF_CloseFont(f);
    }
    // The pointer stays owned by the cache and lasts until 48 other keys have been used more
    // recently, so callers fetch it again for each label instead of storing it. A failed open is
    // not remembered and is tried again next time.
    TTF_Font* get(const FontKey& key) {
        if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
        if (auto it = m_fonts.find(key); it != m_fonts.end()) {
            m_order.remove(key);
            m_order.push_front(key);
            return it->second;
        }
        TTF_Font* f = TTF_OpenFont(key.path.c_str(), key.size);
        if (!f) return nullptr;
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        if (key.outline > 0) TTF_SetFontOutline(f, key.outline);
        m_fonts[key] = f;
        m_order.push_front(key);
        // The front is the latest used, so the back is the one to close. The map entry is erased
        // before pop_back because the key is read from the list.
        while (m_order.size() > 48) {
            TTF_CloseFont(m_fonts[m_order.back()]);
            m_fonts.erase(m_order.back());
            m_order.pop_back();
        }
        return f;
    }

private:
    std::map<FontKey, TTF_Font*> m_fonts;
    std::list<FontKey> m_order;
};

FontCache& fonts() {
    static FontCache cache;
    return cache;
}

// The result has at least one line: "" gives one empty line and "a\n" gives "a" and "". Carriage
// returns are dropped, so "\r\n" counts as one break.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else if (c != '\r') {
            cur += c;
        }
    }
    lines.push_back(cur);
    return lines;
}

int widthOf(TTF_Font* f, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Greedy word wrap; a word wider than the box gets a line of its own.
std::vector<std::string> wrapLine(TTF_Font* f, const std::string& line, int width) {
    // A line that fits keeps its spacing exactly. One that is wrapped is rebuilt from its words,
    // so runs of spaces shrink to one and leading spaces vanish.
    if (width <= 0 || widthOf(f, line) <= width) return {line};
    std::vector<std::string> out;
    std::istringstream words(line);
    std::string word, cur;
    while (words >> word) {
        const std::string trial = cur.empty() ? word : cur + " " + word;
        if (!cur.empty() && widthOf(f, trial) > width) {
            out.push_back(cur);
            cur = word;
        } else {
            cur = trial;
        }
    }
    out.push_back(cur);
    return out;
}

// Copies a rendered line's alpha into a mask at (x, y).
void blitAlpha(SDL_Surface* s, std::vector<uint8_t>& mask, int maskW, int maskH, int x, int y) {
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!conv) return;
    for (int row = 0; row < conv->h; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= maskH) continue;
        const auto* src =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) + row * conv->pitch);
        for (int col = 0; col < conv->w; ++col) {
            const int tx = x + col;
            if (tx < 0 || tx >= maskW) continue;
            uint8_t& d = mask[static_cast<size_t>(ty) * static_cast<size_t>(maskW) + static_cast<size_t>(tx)];
            // Taking the larger alpha keeps earlier pixels where tight line spacing makes lines
            // overlap; plain copying would cut them off with the new line's transparent pixels.
            d = std::max(d, static_cast<uint8_t>(src[col] >> 24));
        }
    }
    SDL_FreeSurface(conv);
}

std::vector<uint8_t> whiteRgba(const std::vector<uint8_t>& mask) {
    std::vector<uint8_t> out(mask.size() * 4, 255);
    for (size_t i = 0; i < mask.size(); ++i)
        out[i * 4 + 3] = mask[i];
    return out;
}

} // namespace

std::string fontPath(const std::string& name) {
    std::error_code ec;
    // Names failing this test skip both content folders and go on to the DejaVu files. Other names
    // search the open content first, so a "regular.ttf" there replaces the system font.
    const bool safe = !name.empty() && name.find("..") == std::string::npos && name.front() != '/';
    if (safe && Content::isOpen()) {
        const fs::path p = fs::path(Content::dir()) / "fonts" / (name + ".ttf");
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    if (safe) {
        const fs::path p = fs::path(SKETCHMOBILE_DEFAULT_CONTENT_DIR) / "fonts" / (name + ".ttf");
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    // Any name other than "regular" falls back to bold, so an unknown font still draws when DejaVu
    // is installed.
    const char* file = name == "regular" ? "DejaVuSans.ttf" : "DejaVuSans-Bold.ttf";
    for (const char* dir : kFontDirs) {
        const fs::path p = fs::path(dir) / file;
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

bool rasterizeText(const TextRasterRequest& req, TextRaster& out, std::string& error) {
    out = {};
    const std::string path = fontPath(req.font);
    if (path.empty()) {
        error = "no font for '" + req.font + "' (install fonts-dejavu-core or add content/fonts/" + req.font +
                ".ttf)";
        return false;
    }
    const int size = std::clamp(req.pixelSize, 2, 512);
    TTF_Font* font = fonts().get({path, size, 0});
    if (!font) {
        error = std::string("cannot open font ") + path + ": " + TTF_GetError();
        return false;
    }
    // If the outlined font cannot be opened, the label is still drawn and out.outline stays empty.
    TTF_Font* outlineFont = req.outline > 0 ? fonts().get({path, size, req.outline}) : nullptr;
    std::vector<std::string> lines;
    for (const auto& l : splitLines(req.text))
        for (auto& w : wrapLine(font, l, req.wrapWidth))
            lines.push_back(std::move(w));
    // Room for the outline plus one spare pixel on each side.
    const int pad = req.outline + 1;
    const int lineSkip =
        std::max(1, static_cast<int>(static_cast<float>(TTF_FontLineSkip(font)) * req.lineSpacing + 0.5f));
    const int fontHeight = TTF_FontHeight(font);
    int maxW = 0;
    for (const auto& l : lines)
        maxW = std::max(maxW, widthOf(font, l));
    out.width = std::max(1, maxW + 2 * pad);
    // The last line takes the full font height, not a line skip: 3 lines with skip 42, height 28
    // and pad 3 give 84 + 28 + 6 = 118.
    out.height = std::max(1, lineSkip * (static_cast<int>(lines.size()) - 1) + fontHeight + 2 * pad);
    std::vector<uint8_t> fill(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    std::vector<uint8_t> rim;
    if (outlineFont) rim.assign(fill.size(), 0);
    const SDL_Color white{255, 255, 255, 255};
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const int w = widthOf(font, lines[i]);
        // With maxW 100, w 60 and pad 1, left starts at 1, centre at 21 and right at 41.
        const int x = pad + (req.align == 0 ? 0 : req.align == 2 ? maxW - w : (maxW - w) / 2);
        const int y = pad + static_cast<int>(i) * lineSkip;
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, lines[i].c_str(), white)) {
            blitAlpha(s, fill, out.width, out.height, x, y);
            SDL_FreeSurface(s);
        }
        if (outlineFont)
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(outlineFont, lines[i].c_str(), white)) {
                // Outlined glyphs extend by the outline thickness on every side, so shifting up
                // and left by that much centres them behind the fill.
                blitAlpha(s, rim, out.width, out.height, x - req.outline, y - req.outline);
                SDL_FreeSurface(s);
            }
    }
    out.fill = whiteRgba(fill);
    if (outlineFont) out.outline = whiteRgba(rim);
    return true;
}

} // namespace sm
