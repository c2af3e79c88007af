/*
 * Finds textures, sprites, meshes, materials and animation clips by name under the content folder,
 * with art or shapes made in code for some names. registerRenderTypes gives the behaviour classes
 * to BehaviourTypes and one load function per asset type to Assets, which is how the loaders are
 * reached. The loaders share no state: each builds a path from contentDir(), reads the file and
 * returns either a finished asset or nullptr with `error` filled in. A texture or sprite file wins
 * over the built-in of the same name, while a mesh primitive wins over a file.
 */
#include "platform/render/render_types.h"

#include "platform/assets.h"
#include "platform/bounded_file.h"
#include "platform/content.h"
#include "platform/fields.h"
#include "platform/render/animator.h"
#include "platform/render/builtin_art.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/image.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/png_io.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text.h"
#include "platform/render/texture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sm {

namespace {

namespace fs = std::filesystem;

// Asked again at each load instead of being remembered, so an asset loaded after content is opened
// comes from the open folder and not from the default compiled in.
std::string contentDir() {
    return Content::isOpen() ? Content::dir() : std::string(SKETCHMOBILE_DEFAULT_CONTENT_DIR);
}

// Asset names come from content files; keep them inside their folder all the same.
bool isSafeName(const std::string& name, std::string& error) {
    // A zero byte would end the path early once it is passed on as a C string, and a backslash
    // separates folders on some platforms.
    bool ok = !name.empty() && name.front() != '/' && name.find('\\') == std::string::npos &&
              name.find('\0') == std::string::npos;
    // Parts are compared whole: "ui/a..b" passes, "ui/../b" does not.
    for (const auto& part : fs::path(name))
        ok = ok && part != ".." && part != ".";
    if (!ok) error = "bad asset name '" + name + "'";
    return ok;
}

// A content file's text: a regular file of at most 64 MB, as the loader reads scenes.
bool readText(const fs::path& p, std::string& out) {
    // The limit is 67,108,864 bytes. The reason for a failure is dropped, so callers can tell only
    // that there is no text to use.
    std::string reason;
    return readBoundedFile(p.string(), 64u << 20, out, reason) == FileRead::ok;
}

std::shared_ptr<Texture> loadTexture(const std::string& name, std::string& error) {
    if (!isSafeName(name, error)) return nullptr;
    const fs::path file = fs::path(contentDir()) / "textures" / (name + ".png");
    // With an error code, exists() answers false instead of throwing when the folder cannot be
    // looked at, and the built-in art is tried next.
    std::error_code ec;
    if (fs::exists(file, ec)) {
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        // A file that exists but cannot be decoded ends the load here; falling through to a
        // built-in of the same name would hide the broken picture.
        if (!readPng(file.string(), w, h, px, error)) return nullptr;
        auto t = std::make_shared<Texture>();
        t->setPixels(w, h, std::move(px));
        return t;
    }
    if (auto t = makeBuiltinTexture(name)) return t;
    error = "no texture named '" + name + "' (content/textures/" + name + ".png)";
    return nullptr;
}

std::shared_ptr<Sprite> loadSprite(const std::string& name, std::string& error) {
    if (!isSafeName(name, error)) return nullptr;
    const fs::path base = fs::path(contentDir()) / "sprites";
    const fs::path file = base / (name + ".png");
    std::error_code ec;
    if (fs::exists(file, ec)) {
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        if (!readPng(file.string(), w, h, px, error)) return nullptr;
        auto t = std::make_shared<Texture>();
        t->setPixels(w, h, std::move(px));
        // Clamped, so that filtering at one edge of the picture does not mix in the opposite edge.
        t->repeat = false;
        auto s = Sprite::fromTexture(t, 100);
        std::string meta;
        // The JSON beside the picture is optional: without it the sprite has 100 pixels per unit
        // and the borders fromTexture gave it.
        if (readText(base / (name + ".json"), meta)) {
            // Exceptions are off in this parse: bad text comes back as a discarded value, which
            // the next line turns into an error.
            const Json j = Json::parse(meta, nullptr, false);
            if (j.is_discarded() || !j.is_object()) {
                error = (base / (name + ".json")).string() + ": not a JSON object";
                return nullptr;
            }
            if (j.contains("border")) {
                const Json& b = j["border"];
                if (!b.is_array() || b.size() != 4) {
                    error = (base / (name + ".json")).string() +
                            ": \"border\": expected [left, bottom, right, top]";
                    return nullptr;
                }
                // The order left, bottom, right, top is the x, y, z, w that the renderer's nine
                // slices read. An entry that is not a number counts as 0.
                for (size_t i = 0; i < 4; ++i)
                    s->border[static_cast<int>(i)] = b[i].is_number() ? b[i].get<float>() : 0.0f;
            }
            if (j.contains("pixelsPerUnit") && j["pixelsPerUnit"].is_number() &&
                j["pixelsPerUnit"].get<float>() > 0)
                s->pixelsPerUnit = j["pixelsPerUnit"].get<float>();
        }
        return s;
    }
    if (auto s = makeBuiltinSprite(name)) return s;
    error = "no sprite named '" + name + "' (content/sprites/" + name + ".png)";
    return nullptr;
}

// Primitives are tried before the name check because they touch no file, so a content file named
// like a primitive is not read.
std::shared_ptr<Mesh> loadMesh(const std::string& name, std::string& error) {
    if (auto m = Mesh::makePrimitive(name)) return m;
    if (!isSafeName(name, error)) return nullptr;
    const fs::path file = fs::path(contentDir()) / "meshes" / (name + ".json");
    std::string text;
    if (!readText(file, text)) {
        error = "no mesh named '" + name +
                "' (cube, sphere, cylinder, capsule, quad, plane or content/meshes/" + name + ".json)";
        return nullptr;
    }
    const Json j = Json::parse(text, nullptr, false);
    // The lambda returns a plain nullptr, which converts to the empty shared_ptr that loadMesh
    // returns.
    auto fail = [&](const std::string& why) {
        error = file.string() + ": " + why;
        return nullptr;
    };
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    // A missing key succeeds and leaves `out` empty: that is fine for "uv", and the v.empty() test
    // below catches it for "vertices". Ten numbers with a stride of 3 are refused.
    auto floats = [&](const char* key, size_t stride, std::vector<float>& out) {
        if (!j.contains(key)) return true;
        const Json& a = j[key];
        if (!a.is_array() || a.size() % stride != 0) return false;
        for (const Json& v : a) {
            if (!v.is_number()) return false;
            out.push_back(v.get<float>());
        }
        return true;
    };
    std::vector<float> v, uv;
    if (!floats("vertices", 3, v) || v.empty()) return fail("\"vertices\": expected [x, y, z, ...]");
    if (!floats("uv", 2, uv)) return fail("\"uv\": expected [u, v, ...]");
    auto m = std::make_shared<Mesh>();
    m->name = name;
    std::vector<Vec3> verts;
    for (size_t i = 0; i < v.size(); i += 3)
        verts.emplace_back(v[i], v[i + 1], v[i + 2]);
    // Vertices go in before the triangles, whose indices are checked against them.
    m->setVertices(std::move(verts));
    if (!uv.empty()) {
        std::vector<Vec2> t;
        for (size_t i = 0; i < uv.size(); i += 2)
            t.emplace_back(uv[i], uv[i + 1]);
        if (t.size() != m->vertices().size()) return fail("\"uv\": one pair per vertex");
        m->setUv(std::move(t));
    }
    if (!j.contains("triangles") || !j["triangles"].is_array())
        return fail("\"triangles\": expected a list of indices");
    std::vector<int> tris;
    for (const Json& t : j["triangles"]) {
        if (!t.is_number_integer()) return fail("\"triangles\": expected integers");
        tris.push_back(t.get<int>());
    }
    if (!m->setTriangles(std::move(tris)))
        return fail("\"triangles\": three indices per triangle, each inside the vertices");
    // The file format has no normals; they are worked out last, from the finished vertices and
    // triangles.
    m->recalculateNormals();
    return m;
}

std::shared_ptr<Material> loadMaterial(const std::string& name, std::string& error) {
    if (!isSafeName(name, error)) return nullptr;
    const fs::path file = fs::path(contentDir()) / "materials" / (name + ".json");
    std::string text;
    if (!readText(file, text)) {
        // The one material that needs no file; a readable default.json takes its place.
        if (name == "default") return std::make_shared<Material>();
        error = "no material named '" + name + "' (content/materials/" + name + ".json)";
        return nullptr;
    }
    return Material::fromJson(text, file.string(), error);
}

std::shared_ptr<AnimationClip> loadClip(const std::string& name, std::string& error) {
    if (!isSafeName(name, error)) return nullptr;
    const fs::path file = fs::path(contentDir()) / "animations" / (name + ".json");
    std::string text;
    if (!readText(file, text)) {
        error = "no animation named '" + name + "' (content/animations/" + name + ".json)";
        return nullptr;
    }
    return AnimationClip::fromJson(text, file.string(), error);
}

} // namespace

void registerRenderTypes() {
    BehaviourTypes::add<Camera>("Camera");
    BehaviourTypes::add<Light>("Light");
    BehaviourTypes::add<MeshFilter>("MeshFilter");
    BehaviourTypes::add<MeshRenderer>("MeshRenderer");
    BehaviourTypes::add<SpriteRenderer>("SpriteRenderer");
    BehaviourTypes::add<Canvas>("Canvas");
    BehaviourTypes::add<Image>("Image");
    BehaviourTypes::add<Text>("Text");
    BehaviourTypes::add<ParticleSystem>("ParticleSystem");
    BehaviourTypes::add<Animator>("Animator");
    BehaviourTypes::add<AnimatorController>("AnimatorController");
    Assets::setLoader<Texture>(loadTexture);
    Assets::setLoader<Sprite>(loadSprite);
    Assets::setLoader<Mesh>(loadMesh);
    Assets::setLoader<Material>(loadMaterial);
    Assets::setLoader<AnimationClip>(loadClip);
}

} // namespace sm
