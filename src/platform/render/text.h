// Text labels. Under a canvas, a screen text in canvas units; elsewhere, a world text in the
// object's xy plane (facing -z) in local units. Lines break at '\n' and, with `wrap`, at the box
// width. Fonts by name: "bold" (the default) and "regular" (DejaVu Sans), or any TTF in
// content/fonts/<name>.ttf.
#pragma once

#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/render/canvas.h"

#include <string>
#include <tuple>

namespace sm {

enum class TextAlign : int { Left = 0, Center = 1, Right = 2 };
SM_NAMED_ENUM_FIELD(TextAlign, "left", "center", "right");

class Text : public Behaviour {
public:
    std::string text;
    Color color{1, 1, 1, 1};
    float fontSize = 36; // em size in local units (canvas units in a canvas)
    std::string font = "bold";
    TextAlign alignment = TextAlign::Center;
    Vec2 size{400, 100}; // layout box in local units, centred on the pivot
    Vec2 pivot{0.5f, 0.5f};
    bool wrap = false;              // break lines at the box width
    Color outlineColor{0, 0, 0, 0}; // drawn around the glyphs when alpha > 0
    float lineSpacing = 1;          // multiple of the font's line height
    int sortingOrder = 0;           // world text: higher draws later among transparent things

    static constexpr auto fields = std::tuple{
        field("text", &Text::text),
        field("color", &Text::color),
        field("fontSize", &Text::fontSize),
        field("font", &Text::font),
        field("alignment", &Text::alignment),
        field("size", &Text::size),
        field("pivot", &Text::pivot),
        field("wrap", &Text::wrap),
        field("outlineColor", &Text::outlineColor),
        field("lineSpacing", &Text::lineSpacing),
        field("sortingOrder", &Text::sortingOrder),
    };

    // The layout box in local units: x min, y min, width, height.
    Rect rect() const { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }
};

} // namespace sm
