/*
 * Paints the built-in sprites and tiling textures from formulas. makeBuiltinSprite goes through
 * one shared atlas: the first request for a name runs its painter without pixels to learn the size
 * and borders, reserves a cell and returns a sprite that points at it. The same painter runs again
 * for real when the atlas pixels are first read, perhaps on a helper thread, so painters must give
 * the same picture on every run and share no changing state. The atlas tables have no lock.
 * makeBuiltinTexture stands apart: it fills its pixels at once.
 */
#include "platform/render/builtin_art.h"

#include "platform/math.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <glm/gtc/constants.hpp>
#include <map>
#include <thread>

namespace sm {

namespace {

// Shapes are signed distance functions over a square from -1 to 1 (y up); negative inside.
using Sdf = std::function<float(Vec2)>;

float sdCircle(Vec2 p, Vec2 c, float r) {
    return glm::length(p - c) - r;
}
// Distance to a box with rounded corners. `half` is the outer half size with the rounding
// included, so a larger radius rounds the corners without growing the box. At p = (1, 0) with half
// 0.5 and radius 0.1, q is (0.6, -0.4): the length term gives 0.6, the inner term 0, and taking
// off the radius leaves 0.5, the gap to the side.
float sdBox(Vec2 p, Vec2 c, Vec2 half, float radius) {
    const Vec2 q = glm::abs(p - c) - half + Vec2(radius);
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}
float sdSegment(Vec2 p, Vec2 a, Vec2 b, float r) {
    const Vec2 pa = p - a, ba = b - a;
    // h is the place of the nearest point along the segment, 0 at a and 1 at b; the clamp gives
    // the ends round caps of radius r. The 1e-9 floor keeps the division defined when a equals b,
    // and the shape is then a circle around a.
    const float h = std::clamp(glm::dot(pa, ba) / std::max(1e-9f, glm::dot(ba, ba)), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}
// Takes the squared distance to the nearest edge and a sign from counting crossings, negative
// inside, for outlines wound either way and for dented ones such as stars. Needs at least one
// point, as v[0] is read before the loop. Many callers subtract a small number from the result to
// grow the shape and round its corners.
float sdPolygon(Vec2 p, const std::vector<Vec2>& v) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    // j trails i by one and starts at the last point, so the closing edge is included and callers
    // do not repeat the first point.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // The sign flips for each edge that crosses the level of p on one side of it, upward or
        // downward; an odd count means inside. One comparison is >= and the other <, so an outline
        // passing through a corner exactly level with p counts as one crossing, not two.
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
// Corners of an n-pointed star, outer and inner by turns, starting straight up and going
// anticlockwise. For n = 5 the ten corners are 36 degrees apart: the first at 90 degrees on the
// outer radius, the second at 126 on the inner one.
std::vector<Vec2> starPoints(int n, float outer, float inner, Vec2 c = {0, 0}) {
    std::vector<Vec2> v;
    for (int i = 0; i < 2 * n; ++i) {
        const float a =
            glm::half_pi<float>() + glm::pi<float>() * static_cast<float>(i) / static_cast<float>(n);
        const float r = i % 2 ? inner : outer;
        v.push_back(c + Vec2(std::cos(a), std::sin(a)) * r);
    }
    return v;
}

// Channels from 0 to 1. Colours handed to fill and shade are straight; the ones stored in Art's
// buffer have already been multiplied by their alpha, so the two are not to be mixed.
struct Rgba {
    float r, g, b, a;
};
Rgba hex(uint32_t rgb, float a = 1) {
    return {static_cast<float>((rgb >> 16) & 255) / 255.f, static_cast<float>((rgb >> 8) & 255) / 255.f,
            static_cast<float>(rgb & 255) / 255.f, a};
}
const Rgba kWhite{1, 1, 1, 1};

// While set, pictures are only measured: a painter runs through its layers without painting, so that
// a sprite's size and borders are known before its pixels are needed.
thread_local bool g_measureOnly = false;
// Measuring lasts for the guard's scope and touches the current thread only, so atlas helper
// threads still paint. The destructor clears the flag instead of restoring an earlier value, so an
// inner guard would end an outer one's measuring; guards are not to be nested.
struct MeasureOnly {
    MeasureOnly() { g_measureOnly = true; }
    ~MeasureOnly() { g_measureOnly = false; }
    MeasureOnly(const MeasureOnly&) = delete;
    MeasureOnly& operator=(const MeasureOnly&) = delete;
};

// A picture built from layers painted over each other, in premultiplied floats.
class Art {
public:
    // The mode is read once, so a picture keeps it for life. When measuring, the pixel buffer
    // stays empty and the painting calls must return early.
    Art(int w, int h)
        : m_w(w), m_h(h), m_measureOnly(g_measureOnly),
          m_px(m_measureOnly ? 0 : static_cast<size_t>(w) * static_cast<size_t>(h), Rgba{0, 0, 0, 0}) {}

    // Paints a shape with a colour; `soft` widens the edge (in shape units) for glows.
    Art& fill(const Sdf& sdf, Rgba c, float soft = 0) {
        if (m_measureOnly) return *this;
        const float pixel = 2.0f / static_cast<float>(std::min(m_w, m_h));
        forEach([&](Vec2 p, Rgba& dst) {
            const float d = sdf(p);
            const float edge = pixel + soft;
            // Coverage falls from 1 to 0 across a band of width `edge` centred on the outline:
            // half covered at d = 0, full at d = -edge / 2, none from d = edge / 2. At 128 pixels
            // one pixel is 2 / 128 = 0.0156 units, so a hard edge blends over one pixel and a
            // `soft` of 0.15 over more than ten.
            const float cover = std::clamp(0.5f - d / edge, 0.0f, 1.0f);
            over(dst, c, cover);
        });
        return *this;
    }
    // Paints a colour that varies over the square.
    Art& shade(const Sdf& sdf, const std::function<Rgba(Vec2)>& colourAt) {
        if (m_measureOnly) return *this;
        const float pixel = 2.0f / static_cast<float>(std::min(m_w, m_h));
        forEach([&](Vec2 p, Rgba& dst) {
            const float cover = std::clamp(0.5f - sdf(p) / pixel, 0.0f, 1.0f);
            if (cover > 0) over(dst, colourAt(p), cover);
        });
        return *this;
    }
    std::shared_ptr<Texture> texture() const {
        // A measured picture still needs a texture of the right size, because the atlas reads
        // width and height from it.
        if (m_measureOnly) {
            auto blank = std::make_shared<Texture>(m_w, m_h);
            blank->repeat = false;
            return blank;
        }
        std::vector<uint8_t> out(m_px.size() * 4);
        for (size_t i = 0; i < m_px.size(); ++i) {
            const Rgba& c = m_px[i];
            // Stored straight; the renderer premultiplies on upload. Fully clear pixels keep the
            // colour of the shape so that filtering at the rim shows no dark fringe.
            const float a = c.a;
            // Undoes the premultiplying: a half-transparent red stored as 0.5 with alpha 0.5 goes
            // back to 1. Near zero the division would blow up, so such pixels take white with an
            // alpha that rounds to 0.
            const float inv = a > 1e-6f ? 1.0f / a : 0.0f;
            auto byte = [](float v) {
                return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            };
            out[i * 4 + 0] = a > 1e-6f ? byte(c.r * inv) : 255;
            out[i * 4 + 1] = a > 1e-6f ? byte(c.g * inv) : 255;
            out[i * 4 + 2] = a > 1e-6f ? byte(c.b * inv) : 255;
            out[i * 4 + 3] = byte(a);
        }
        auto t = std::make_shared<Texture>();
        t->setPixels(m_w, m_h, std::move(out));
        t->repeat = false;
        return t;
    }

private:
    template <class F> void forEach(F&& f) {
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) {
                // Samples at pixel centres, with row 0 at the top and y growing upward: in a
                // 128-pixel picture the first pixel is (-0.996, 0.996) and the last (0.996,
                // -0.996). Each axis spans -1 to 1 whatever its length, so a picture that is not
                // square would stretch its shapes.
                const Vec2 p((static_cast<float>(x) + 0.5f) / static_cast<float>(m_w) * 2 - 1,
                             1 - (static_cast<float>(y) + 0.5f) / static_cast<float>(m_h) * 2);
                f(p, m_px[static_cast<size_t>(y) * static_cast<size_t>(m_w) + static_cast<size_t>(x)]);
            }
    }
    // Source-over blending: the new layer's alpha is scaled by its coverage and the old content
    // keeps the share 1 - a. White at half cover on opaque black gives 0.5 grey with alpha 0.5 + 1
    // * 0.5 = 1. Since dst is premultiplied, alpha follows the same rule as the colours.
    static void over(Rgba& dst, Rgba c, float cover) {
        const float a = c.a * cover;
        dst.r = c.r * a + dst.r * (1 - a);
        dst.g = c.g * a + dst.g * (1 - a);
        dst.b = c.b * a + dst.b * (1 - a);
        dst.a = a + dst.a * (1 - a);
    }
    int m_w, m_h;
    // Must stay declared before m_px: members are initialised in the order of declaration, and the
    // size of m_px depends on it.
    bool m_measureOnly;
    std::vector<Rgba> m_px;
};

std::shared_ptr<Sprite> sprite(const Art& art, int size, float border = 0) {
    auto s = Sprite::fromTexture(art.texture(), 100);
    s->pixelSize = {static_cast<float>(size), static_cast<float>(size)};
    s->border = Vec4(border);
    return s;
}

// Side of a sprite in pixels. The atlas works with cells of exactly this size, so a painter that
// returned another one would get a texture of its own.
constexpr int kIcon = 128;

// White icons, drawn inside a margin so that they sit well on round buttons.
std::map<std::string, std::function<void(Art&)>> iconPainters() {
    // Each entry only stores a function; nothing is painted until paintBuiltin calls it with a
    // blank picture. Within the shapes, std::min joins distances into a union, std::max keeps
    // their overlap, and std::max(a, -b) cuts b out of a.
    std::map<std::string, std::function<void(Art&)>> m;
    m["icon_play"] = [](Art& a) {
        a.fill(
            [](Vec2 p) {
                return sdPolygon(p, {{-0.45f, -0.6f}, {-0.45f, 0.6f}, {0.6f, 0}}) - 0.06f;
            },
            kWhite);
    };
    m["icon_pause"] = [](Art& a) {
        a.fill(
            [](Vec2 p) {
                return std::min(sdBox(p, {-0.3f, 0}, {0.14f, 0.55f}, 0.06f),
                                sdBox(p, {0.3f, 0}, {0.14f, 0.55f}, 0.06f));
            },
            kWhite);
    };
    m["icon_close"] = [](Art& a) {
        a.fill(
            [](Vec2 p) {
                return std::min(sdSegment(p, {-0.5f, -0.5f}, {0.5f, 0.5f}, 0.13f),
                                sdSegment(p, {-0.5f, 0.5f}, {0.5f, -0.5f}, 0.13f));
            },
            kWhite);
    };
    m["icon_check"] = [](Art& a) {
        a.fill(
            [](Vec2 p) {
                return std::min(sdSegment(p, {-0.55f, 0.0f}, {-0.15f, -0.4f}, 0.13f),
                                sdSegment(p, {-0.15f, -0.4f}, {0.6f, 0.45f}, 0.13f));
            },
            kWhite);
    };
    m["icon_arrow"] = [](Art& a) {
        a.fill(
            [](Vec2 p) {
                return std::min(sdBox(p, {-0.2f, 0}, {0.4f, 0.13f}, 0.05f),
                                sdPolygon(p, {{0.05f, -0.5f}, {0.05f, 0.5f}, {0.65f, 0}}) - 0.03f);
            },
            kWhite);
    };
    m["icon_back"] = [](Art& a) {
        a.fill(
            [](Vec2 p) {
                // Mirrors the sample point instead of the shape, which turns the shapes of
                // icon_arrow to the left. The numbers below have to stay equal to icon_arrow's for
                // the two to match.
                p.x = -p.x;
                return std::min(sdBox(p, {-0.2f, 0}, {0.4f, 0.13f}, 0.05f),
                                sdPolygon(p, {{0.05f, -0.5f}, {0.05f, 0.5f}, {0.65f, 0}}) - 0.03f);
            },
            kWhite);
    };
    m["icon_restart"] = [](Art& a) {
        a.fill(
            [](Vec2 p) {
                const float ring = std::abs(glm::length(p) - 0.48f) - 0.12f;
                const float ang = std::atan2(p.y, p.x);
                const float gap = (ang > 0.35f && ang < 1.35f) ? 1.0f : -1.0f; // opening at the upper right
                // The ring lies between radii 0.36 and 0.60. Where gap is 1 the max is at least
                // 0.2, well outside, so the ring vanishes between about 20 and 77 degrees.
                // Elsewhere the second term is -0.2, which never wins since ring is at least
                // -0.12.
                const float arc = std::max(ring, gap * 0.2f);
                const float head = sdPolygon(p, {{0.12f, 0.82f}, {0.62f, 0.52f}, {0.16f, 0.22f}}) - 0.02f;
                return std::min(arc, head);
            },
            kWhite);
    };
    m["icon_gear"] = [](Art& a) {
        a.fill(
            [](Vec2 p) {
                const float r = glm::length(p);
                const float ang = std::atan2(p.y, p.x);
                // Radius of the rim at this angle. cos(8 * angle) makes eight teeth, and
                // multiplying by 3 before the clamp flattens the tops and gaps: the rim stays at
                // 0.63 or 0.37 for most of the turn, with short slopes between.
                const float teeth = 0.5f + 0.13f * std::clamp(std::cos(ang * 8.0f) * 3.0f, -1.0f, 1.0f);
                return std::max(r - teeth, -(r - 0.22f));
            },
            kWhite);
    };
    auto speaker = [](Vec2 p) {
        return std::min(sdBox(p, {-0.45f, 0}, {0.14f, 0.2f}, 0.04f),
                        sdPolygon(p, {{-0.4f, -0.2f}, {-0.4f, 0.2f}, {0.0f, 0.55f}, {0.0f, -0.55f}}) - 0.02f);
    };
    m["icon_sound_on"] = [speaker](Art& a) {
        a.fill(
            [speaker](Vec2 p) {
                float d = speaker(p);
                for (float r : {0.32f, 0.55f}) {
                    const float ring = std::abs(glm::length(p - Vec2(0.0f, 0)) - r) - 0.06f;
                    // Keeps the part of each ring where |y| is below 1.1 * x, a wedge of about 48
                    // degrees either side of the rightward axis, so the rings become sound waves.
                    d = std::min(d, std::max(ring, std::abs(p.y) - p.x * 1.1f));
                }
                return d;
            },
            kWhite);
    };
    m["icon_sound_off"] = [speaker](Art& a) {
        a.fill(
            [speaker](Vec2 p) {
                return std::min({speaker(p), sdSegment(p, {0.18f, -0.25f}, {0.62f, 0.25f}, 0.08f),
                                 sdSegment(p, {0.18f, 0.25f}, {0.62f, -0.25f}, 0.08f)});
            },
            kWhite);
    };
    m["icon_vibro"] = [](Art& a) {
        a.fill(
            [](Vec2 p) {
                const float phone = std::max(sdBox(p, {0, 0}, {0.25f, 0.5f}, 0.08f),
                                             -sdBox(p, {0, 0.03f}, {0.16f, 0.36f}, 0.02f));
                const float waves = std::min({sdSegment(p, {-0.45f, -0.3f}, {-0.45f, 0.3f}, 0.05f),
                                              sdSegment(p, {0.45f, -0.3f}, {0.45f, 0.3f}, 0.05f),
                                              sdSegment(p, {-0.62f, -0.18f}, {-0.62f, 0.18f}, 0.05f),
                                              sdSegment(p, {0.62f, -0.18f}, {0.62f, 0.18f}, 0.05f)});
                return std::min(phone, waves);
            },
            kWhite);
    };
    m["icon_lock"] = [](Art& a) {
        a.fill(
            [](Vec2 p) {
                const float body = sdBox(p, {0, -0.22f}, {0.42f, 0.34f}, 0.08f);
                const float shackle =
                    std::max(std::abs(glm::length(p - Vec2(0, 0.15f)) - 0.26f) - 0.08f, -(p.y - 0.1f));
                const float legs = std::min(sdBox(p, {-0.26f, 0.1f}, {0.08f, 0.1f}, 0),
                                            sdBox(p, {0.26f, 0.1f}, {0.08f, 0.1f}, 0));
                const float hole = sdCircle(p, {0, -0.2f}, 0.09f);
                return std::max(std::min({body, shackle, legs}), -hole);
            },
            kWhite);
    };
    m["icon_shop"] = [](Art& a) {
        a.fill(
            [](Vec2 p) {
                const float bag =
                    sdPolygon(p, {{-0.45f, 0.2f}, {0.45f, 0.2f}, {0.52f, -0.55f}, {-0.52f, -0.55f}}) - 0.04f;
                const float handle =
                    std::max(std::abs(glm::length(p - Vec2(0, 0.25f)) - 0.24f) - 0.06f, -(p.y - 0.25f));
                return std::min(bag, handle);
            },
            kWhite);
    };
    m["icon_wrench"] = [](Art& a) {
        a.fill(
            [](Vec2 p) {
                const float handle = sdSegment(p, {-0.45f, -0.45f}, {0.2f, 0.2f}, 0.12f);
                const float head = std::max(sdCircle(p, {0.3f, 0.3f}, 0.3f),
                                            -sdBox(p, {0.45f, 0.45f}, {0.12f, 0.12f}, 0.02f));
                return std::min(handle, head);
            },
            kWhite);
    };
    m["icon_trash"] = [](Art& a) {
        a.fill(
            [](Vec2 p) {
                const float can =
                    sdPolygon(p, {{-0.38f, 0.3f}, {0.38f, 0.3f}, {0.3f, -0.6f}, {-0.3f, -0.6f}}) - 0.03f;
                const float slots = std::min({sdBox(p, {-0.14f, -0.15f}, {0.03f, 0.3f}, 0),
                                              sdBox(p, {0.14f, -0.15f}, {0.03f, 0.3f}, 0),
                                              sdBox(p, {0, -0.15f}, {0.03f, 0.3f}, 0)});
                const float lid = std::min(sdBox(p, {0, 0.42f}, {0.5f, 0.06f}, 0.03f),
                                           sdBox(p, {0, 0.52f}, {0.14f, 0.07f}, 0.03f));
                return std::min(std::max(can, -slots), lid);
            },
            kWhite);
    };
    m["icon_no_signal"] = [](Art& a) {
        a.fill(
            [](Vec2 p) {
                float d = sdCircle(p, {0, -0.45f}, 0.1f);
                for (float r : {0.38f, 0.65f, 0.92f}) {
                    const Vec2 q = p - Vec2(0, -0.45f);
                    const float ring = std::abs(glm::length(q) - r) - 0.07f;
                    d = std::min(d, std::max(ring, std::abs(q.x) - q.y * 0.95f));
                }
                return std::min(d, sdSegment(p, {-0.6f, 0.55f}, {0.6f, -0.6f}, 0.08f));
            },
            kWhite);
    };
    m["icon_finger"] = [](Art& a) {
        auto finger = [](Vec2 p) {
            const float index = sdSegment(p, {-0.05f, 0.1f}, {-0.05f, 0.75f}, 0.14f);
            const float palm = sdBox(p, {0.1f, -0.3f}, {0.36f, 0.38f}, 0.2f);
            const float knuckles =
                std::min({sdCircle(p, {0.2f, 0.05f}, 0.14f), sdCircle(p, {0.42f, -0.02f}, 0.13f)});
            const float thumb = sdSegment(p, {-0.22f, -0.2f}, {-0.5f, 0.05f}, 0.12f);
            return std::min({index, palm, knuckles, thumb});
        };
        // The same hand grown by 0.05 and painted dark first; the white layer over it leaves only
        // a dark rim showing. In the other order the rim would cover the hand.
        a.fill([finger](Vec2 p) { return finger(p) - 0.05f; }, hex(0x2b2b2b));
        a.fill(finger, kWhite);
    };
    // The draw screen's menu: the spin wheel, the duel race, the level preview, and vibration off.
    m["menu_spin"] = [](Art& a) {
        a.fill(
            [](Vec2 p) {
                const Vec2 q = p - Vec2(0, -0.08f);
                const float rim = std::abs(glm::length(q) - 0.56f) - 0.08f;
                float spokes = 1e9f;
                for (int i = 0; i < 4; ++i) {
                    const float ang = glm::pi<float>() * static_cast<float>(i) / 4.0f;
                    const Vec2 d(std::cos(ang) * 0.56f, std::sin(ang) * 0.56f);
                    spokes = std::min(spokes, sdSegment(q, -d, d, 0.05f));
                }
                const float hub = sdCircle(q, {0, 0}, 0.14f);
                const float pointer = sdPolygon(p, {{-0.16f, 0.86f}, {0.16f, 0.86f}, {0, 0.5f}}) - 0.02f;
                return std::min({rim, spokes, hub, pointer});
            },
            kWhite);
    };
    m["menu_race"] = [](Art& a) {
        a.fill(
            [](Vec2 p) {
                const float pole = sdBox(p, {-0.52f, -0.05f}, {0.06f, 0.8f}, 0.03f);
                const float cloth = sdBox(p, {0.06f, 0.38f}, {0.52f, 0.36f}, 0.03f);
                // Checks cut out of the cloth: every other square of a 4 x 3 grid.
                const Vec2 c = (p - Vec2(-0.46f, 0.02f)) / Vec2(0.26f, 0.24f);
                // The grid starts at the cloth's lower left corner, (-0.46, 0.02), with squares of
                // 0.26 by 0.24, so 4 x 3 of them cover it exactly. floor matters left of and below
                // that corner: a cast alone would turn -0.5 into 0 and count the point as in the
                // first square.
                const int cx = static_cast<int>(std::floor(c.x)), cy = static_cast<int>(std::floor(c.y));
                const bool hole = cx >= 0 && cx < 4 && cy >= 0 && cy < 3 && (cx + cy) % 2 == 0;
                // Inside a hole the distance is raised to at least 0.02, more than half a pixel
                // outside at this size, which leaves the pixel clear.
                return std::min(pole, hole ? std::max(cloth, 0.02f) : cloth);
            },
            kWhite);
    };
    m["menu_eye"] = [](Art& a) {
        a.fill(
            [](Vec2 p) {
                const float lids = std::max(sdCircle(p, {0, -0.55f}, 0.85f), sdCircle(p, {0, 0.55f}, 0.85f));
                const float outline = std::abs(lids) - 0.07f;
                const float pupil = sdCircle(p, {0, 0}, 0.2f);
                return std::min(outline, pupil);
            },
            kWhite);
    };
    m["icon_vibro_off"] = [](Art& a) {
        a.fill(
            [](Vec2 p) {
                const float phone = std::max(sdBox(p, {0, 0}, {0.25f, 0.5f}, 0.08f),
                                             -sdBox(p, {0, 0.03f}, {0.16f, 0.36f}, 0.02f));
                return std::min(phone, sdSegment(p, {-0.6f, -0.6f}, {0.6f, 0.6f}, 0.08f));
            },
            kWhite);
    };
    return m;
}


// Workshop art: an item tile per gadget kind and level (the tile's colour and the row of pips tell
// the level apart), the lock cover, its unlock offer and the stop sign of the in-level hints.
const char* const kItemKinds[] = {"wheel", "firework", "glove", "umbrella", "propeller"};

// The kind's picture drawn inside the circle of radius `s` around `c`.
void paintGadgetGlyph(Art& a, int kind, Vec2 c, float s) {
    // Places a shape drawn in the -1 to 1 square at c with scale s. The result is multiplied by s
    // again so that it remains a distance in the picture's units; without that the edges at s =
    // 0.56 would blend over about half a pixel and look jagged.
    auto at = [c, s](const Sdf& f) { return [c, s, f](Vec2 p) { return f((p - c) / s) * s; }; };
    // The numbers are positions in kItemKinds, so the cases and that list must keep the same
    // order; a number outside 0 to 3 is drawn as the propeller.
    switch (kind) {
    case 0:
        a.fill(at([](Vec2 p) { return sdCircle(p, {0, 0}, 0.92f); }), hex(0x2d2d33));
        a.fill(at([](Vec2 p) { return sdCircle(p, {0, 0}, 0.52f); }), hex(0xc9ced6));
        a.fill(at([](Vec2 p) {
                   float d = 1e9f;
                   for (int i = 0; i < 5; ++i) {
                       const float ang = glm::two_pi<float>() * static_cast<float>(i) / 5;
                       d = std::min(d, sdSegment(p, {0, 0}, Vec2(std::cos(ang), std::sin(ang)) * 0.45f, 0.06f));
                   }
                   return d;
               }),
               hex(0x7d8591));
        a.fill(at([](Vec2 p) { return sdCircle(p, {0, 0}, 0.16f); }), hex(0x5a606a));
        break;
    case 1:
        a.fill(at([](Vec2 p) { return sdPolygon(p, {{-0.15f, -0.6f}, {0.0f, -0.95f}, {0.15f, -0.6f}}) - 0.1f; }),
               hex(0xffa000));
        a.fill(at([](Vec2 p) { return sdBox(p, {0, -0.05f}, {0.22f, 0.5f}, 0.06f); }), hex(0xe23b3b));
        a.fill(at([](Vec2 p) { return sdBox(p, {0, -0.05f}, {0.22f, 0.07f}, 0.0f); }), hex(0xffffff));
        a.fill(at([](Vec2 p) { return sdPolygon(p, {{-0.26f, 0.45f}, {0, 0.9f}, {0.26f, 0.45f}}) - 0.02f; }),
               hex(0xffd23a));
        break;
    case 2:
        a.fill(at([](Vec2 p) { return sdBox(p, {-0.05f, 0.1f}, {0.5f, 0.45f}, 0.38f); }), hex(0xd92c2c));
        a.fill(at([](Vec2 p) { return sdCircle(p, {-0.5f, -0.05f}, 0.22f); }), hex(0xb82020));
        a.fill(at([](Vec2 p) { return sdBox(p, {-0.05f, -0.58f}, {0.42f, 0.14f}, 0.06f); }), hex(0xf2f2f2));
        break;
    case 3:
        a.fill(at([](Vec2 p) { return std::max(sdCircle(p, {0, 0.1f}, 0.85f), -(p.y - 0.1f)); }), hex(0x2f8cff));
        a.fill(at([](Vec2 p) {
                   return std::max(std::max(sdCircle(p, {0, 0.1f}, 0.85f), -(p.y - 0.1f)), std::abs(p.x) - 0.25f);
               }),
               hex(0xffffff));
        a.fill(at([](Vec2 p) {
                   const float stick = sdSegment(p, {0, 0.1f}, {0, -0.65f}, 0.05f);
                   const float hook =
                       std::max(std::abs(glm::length(p - Vec2(-0.15f, -0.65f)) - 0.15f) - 0.05f, p.y + 0.65f);
                   return std::min(stick, hook);
               }),
               hex(0x404040));
        break;
    default:
        a.fill(at([](Vec2 p) {
                   float d = 1e9f;
                   for (int i = 0; i < 3; ++i) {
                       const float ang = glm::two_pi<float>() * static_cast<float>(i) / 3 + 0.3f;
                       const Vec2 dir(std::cos(ang), std::sin(ang));
                       d = std::min(d, sdSegment(p, dir * 0.15f, dir * 0.8f, 0.16f));
                   }
                   return d;
               }),
               hex(0xf2b705));
        a.fill(at([](Vec2 p) { return sdCircle(p, {0, 0}, 0.2f); }), hex(0x555555));
        break;
    }
}

std::shared_ptr<Sprite> makeWorkshopArt(const std::string& name) {
    const int n = kIcon;
    // Level colours: slate, green, blue, purple, gold.
    static const uint32_t tiles[5] = {0x8393a7, 0x43a047, 0x1e88e5, 0x8e44d0, 0xf2a900};
    static const uint32_t rims[5] = {0x5d6b7d, 0x2e7d32, 0x1565c0, 0x6a2ca3, 0xc67c00};
    for (int kind = 0; kind < 5; ++kind)
        for (int level = 1; level <= 5; ++level) {
            // Names are built and compared one by one, 25 in all from item_wheel_1 to
            // item_propeller_5, so a level outside 1 to 5 finds no match.
            if (name != std::string("item_") + kItemKinds[kind] + "_" + std::to_string(level)) continue;
            Art a(n, n);
            // Levels count from 1 and the colour tables from 0. The tile painted next is smaller
            // than the rim and raised by 0.04, so 0.12 of the rim shows at the bottom and 0.04 at
            // the top.
            a.fill([](Vec2 p) { return sdBox(p, {0, 0}, {0.96f, 0.96f}, 0.3f); }, hex(rims[level - 1]));
            a.fill([](Vec2 p) { return sdBox(p, {0, 0.04f}, {0.88f, 0.88f}, 0.26f); }, hex(tiles[level - 1]));
            if (level >= 4) // a shine for the rare levels
                a.fill([](Vec2 p) { return sdBox(p, {0, 0.62f}, {0.6f, 0.1f}, 0.1f); }, {1, 1, 1, 0.3f});
            paintGadgetGlyph(a, kind, {0, 0.12f}, 0.56f);
            // One pip per level along the bottom.
            for (int i = 0; i < level; ++i) {
                // Centres the row: three pips stand at -0.3, 0 and 0.3, five run from -0.6 to 0.6.
                const float x = (static_cast<float>(i) - static_cast<float>(level - 1) / 2) * 0.3f;
                // The star's corners are worked out once in the capture, not again for each of the
                // 16384 pixels.
                a.fill([star = starPoints(5, 0.13f, 0.06f, {x, -0.68f})](Vec2 p) { return sdPolygon(p, star); },
                       hex(0xfff3b0));
            }
            return sprite(a, n);
        }
    if (name == "ws_lock") {
        Art a(n, n);
        a.fill([](Vec2 p) { return sdBox(p, {0, 0}, {0.96f, 0.96f}, 0.3f); }, hex(0x3c4150));
        a.fill([](Vec2 p) { return sdBox(p, {0, 0.04f}, {0.88f, 0.88f}, 0.26f); }, hex(0x515869));
        a.fill(
            [](Vec2 p) {
                p = p / 0.55f;
                const float body = sdBox(p, {0, -0.22f}, {0.42f, 0.34f}, 0.08f);
                const float shackle =
                    std::max(std::abs(glm::length(p - Vec2(0, 0.15f)) - 0.26f) - 0.08f, -(p.y - 0.1f));
                const float legs = std::min(sdBox(p, {-0.26f, 0.1f}, {0.08f, 0.1f}, 0),
                                            sdBox(p, {0.26f, 0.1f}, {0.08f, 0.1f}, 0));
                return std::min({body, shackle, legs}) * 0.55f;
            },
            hex(0x9aa3b5));
        return sprite(a, n);
    }
    if (name == "ws_unlock_ad") {
        Art a(n, n);
        a.fill([](Vec2 p) { return sdBox(p, {0, 0}, {0.96f, 0.96f}, 0.3f); }, hex(0xd9731a));
        a.fill([](Vec2 p) { return sdBox(p, {0, 0.04f}, {0.88f, 0.88f}, 0.26f); }, hex(0xff9f2e));
        a.fill([](Vec2 p) { return sdBox(p, {0, 0.05f}, {0.5f, 0.36f}, 0.1f); }, kWhite);
        a.fill([](Vec2 p) { return sdPolygon(p, {{-0.14f, -0.12f}, {-0.14f, 0.22f}, {0.2f, 0.05f}}); },
               hex(0xff9f2e));
        a.fill([](Vec2 p) { return sdSegment(p, {-0.3f, -0.58f}, {0.3f, -0.58f}, 0.07f); }, kWhite);
        return sprite(a, n);
    }
    if (name == "stop_sign") {
        Art a(n, n);
        std::vector<Vec2> oct;
        for (int i = 0; i < 8; ++i) {
            // The half step puts the corners at 22.5 degrees, 67.5 and so on, which gives the sign
            // flat sides at the top, bottom, left and right.
            const float ang = glm::two_pi<float>() * (static_cast<float>(i) + 0.5f) / 8;
            oct.emplace_back(std::cos(ang) * 0.97f, std::sin(ang) * 0.97f);
        }
        a.fill([oct](Vec2 p) { return sdPolygon(p, oct); }, kWhite);
        a.fill([oct](Vec2 p) { return sdPolygon(p / 0.88f, oct) * 0.88f; }, hex(0xd62828));
        a.fill([](Vec2 p) { return sdBox(p, {0, 0}, {0.58f, 0.14f}, 0.05f); }, kWhite);
        return sprite(a, n);
    }
    return nullptr;
}

// Returns a sprite painted in its own colours, or nullptr for an unknown name. The gadget pictures
// repeat many numbers from paintGadgetGlyph, so a changed shape has to be changed in both places
// to stay alike.
std::shared_ptr<Sprite> makeColourful(const std::string& name) {
    const int n = kIcon;
    if (name == "coin") {
        Art a(n, n);
        a.fill([](Vec2 p) { return sdCircle(p, {0, 0}, 0.95f); }, hex(0xd98b00));
        a.fill([](Vec2 p) { return sdCircle(p, {0, 0.05f}, 0.88f); }, hex(0xffc61a));
        a.fill([](Vec2 p) { return std::abs(sdCircle(p, {0, 0.05f}, 0.62f)) - 0.06f; }, hex(0xe8a200));
        a.fill([star = starPoints(5, 0.42f, 0.18f, {0, 0.05f})](Vec2 p) { return sdPolygon(p, star); }, hex(0xfff1a8));
        return sprite(a, n);
    }
    if (name == "rocket") {
        Art a(n, n);
        // The flame comes first with a soft edge of 0.15, so it fades out as a glow while the body
        // and fins painted later stay sharp on top.
        a.fill(
            [](Vec2 p) {
                return sdPolygon(p, {{-0.75f, -0.05f}, {-0.95f, 0.0f}, {-0.75f, 0.05f}}) - 0.12f;
            },
            hex(0xffb000), 0.15f);
        a.fill(
            [](Vec2 p) {
                return sdPolygon(p, {{-0.45f, 0.2f}, {-0.7f, 0.45f}, {-0.7f, 0.2f}}) - 0.02f;
            },
            hex(0xd93030));
        a.fill(
            [](Vec2 p) {
                return sdPolygon(p, {{-0.45f, -0.2f}, {-0.7f, -0.45f}, {-0.7f, -0.2f}}) - 0.02f;
            },
            hex(0xd93030));
        a.fill([](Vec2 p) { return sdBox(p, {-0.1f, 0}, {0.55f, 0.2f}, 0.18f); }, hex(0xf2f2f2));
        a.fill(
            [](Vec2 p) {
                return sdPolygon(p, {{0.35f, 0.2f}, {0.85f, 0}, {0.35f, -0.2f}}) - 0.02f;
            },
            hex(0xd93030));
        a.fill([](Vec2 p) { return sdCircle(p, {0.05f, 0}, 0.11f); }, hex(0x3aa0ff));
        return sprite(a, n);
    }
    if (name == "gadget_wheel") {
        Art a(n, n);
        a.fill([](Vec2 p) { return sdCircle(p, {0, 0}, 0.92f); }, hex(0x2d2d33));
        a.fill([](Vec2 p) { return sdCircle(p, {0, 0}, 0.52f); }, hex(0xc9ced6));
        a.fill([](Vec2 p) { return sdCircle(p, {0, 0}, 0.16f); }, hex(0x7d8591));
        return sprite(a, n);
    }
    if (name == "gadget_firework") {
        Art a(n, n);
        a.fill(
            [](Vec2 p) {
                return sdPolygon(p, {{-0.15f, -0.6f}, {0.0f, -0.95f}, {0.15f, -0.6f}}) - 0.1f;
            },
            hex(0xffa000), 0.1f);
        a.fill([](Vec2 p) { return sdBox(p, {0, -0.05f}, {0.22f, 0.5f}, 0.06f); }, hex(0xe23b3b));
        a.fill([](Vec2 p) { return sdBox(p, {0, -0.05f}, {0.22f, 0.07f}, 0.0f); }, hex(0xffffff));
        a.fill(
            [](Vec2 p) {
                return sdPolygon(p, {{-0.26f, 0.45f}, {0, 0.9f}, {0.26f, 0.45f}}) - 0.02f;
            },
            hex(0xffd23a));
        return sprite(a, n);
    }
    if (name == "gadget_glove") {
        Art a(n, n);
        a.fill([](Vec2 p) { return sdBox(p, {-0.05f, 0.1f}, {0.5f, 0.45f}, 0.38f); }, hex(0xd92c2c));
        a.fill([](Vec2 p) { return sdCircle(p, {-0.5f, -0.05f}, 0.22f); }, hex(0xb82020));
        a.fill([](Vec2 p) { return sdBox(p, {-0.05f, -0.58f}, {0.42f, 0.14f}, 0.06f); }, hex(0xf2f2f2));
        return sprite(a, n);
    }
    if (name == "gadget_umbrella") {
        Art a(n, n);
        a.fill([](Vec2 p) { return std::max(sdCircle(p, {0, 0.1f}, 0.85f), -(p.y - 0.1f)); }, hex(0x2f8cff));
        a.fill(
            [](Vec2 p) {
                return std::max(std::max(sdCircle(p, {0, 0.1f}, 0.85f), -(p.y - 0.1f)),
                                std::abs(p.x) - 0.25f);
            },
            hex(0xffffff));
        a.fill(
            [](Vec2 p) {
                const float stick = sdSegment(p, {0, 0.1f}, {0, -0.65f}, 0.05f);
                const float hook =
                    std::max(std::abs(glm::length(p - Vec2(-0.15f, -0.65f)) - 0.15f) - 0.05f, p.y + 0.65f);
                return std::min(stick, hook);
            },
            hex(0x404040));
        return sprite(a, n);
    }
    if (name == "gadget_propeller") {
        Art a(n, n);
        a.fill(
            [](Vec2 p) {
                float d = 1e9f;
                for (int i = 0; i < 3; ++i) {
                    const float ang = glm::two_pi<float>() * static_cast<float>(i) / 3 + 0.3f;
                    const Vec2 dir(std::cos(ang), std::sin(ang));
                    d = std::min(d, sdSegment(p, dir * 0.15f, dir * 0.8f, 0.16f));
                }
                return d;
            },
            hex(0xf2b705));
        a.fill([](Vec2 p) { return sdCircle(p, {0, 0}, 0.2f); }, hex(0x555555));
        return sprite(a, n);
    }
    if (name == "gadget_ragdoll") {
        Art a(n, n);
        a.fill([](Vec2 p) { return sdCircle(p, {0, 0}, 0.85f); }, hex(0xffd07a));
        a.fill(
            [](Vec2 p) {
                return std::min(sdCircle(p, {-0.3f, 0.2f}, 0.1f), sdCircle(p, {0.3f, 0.2f}, 0.1f));
            },
            hex(0x2b2b2b));
        a.fill(
            [](Vec2 p) {
                return std::max(std::abs(glm::length(p - Vec2(0, 0.05f)) - 0.45f) - 0.06f, p.y + 0.15f);
            },
            hex(0x2b2b2b));
        return sprite(a, n);
    }
    return nullptr;
}


// The shop's item frames, tabs and buttons, the spin wheel's wedge and pointer, and the ranking
// board's made-up flags.
std::shared_ptr<Sprite> makeShopArt(const std::string& name) {
    const int n = kIcon;
    const float r = 40.0f / 64.0f;
    // The shackle is kept above y = 0.08 while the body reaches 0.10, so the two layers overlap
    // and no gap shows between them.
    auto lock = [](Art& a, Rgba c) {
        a.fill([](Vec2 p) { return sdBox(p, {0, -0.14f}, {0.3f, 0.24f}, 0.07f); }, c);
        a.fill(
            [](Vec2 p) { return std::max(std::abs(sdCircle(p, {0, 0.12f}, 0.19f)) - 0.065f, -(p.y - 0.08f)); }, c);
    };
    if (name == "frame_locked" || name == "frame_highlight" || name == "frame_owned" || name == "frame_selected") {
        Art a(n, n);
        const float rr = 0.34f;
        // Each frame is a large rounded box with a smaller one on top; the difference in half size
        // is the border, 0.12 for the locked frame and 0.18 for the selected one. The inner radius
        // shrinks too, so that the corners run roughly alongside.
        if (name == "frame_locked") {
            a.fill([rr](Vec2 p) { return sdBox(p, {0, 0}, {0.98f, 0.98f}, rr); }, hex(0x28304a));
            a.fill([rr](Vec2 p) { return sdBox(p, {0, 0}, {0.86f, 0.86f}, rr * 0.85f); }, hex(0x3a4466));
            lock(a, hex(0x8f9bc2));
        } else if (name == "frame_highlight") {
            a.fill([rr](Vec2 p) { return sdBox(p, {0, 0}, {0.98f, 0.98f}, rr); }, hex(0xff9f1a));
            a.fill([rr](Vec2 p) { return sdBox(p, {0, 0}, {0.84f, 0.84f}, rr * 0.85f); }, hex(0xffe066));
            lock(a, hex(0xb86e00));
        } else if (name == "frame_owned") {
            a.fill([rr](Vec2 p) { return sdBox(p, {0, 0}, {0.98f, 0.98f}, rr); }, hex(0xaab6dc));
            a.fill([rr](Vec2 p) { return sdBox(p, {0, 0}, {0.9f, 0.9f}, rr * 0.9f); }, hex(0xf2f5ff));
        } else {
            a.fill([rr](Vec2 p) { return sdBox(p, {0, 0}, {0.98f, 0.98f}, rr); }, hex(0x1f9e45));
            a.fill([rr](Vec2 p) { return sdBox(p, {0, 0}, {0.8f, 0.8f}, rr * 0.8f); }, hex(0xeafff0));
            a.fill([](Vec2 p) { return sdCircle(p, {0.62f, 0.62f}, 0.26f); }, hex(0x1f9e45));
            a.fill(
                [](Vec2 p) {
                    return std::min(sdSegment(p, {0.5f, 0.63f}, {0.59f, 0.53f}, 0.045f),
                                    sdSegment(p, {0.59f, 0.53f}, {0.76f, 0.74f}, 0.045f));
                },
                kWhite);
        }
        return sprite(a, n);
    }
    // Buttons in their own colours (face, lip): a rewarded button swaps its colour for the grey one
    // while no ad is ready, which a tint could not do.
    static const std::map<std::string, std::pair<uint32_t, uint32_t>, std::less<>> faces = {
        {"tab_on", {0x3d7bff, 0x2351b8}},        {"tab_off", {0x4a5270, 0x323850}},
        {"button_green", {0x2fb862, 0x1c7c40}},  {"button_grey", {0x6f7588, 0x4c5162}},
        {"button_orange", {0xf28c28, 0xb35f12}}, {"button_purple", {0x7a4fe0, 0x52309e}}};
    if (const auto look = faces.find(name); look != faces.end()) {
        const auto [face, lip] = look->second;
        Art a(n, n);
        // The lip fills the whole square and the face leaves its lowest 0.18 uncovered, since 0.09
        // - 0.91 = -0.82: about 11.5 pixels of the lip colour show along the bottom.
        a.fill([r](Vec2 p) { return sdBox(p, {0, 0}, {1, 1}, r); }, hex(lip));
        a.fill([r](Vec2 p) { return sdBox(p, {0, 0.09f}, {1, 0.91f}, r); }, hex(face));
        a.fill([](Vec2 p) { return sdBox(p, {0, 0.62f}, {0.5f, 0.08f}, 0.08f); }, {1, 1, 1, 0.25f});
        return sprite(a, n, 44);
    }
    if (name == "ad_badge" || name == "ad_badge_off") {
        // The mark of a rewarded ad: a play sign on a disc, orange while an ad is ready, grey while not.
        const bool on = name == "ad_badge";
        Art a(n, n);
        a.fill([](Vec2 p) { return sdCircle(p, {0, 0}, 0.97f); }, hex(on ? 0xc25f00 : 0x4c5162));
        a.fill([](Vec2 p) { return sdCircle(p, {0, 0.05f}, 0.88f); }, hex(on ? 0xff8a1a : 0x7a8191));
        a.fill([](Vec2 p) { return sdPolygon(p, {{-0.3f, 0.48f}, {-0.3f, -0.38f}, {0.46f, 0.05f}}) - 0.05f; },
               on ? kWhite : Rgba{0.78f, 0.8f, 0.85f, 1});
        return sprite(a, n);
    }
    if (name == "wedge") {
        // One eighth of a disc around the up axis, its tip at the centre of the square.
        Art a(n, n);
        // Half the opening angle, 22.5 degrees, so the wedge spans 45 and eight of them fill a
        // turn.
        const float half = glm::pi<float>() / 8;
        a.fill(
            [half](Vec2 p) {
                const float ang = std::atan2(p.x, p.y);
                // atan2 above takes x before y, so the angle counts from straight up. The angle
                // past the side times the distance from the tip is a length along the arc, close
                // enough to a true distance near the side to give it an even edge at every radius.
                const float side = (std::abs(ang) - half) * glm::length(p);
                return std::max(glm::length(p) - 0.99f, side);
            },
            kWhite);
        return sprite(a, n);
    }
    if (name == "pointer") {
        Art a(n, n);
        a.fill([](Vec2 p) { return sdPolygon(p, {{-0.62f, 0.75f}, {0.62f, 0.75f}, {0, -0.85f}}) - 0.08f; },
               hex(0x7a4a00));
        a.fill([](Vec2 p) { return sdPolygon(p, {{-0.5f, 0.68f}, {0.5f, 0.68f}, {0, -0.68f}}) - 0.04f; },
               hex(0xffc61a));
        return sprite(a, n);
    }
    // Takes exactly flag_0 to flag_7; the length and digit checks keep the index below inside the
    // table.
    if (name.rfind("flag_", 0) == 0 && name.size() == 6 && name[5] >= '0' && name[5] <= '7') {
        // Made-up flags: three bands, across or upright, in bright colours.
        static const uint32_t bands[8][3] = {
            {0x2a6fdb, 0xffffff, 0xe8413c}, {0x1f9e45, 0xffd43b, 0x2a6fdb}, {0xe8413c, 0xffffff, 0xe8413c},
            {0x6c3fc4, 0xffd43b, 0x6c3fc4}, {0xff8a1a, 0xffffff, 0x1f9e45}, {0x16213e, 0xe8413c, 0xffd43b},
            {0x25b8c4, 0xffffff, 0x25b8c4}, {0xd9305c, 0x16213e, 0xffffff}};
        const int k = name[5] - '0';
        const bool upright = k % 2 == 1;
        Art a(n, n);
        for (int b = 0; b < 3; ++b) {
            const float lo = -1 + 2.0f * static_cast<float>(b) / 3, hi = -1 + 2.0f * static_cast<float>(b + 1) / 3;
            a.fill(
                [=](Vec2 p) {
                    // t grows rightward for upright bands and downward for the others, so band 0,
                    // from -1 to -0.333, is at the left or at the top.
                    const float t = upright ? p.x : -p.y;
                    return std::max(sdBox(p, {0, 0}, {1, 1}, 0.12f), std::max(lo - t, t - hi));
                },
                hex(bands[k][b]));
        }
        return sprite(a, n);
    }
    return nullptr;
}

} // namespace

// Lists names makeBuiltinSprite knows. The first block is written by hand and has to follow the
// painters, while the icons come from iconPainters and the item tiles from kItemKinds. It comes to
// 93 names, and the atlas has 96 cells: more than three further ones need more rows there, or the
// last sprites asked for get textures of their own.
std::vector<std::string> builtinSpriteNames() {
    std::vector<std::string> names = {"white",           "rounded",
                                      "rounded_outline", "button",
                                      "circle",          "ring",
                                      "badge",           "star",
                                      "particle",        "spark",
                                      "shadow",          "coin",
                                      "rocket",          "gadget_wheel",
                                      "gadget_firework", "gadget_glove",
                                      "gadget_umbrella", "gadget_propeller",
                                      "gadget_ragdoll",  "traffic_light_0",
                                      "traffic_light_1", "traffic_light_2",
                                      "frame_locked",
                                      "frame_highlight", "frame_owned",
                                      "frame_selected",  "tab_on",
                                      "tab_off",         "button_green",
                                      "button_grey",     "button_orange",
                                      "button_purple",   "ad_badge",
                                      "ad_badge_off",    "wedge",
                                      "pointer"};
    for (int k = 0; k < 8; ++k)
        names.push_back("flag_" + std::to_string(k));
    for (const auto& [name, painter] : iconPainters())
        names.push_back(name);
    for (const char* kind : kItemKinds)
        for (int level = 1; level <= 5; ++level) names.push_back(std::string("item_") + kind + "_" + std::to_string(level));
    for (const char* name : {"ws_lock", "ws_unlock_ad", "stop_sign"}) names.push_back(name);
    return names;
}

namespace {

// Finds the painter for a name and runs it, returning a sprite with a texture of its own, or
// nullptr when no family knows the name. Whether pixels are painted depends on the thread's
// measuring flag. It changes nothing shared, so several threads may run it at once.
std::shared_ptr<Sprite> paintBuiltin(const std::string& name) {
    if (name == "white") {
        Art a(kIcon, kIcon);
        a.fill([](Vec2) { return -1.0f; }, kWhite);
        return sprite(a, kIcon);
    }
    if (name == "rounded" || name == "rounded_outline" || name == "button") {
        // Corner radius 40 of 128 pixels; the borders (44) cover the corners so the middle stretches.
        const int n = 128;
        Art a(n, n);
        const float r = 40.0f / 64.0f;
        if (name == "rounded") {
            a.fill([r](Vec2 p) { return sdBox(p, {0, 0}, {1, 1}, r); }, kWhite);
        } else if (name == "rounded_outline") {
            a.fill(
                [r](Vec2 p) {
                    return std::abs(sdBox(p, {0, 0}, {0.9f, 0.9f}, r * 0.9f)) - 0.09f;
                },
                kWhite);
        } else {
            // A lip along the bottom: the tint shows lighter on the face and darker below it.
            a.fill([r](Vec2 p) { return sdBox(p, {0, 0}, {1, 1}, r); }, {0.72f, 0.72f, 0.72f, 1});
            a.fill([r](Vec2 p) { return sdBox(p, {0, 0.09f}, {1, 0.91f}, r); }, kWhite);
            a.fill([](Vec2 p) { return sdBox(p, {0, 0.62f}, {0.5f, 0.08f}, 0.08f); }, {1, 1, 1, 0.35f});
        }
        return sprite(a, n, 44);
    }
    // Any name with this prefix is accepted. The last character picks the lamp, and one other than
    // 0, 1 or 2 matches none, which leaves all three dim.
    if (name.rfind("traffic_light_", 0) == 0) {
        // A dark housing with three lamps, top to bottom red, amber, green; face k lights lamp k.
        const int lit = name.back() - '0';
        const int n = kIcon;
        Art a(n, n);
        a.fill([](Vec2 p) { return sdBox(p, {0, 0}, {0.42f, 0.97f}, 0.3f); }, {0.16f, 0.17f, 0.2f, 1});
        const Rgba on[3] = {{0.95f, 0.22f, 0.2f, 1}, {1.0f, 0.72f, 0.1f, 1}, {0.25f, 0.9f, 0.35f, 1}};
        for (int k = 0; k < 3; ++k) {
            const float y = 0.6f - 0.6f * static_cast<float>(k);
            const Rgba off{on[k].r * 0.3f, on[k].g * 0.3f, on[k].b * 0.3f, 1};
            a.fill([y](Vec2 p) { return sdCircle(p, {0, y}, 0.26f); }, k == lit ? on[k] : off);
        }
        return sprite(a, n);
    }
    if (name == "circle" || name == "ring" || name == "badge" || name == "star" || name == "particle" ||
        name == "spark" || name == "shadow") {
        const int n = kIcon;
        Art a(n, n);
        if (name == "circle") a.fill([](Vec2 p) { return sdCircle(p, {0, 0}, 0.97f); }, kWhite);
        if (name == "ring")
            a.fill([](Vec2 p) { return std::abs(sdCircle(p, {0, 0}, 0.85f)) - 0.12f; }, kWhite);
        if (name == "badge") {
            a.fill([](Vec2 p) { return sdCircle(p, {0, 0}, 0.97f); }, {0.75f, 0.75f, 0.75f, 1});
            a.fill([](Vec2 p) { return sdCircle(p, {0, 0.04f}, 0.84f); }, kWhite);
        }
        if (name == "star")
            a.fill(
                [star = starPoints(5, 0.98f, 0.42f, {0, -0.05f})](Vec2 p) { return sdPolygon(p, star) + 0.0f; },
                kWhite);
        if (name == "particle") {
            // The shape is the unit disc and the alpha comes from the second function: t falls
            // from 1 at the centre to 0 at the rim, and t * t * (3 - 2 * t) levels off at both
            // ends. Half way out it is 0.5, at three quarters 0.156.
            a.shade([](Vec2 p) { return glm::length(p) - 1.0f; },
                    [](Vec2 p) {
                        const float t = std::clamp(1.0f - glm::length(p), 0.0f, 1.0f);
                        return Rgba{1, 1, 1, t * t * (3 - 2 * t)};
                    });
        }
        if (name == "spark") {
            a.shade([](Vec2 p) { return glm::length(p) - 1.0f; },
                    [](Vec2 p) {
                        const float r = glm::length(p);
                        const float core = std::clamp(1.0f - r * 2.2f, 0.0f, 1.0f);
                        // The smaller of |x| and |y| is the distance to the nearer axis, and a ray
                        // is gone 0.125 away from it. The factor 1 - r fades the rays towards the
                        // rim.
                        const float rays =
                            std::clamp(1.0f - std::min(std::abs(p.x), std::abs(p.y)) * 8.0f, 0.0f, 1.0f) *
                            (1 - r);
                        return Rgba{1, 1, 1, std::clamp(core + rays, 0.0f, 1.0f)};
                    });
        }
        if (name == "shadow") {
            a.shade([](Vec2 p) { return glm::length(p) - 1.0f; },
                    [](Vec2 p) {
                        const float t = std::clamp(1.0f - glm::length(p), 0.0f, 1.0f);
                        return Rgba{0, 0, 0, 0.6f * t};
                    });
        }
        return sprite(a, n);
    }
    // The families are asked in turn and each answers nullptr for a foreign name, so a name used
    // in two of them would be drawn by the first.
    if (auto s = makeColourful(name)) return s;
    if (auto s = makeShopArt(name)) return s;
    if (auto s = makeWorkshopArt(name)) return s;
    const auto painters = iconPainters();
    if (auto it = painters.find(name); it != painters.end()) {
        Art a(kIcon, kIcon);
        it->second(a);
        return sprite(a, kIcon);
    }
    return nullptr;
}

// All built-in sprites share one texture, so a screen of panels, buttons and icons batches into
// few draw calls. Cells are 128 pixels with a 4-pixel gutter that repeats the cell's edge, so
// that smaller mipmap levels do not bleed one sprite into the next.
class Atlas {
public:
    static constexpr int kGutter = 4;
    // A cell is 136 pixels wide with its gutter on both sides, which makes the atlas 1088 by 1632
    // pixels.
    static constexpr int kCell = kIcon + 2 * kGutter;
    static constexpr int kColumns = 8;
    static constexpr int kRows = 12;

