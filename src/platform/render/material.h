// Materials: how a surface looks. A colour, a main texture with offset and tiling, a shading model,
// a blend mode and named float and colour properties. Loaded by name from
// content/materials/<name>.json:
//   {"shader": "lit" | "unlit", "blend": "opaque" | "transparent" | "additive",
//    "color": "#rrggbb" or [r, g, b, a], "texture": "<texture name>", "tiling": [x, y],
//    "offset": [x, y], "floats": {"_Smooth": 1}, "colors": {"_EmissionColor": [r, g, b]}}
// Properties the shaders read: "_Smooth" (1: smooth normals; default flat facets), "_Cull"
// (0: draw both sides; default back faces culled), "_EmissionColor" (added light),
// "_HeightFogStart" / "_HeightFogEnd" (world heights over which the surface fades in from the fog
// colour), "_Color" (the main colour). Other names are kept for game code to read back.
#pragma once

#include "platform/math.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace sm {

class Texture;

enum class Shading : int { Lit = 0, Unlit = 1 };
enum class BlendMode : int { Opaque = 0, Transparent = 1, Additive = 2 };

class Material {
public:
    Shading shading = Shading::Lit;
    BlendMode blend = BlendMode::Opaque;
    Color color{1, 1, 1, 1};
    std::shared_ptr<Texture> mainTexture;
    Vec2 mainTextureOffset{0, 0};
    Vec2 mainTextureScale{1, 1}; // tiling

    // Named properties ("_Color" reads and writes `color`).
    void setFloat(const std::string& name, float value);
    // The float property, or `fallback` when it was never set.
    float getFloat(const std::string& name, float fallback = 0) const;
    void setColor(const std::string& name, Color value);
    Color getColor(const std::string& name, Color fallback = {0, 0, 0, 0}) const;
    bool hasProperty(const std::string& name) const;

    // A copy with the same values (its own properties).
    std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }
    bool isTransparent() const { return blend != BlendMode::Opaque; }

    // Loads a material from JSON text (see above); nullptr with `error` on a bad file.
    static std::shared_ptr<Material> fromJson(const std::string& text, const std::string& sourceName,
                                              std::string& error);

    const std::map<std::string, float>& floats() const { return m_floats; }
    const std::map<std::string, Color>& colors() const { return m_colors; }

    // The named properties the shaders read, looked up once after each change rather than by name
    // for every instance of every frame.
    struct ShaderProperties {
        Color emission{0, 0, 0, 0};
        float heightFogStart = 0, heightFogEnd = 0;
        float smooth = 0;
        bool cull = true;
    };
    const ShaderProperties& shaderProperties() const;

private:
    std::map<std::string, float> m_floats;
    std::map<std::string, Color> m_colors;
    uint32_t m_version = 1; // bumped by every named property change
    mutable uint32_t m_cachedVersion = 0;
    mutable ShaderProperties m_cached;
};

} // namespace sm
