/*
 * Builds materials from JSON text and answers lookups of their named properties. fromJson fills a
 * fresh Material key by key and gives up at the first bad entry, so a caller gets a complete
 * material or nullptr with a message. Named values go through the setters, which bump a version
 * number. shaderProperties() compares that number with the one its cached block was built from and
 * looks the names up again only when they differ.
 */
#include "platform/render/material.h"

#include "platform/assets.h"
#include "platform/fields.h"
#include "platform/render/texture.h"

#include <nlohmann/json.hpp>

namespace sm {

void Material::setFloat(const std::string& name, float value) {
    m_floats[name] = value;
    ++m_version;
}

float Material::getFloat(const std::string& name, float fallback) const {
    auto it = m_floats.find(name);
    return it == m_floats.end() ? fallback : it->second;
}

void Material::setColor(const std::string& name, Color value) {
    // The main colour lives in the public field alone, so a direct write to `color` and a named
    // read agree.
    if (name == "_Color")
        color = value;
    else
        m_colors[name] = value;
    ++m_version;
}

const Material::ShaderProperties& Material::shaderProperties() const {
    // The cached version starts at 0 and the live one at 1, so the first call fills the block.
    // Writes to public fields such as `color` bump nothing, and need not, as the block holds none
    // of them.
    if (m_cachedVersion != m_version) {
        m_cached.emission = getColor("_EmissionColor", {0, 0, 0, 0});
        m_cached.heightFogStart = getFloat("_HeightFogStart", 0);
        m_cached.heightFogEnd = getFloat("_HeightFogEnd", 0);
        m_cached.smooth = getFloat("_Smooth", 0);
        // An unset "_Cull" reads as 2, which leaves culling on; only 0 turns it off.
        m_cached.cull = getFloat("_Cull", 2) != 0;
        m_cachedVersion = m_version;
    }
    return m_cached;
}

Color Material::getColor(const std::string& name, Color fallback) const {
    if (name == "_Color") return color;
    auto it = m_colors.find(name);
    return it == m_colors.end() ? fallback : it->second;
}

bool Material::hasProperty(const std::string& name) const {
    return name == "_Color" || m_floats.count(name) != 0 || m_colors.count(name) != 0;
}

namespace {

// The FieldTraits loaders need a context. This one refuses object references and drops warnings.
struct NoRefs final : LoadContext {
    SceneObject* resolveObject(const Json&, std::string& error) override {
        error = "materials hold no object references";
        return nullptr;
    }
    void warn(const std::string&, const std::string&) override {}
};

} // namespace

std::shared_ptr<Material> Material::fromJson(const std::string& text, const std::string& sourceName,
                                             std::string& error) {
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test catches.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = sourceName + ": not a JSON object";
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    NoRefs ctx;
    // Returning nullptr from here drops the half-filled material. A bad shader in a source called
    // "wood" reads: wood: "shader": expected "lit" or "unlit".
    auto fail = [&](const std::string& key, const std::string& why) {
        error = sourceName + ": \"" + key + "\": " + why;
        return nullptr;
    };
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        std::string err;
        if (key == "shader") {
            // A value that is not a string becomes "", which matches no name and so ends in the
            // same error.
            const std::string s = v.is_string() ? v.get<std::string>() : "";
            if (s == "lit")
                m->shading = Shading::Lit;
            else if (s == "unlit")
                m->shading = Shading::Unlit;
            else
                return fail(key, "expected \"lit\" or \"unlit\"");
        } else if (key == "blend") {
            const std::string s = v.is_string() ? v.get<std::string>() : "";
            if (s == "opaque")
                m->blend = BlendMode::Opaque;
            else if (s == "transparent")
                m->blend = BlendMode::Transparent;
            else if (s == "additive")
                m->blend = BlendMode::Additive;
            else
                return fail(key, "expected \"opaque\", \"transparent\" or \"additive\"");
        } else if (key == "color") {
            if (!FieldTraits<Color>::load(v, m->color, ctx, err)) return fail(key, err);
        } else if (key == "texture") {
            if (!v.is_string()) return fail(key, "expected a texture name");
            // A texture that can't be had fails the whole material, and the asset lookup's own
            // message is passed on.
            m->mainTexture = Assets::get<Texture>(v.get<std::string>(), err);
            if (!m->mainTexture) return fail(key, err);
        } else if (key == "tiling") {
            if (!FieldTraits<Vec2>::load(v, m->mainTextureScale, ctx, err)) return fail(key, err);
        } else if (key == "offset") {
            if (!FieldTraits<Vec2>::load(v, m->mainTextureOffset, ctx, err)) return fail(key, err);
        } else if (key == "floats") {
            if (!v.is_object()) return fail(key, "expected an object of numbers");
            for (auto f = v.begin(); f != v.end(); ++f) {
                if (!f.value().is_number()) return fail(key + "." + f.key(), "expected a number");
                m->setFloat(f.key(), f.value().get<float>());
            }
        } else if (key == "colors") {
            if (!v.is_object()) return fail(key, "expected an object of colours");
            for (auto c = v.begin(); c != v.end(); ++c) {
                Color col;
                if (!FieldTraits<Color>::load(c.value(), col, ctx, err))
                    return fail(key + "." + c.key(), err);
                // "_Color" in here writes the same field as the top-level "color" key; if both are
                // present, the one visited later wins.
                m->setColor(c.key(), col);
            }
        } else {
            // Unknown keys are errors, so a misspelt key is reported instead of being silently
            // ignored.
            return fail(key, "unknown key (shader, blend, color, texture, tiling, offset, floats, colors)");
        }
    }
    return m;
}

} // namespace sm