    Atlas() : m_texture(std::make_shared<Texture>(kCell * kColumns, kCell * kRows, 0xffffff00u)) {
        m_texture->repeat = false;
    }

    // Returns the sprite for a name, the same object each time it is asked for. Unknown names give
    // nullptr and are not remembered, so each such request runs the search again.
    std::shared_ptr<Sprite> get(const std::string& name) {
        if (auto it = m_sprites.find(name); it != m_sprites.end()) return it->second;
        // The painter's dry run gives the sprite's size and borders; its pixels are painted into the
        // atlas only when the atlas is first read (a frame draws from it or a test looks).
        std::shared_ptr<Sprite> shape;
        {
            // The braces end the measuring before the code below: a paintBuiltin call meant to
            // paint would give an empty picture while the guard lived.
            MeasureOnly measuring;
            shape = paintBuiltin(name);
        }
        if (!shape) return nullptr;
        if (m_next >= kColumns * kRows || shape->texture->width() != kIcon || shape->texture->height() != kIcon) {
            std::shared_ptr<Sprite> painted = paintBuiltin(name);
            m_sprites[name] = painted; // no room: the sprite keeps a texture of its own
            return painted;
        }
        // Cells are handed out row by row: the tenth one, m_next = 9, lies at column 1 of row 1,
        // pixel (136, 136).
        const int cx = (m_next % kColumns) * kCell, cy = (m_next / kColumns) * kCell;
        ++m_next;
        const int w = m_texture->width();
        // Only the first waiting cell asks for a paint; later ones join the list it will work
        // through. The test has to come before the push_back, or the list would never be empty
        // here. The callback keeps a plain `this`, which holds because the one Atlas lives in a
        // static.
        if (m_pending.empty()) m_texture->deferPaint([this](std::vector<uint8_t>& px) { paintPending(px); });
        m_pending.push_back({name, cx, cy});
        auto s = std::make_shared<Sprite>(*shape);
        s->texture = m_texture;
        const float W = static_cast<float>(w), H = static_cast<float>(m_texture->height());
        const float x0 = static_cast<float>(cx + kGutter), y0 = static_cast<float>(cy + kGutter);
        // Rows run from the top in the pixels; v runs from the bottom.
        s->rect = {x0 / W, 1 - (y0 + kIcon) / H, (x0 + kIcon) / W, 1 - y0 / H};
        m_sprites[name] = s;
        return s;
    }

private:
    struct Cell {
        std::string name;
        int x, y;
    };

    // The cells asked for since the atlas was last read, painted side by side: each writes only
    // its own cell and gutter.
    void paintPending(std::vector<uint8_t>& px) {
        // Takes the waiting cells over before painting. A moved-from vector is not promised to be
        // empty, so clear() makes sure of it; get() relies on an empty list to ask for the next
        // paint.
        const std::vector<Cell> cells = std::move(m_pending);
        m_pending.clear();
        if (cells.empty()) return;
        const int w = m_texture->width();
        // Hands out cells to the threads: each next++ gives an index to one thread only, so no
        // cell is painted twice and a fast thread takes more of them.
        std::atomic<size_t> next{0};
        const auto work = [&] {
            for (size_t i = next++; i < cells.size(); i = next++) {
                const Cell& c = cells[i];
                // A cell is listed only after its measuring run returned a sprite, so the result
                // is not null here.
                const std::shared_ptr<Sprite> painted = paintBuiltin(c.name);
                const std::vector<uint8_t>& src = painted->texture->pixels();
                for (int y = -kGutter; y < kIcon + kGutter; ++y)
                    for (int x = -kGutter; x < kIcon + kGutter; ++x) {
                        // Positions in the gutter are pulled back to the nearest pixel of the
                        // picture: x = -3 reads column 0 and x = 130 column 127. Each corner pixel
                        // thus also fills a 4 by 4 block.
                        const int sx = std::clamp(x, 0, kIcon - 1), sy = std::clamp(y, 0, kIcon - 1);
                        const uint8_t* from =
                            &src[(static_cast<size_t>(sy) * kIcon + static_cast<size_t>(sx)) * 4];
                        uint8_t* to = &px[(static_cast<size_t>(c.y + kGutter + y) * static_cast<size_t>(w) +
                                           static_cast<size_t>(c.x + kGutter + x)) *
                                          4];
                        std::copy_n(from, 4, to);
                    }
            }
        };
        // The calling thread works too, so one helper fewer is started: 10 cells on 8 cores need
        // 7. hardware_concurrency may return 0, which max turns into 1, and cells is not empty
        // here, so the subtraction cannot wrap below zero.
        const size_t helpers =
            std::min<size_t>(cells.size(), std::max(1u, std::thread::hardware_concurrency())) - 1;
        std::vector<std::thread> threads;
        for (size_t i = 0; i < helpers; ++i)
            threads.emplace_back(work);
        work();
        // Must finish before the function returns, as the threads use `cells`, `next` and `px` by
        // reference.
        for (std::thread& t : threads)
            t.join();
    }

    std::shared_ptr<Texture> m_texture;
    std::map<std::string, std::shared_ptr<Sprite>> m_sprites;
    std::vector<Cell> m_pending;
    // Next free cell; it only grows, and cells are never given back.
    int m_next = 0;
};

Atlas& atlas() {
    static Atlas a;
    return a;
}

} // namespace

std::shared_ptr<Sprite> makeBuiltinSprite(const std::string& name) {
    return atlas().get(name);
}

std::vector<std::string> builtinTextureNames() {
    return {"white", "checker", "road", "water", "grid"};
}

// Returns a new texture on each call, or nullptr for an unknown name. The patterns are laid out to
// tile, so a change to their spacing has to keep whole repeats within the 128 pixels.
std::shared_ptr<Texture> makeBuiltinTexture(const std::string& name) {
    // A fixed hash of the coordinates, not a random source: the same pixel gives the same value
    // from 0 to 1 on each run. Unsigned arithmetic lets the products wrap without undefined
    // behaviour.
    auto noise = [](int x, int y) {
        uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
    };
    const int n = 128;
    std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4);
    auto put = [&](int x, int y, float r, float g, float b) {
        uint8_t* p = &px[(static_cast<size_t>(y) * n + static_cast<size_t>(x)) * 4];
        p[0] = static_cast<uint8_t>(std::clamp(r, 0.0f, 1.0f) * 255);
        p[1] = static_cast<uint8_t>(std::clamp(g, 0.0f, 1.0f) * 255);
        p[2] = static_cast<uint8_t>(std::clamp(b, 0.0f, 1.0f) * 255);
        p[3] = 255;
    };
    // Plain white needs no pattern, so 4 x 4 pixels do; the loop below does not know this name and
    // would return nullptr.
    if (name == "white") return std::make_shared<Texture>(4, 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float fx = static_cast<float>(x) / n, fy = static_cast<float>(y) / n;
            if (name == "checker") {
                // Squares of 16 pixels, 8 along each side. The even count lets the pattern carry
                // on across the seam between two copies.
                const bool on = ((x / 16) + (y / 16)) % 2 == 0;
                const float v = on ? 1.0f : 0.82f;
                put(x, y, v, v, v);
            } else if (name == "road") {
                // Light asphalt grain with a dashed centre line along u; tinted by the material.
                const float grain = 0.9f + 0.1f * noise(x, y);
                // In pixels: the line covers rows 61 to 67, and its dashes take the first 39 of
                // every 64 columns, so two dashes fit in the texture.
                const bool line = std::abs(fy - 0.5f) < 0.025f && std::fmod(fx, 0.5f) < 0.3f;
                const float v = line ? 1.0f : grain * 0.86f;
                put(x, y, v, v, v);
            } else if (name == "water") {
                // Four waves along u, each row shifted by a sine of its height so that the crests
                // bend. Both sines make whole turns over the texture, so the pattern joins up with
                // its copies.
                const float w = std::sin((fx * 2 + std::sin(fy * glm::two_pi<float>()) * 0.15f) *
                                         glm::two_pi<float>() * 2);
                const float crest = std::clamp((w - 0.75f) * 4.0f, 0.0f, 1.0f);
                put(x, y, 0.82f + 0.18f * crest, 0.9f + 0.1f * crest, 1.0f);
            } else if (name == "grid") {
                // Lines one pixel wide at the start of each 32-pixel cell. Row and column 0 have
                // one and 127 do not, so tiled copies do not double it at the seam.
                const bool edge = x % 32 == 0 || y % 32 == 0;
                const float v = edge ? 0.75f : 1.0f;
                put(x, y, v, v, v);
            } else {
                return nullptr;
            }
        }
    auto t = std::make_shared<Texture>();
    t->setPixels(n, n, std::move(px));
    t->repeat = true;
    return t;
}

} // namespace sm
