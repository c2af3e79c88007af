/*
 * Carries a finished road from the scene to a JSON file, and from such a file back into a
 * RoadTrack. The late tick waits while the road tool lives, then collects the road's children,
 * writes them out and quits the engine. Reading passes through a size-limited file read to the
 * parser, which hands over its result only when the whole document is accepted. The small readers
 * report failure by returning false, and the parser turns that into one message naming the file
 * and the place.
 */
#include "world/road_track.h"

#include "world/color_changer.h"
#include "world/level_editor.h"
#include "world/tile_script.h"

#include "platform/bounded_file.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <fstream>
#include <sstream>

namespace game {

namespace {

// An object marked for destruction can still be listed among its parent's children, so the scans
// below must treat it as already gone.
bool alive(const SceneObject* o) {
    return o && !o->isPendingDestroy();
}

// Searches direct children only and returns the first live match. The pointer is borrowed from the
// scene, not owned.
const SceneObject* childNamed(const SceneObject& o, const std::string& name) {
    for (Transform* c : o.transform().children())
        if (alive(&c->object()) && c->object().name() == name) return &c->object();
    return nullptr;
}

// Turns a z angle above 180 into its negative equivalent: 350 becomes -10, while exactly 180 stays
// 180.
float angleOf(const Transform& t) {
    return t.localEulerAngles().z > 180 ? t.localEulerAngles().z - 360 : t.localEulerAngles().z;
}

Json vec2(Vec2 v) {
    return Json::array({v.x, v.y});
}

// A number as a float: false for anything that is not a number or lies beyond a float's range
// (converting such a double would be undefined).
bool toFloat(const Json& j, float& out) {
    if (!j.is_number()) return false;
    const double v = j.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(v);
    return true;
}

// Reads [x, y] of finite numbers.
bool readVec2(const Json& j, Vec2& out) {
    // If y fails after x was read, out.x has already changed. The parser then gives up on the
    // whole document, so the half-filled value goes no further.
    return j.is_array() && j.size() == 2 && toFloat(j[0], out.x) && toFloat(j[1], out.y);
}

// A missing key and an unusable value both give false, so callers report them with the same
// message.
bool readNumber(const Json& j, const char* key, float& out) {
    auto it = j.find(key);
    return it != j.end() && toFloat(*it, out);
}

// A whole number within an int.
bool toInt(const Json& j, int& out) {
    // Unsigned values are tested on their own first: read as a signed 64-bit number,
    // 18446744073709551615 would wrap to -1 and pass the range check below.
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(v);
        return true;
    }
    // A value written as 3.0 is held as floating point and is refused here, although it is whole.
    if (!j.is_number_integer()) return false;
    const auto v = j.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

bool readInt(const Json& j, const char* key, int& out) {
    auto it = j.find(key);
    return it != j.end() && toInt(*it, out);
}

} // namespace

RoadTrack RoadTrack::collect(const SceneObject& road, float min_x, float min_y, float max_x, float max_y) {
    RoadTrack t;
    t.min_x = min_x, t.min_y = min_y, t.max_x = max_x, t.max_y = max_y;
    for (Transform* c : road.transform().children()) {
        const SceneObject& o = c->object();
        if (!alive(&o)) continue;
        const Vec3 p = o.transform().localPosition();
        // A live child named "cylinder" with a ColorChanger is what makes a child of the road a
        // tile; its ID and border flag become the joint's.
        const SceneObject* joint = childNamed(o, "cylinder");
        const ColorChanger* jc = joint ? joint->getBehaviour<ColorChanger>() : nullptr;
        if (!jc) {
            // Anything else the road tool leaves under the road is a jump platform.
            t.platforms.push_back({Vec2{p.x, p.y}, angleOf(o.transform())});
            continue;
        }
        Tile tile;
        tile.position = Vec2{p.x, p.y};
        tile.angle = angleOf(o.transform());
        tile.jointID = jc->ID;
        tile.border = jc->border;
        if (const SceneObject* mesh = childNamed(o, "meshObject")) {
            const std::vector<Transform*>& kids = mesh->transform().children();
            // Child 0 is the tile's end point, so the pieces start at index 1.
            for (size_t i = 1; i < kids.size(); ++i) {
                if (!alive(&kids[i]->object())) continue;
                // A piece without a ColorChanger is still recorded, with ID 0, so its place along
                // the tile is kept.
                const ColorChanger* pc = kids[i]->object().getBehaviour<ColorChanger>();
                tile.pieces.push_back({kids[i]->localPosition().x, pc ? pc->ID : 0});
            }
        }
        t.tiles.push_back(std::move(tile));
    }
    return t;
}

bool RoadTrack::write(const std::string& path, std::string& error) const {
    Json tilesJson = Json::array();
    for (const Tile& tile : tiles) {
        Json j{{"position", vec2(tile.position)},
               {"angle", tile.angle},
               {"joint", {{"ID", tile.jointID}, {"border", tile.border}}}};
        // A lone joint gets no "pieces" key at all, and the parser reads the missing key as an
        // empty list.
        if (!tile.pieces.empty()) {
            Json pieces = Json::array();
            for (const Piece& p : tile.pieces)
                pieces.push_back({{"x", p.x}, {"ID", p.ID}});
            j["pieces"] = pieces;
        }
        tilesJson.push_back(j);
    }
    Json platformsJson = Json::array();
    for (const Platform& p : platforms)
        platformsJson.push_back({{"position", vec2(p.position)}, {"angle", p.angle}});
    const Json doc{{"track", 1},
                   {"tiles", tilesJson},
                   {"platforms", platformsJson},
                   {"bounds", {{"min_x", min_x}, {"min_y", min_y}, {"max_x", max_x}, {"max_y", max_y}}}};
    std::ofstream out(path, std::ios::trunc);
    if (out) out << doc.dump(2) << '\n';
    if (!out) {
        error = "cannot write the road track " + path;
        return false;
    }
    return true;
}

bool RoadTrack::read(const std::string& path, RoadTrack& out, std::string& error) {
    std::string text, reason;
    switch (readBoundedFile(path, kMaxFileBytes, text, reason)) {
    case FileRead::ok: return parse(text, path, out, error);
    case FileRead::missing: error = "cannot read the road track " + path + ": no such file"; return false;
    case FileRead::failed: error = "cannot read the road track " + path + ": " + reason; return false;
    }
    return false;
}

bool RoadTrack::parse(const std::string& text, const std::string& path, RoadTrack& out, std::string& error) {
    // With exceptions switched off, a syntax error comes back as a discarded value, which is
    // tested below.
    const Json doc = Json::parse(text, nullptr, false);
    auto bad = [&](const std::string& what) {
        error = path + ": " + what;
        return false;
    };
    if (doc.is_discarded()) return bad("not JSON");
    int version = 0;
    // A document that is not an object takes the end iterator, so the next test covers both a
    // wrong top-level type and a missing key.
    auto track = doc.is_object() ? doc.find("track") : doc.end();
    if (track == doc.end() || !toInt(*track, version) || version != 1) return bad("not a road track (no \"track\": 1)");
    auto tiles = doc.find("tiles");
    if (tiles == doc.end() || !tiles->is_array() || tiles->empty())
        return bad("\"tiles\" must be a list of tiles");
    // Filled apart from `out`, so an error half-way through leaves the caller's track untouched.
    RoadTrack t;
    for (size_t i = 0; i < tiles->size(); ++i) {
        const Json& j = (*tiles)[i];
        // Tiles are counted from 1 in messages: index 0 is reported as "tile 1".
        const std::string where = "tile " + std::to_string(i + 1) + ": ";
        Tile tile;
        if (!j.is_object() || !j.contains("position") || !readVec2(j["position"], tile.position))
            return bad(where + "\"position\" must be [x, y]");
        if (!readNumber(j, "angle", tile.angle)) return bad(where + "\"angle\" must be a number");
        auto joint = j.find("joint");
        if (joint == j.end() || !joint->is_object() || !readInt(*joint, "ID", tile.jointID) ||
            (joint->contains("border") && !(*joint)["border"].is_boolean()))
            return bad(where + "\"joint\" must be {\"ID\": n, \"border\": true|false}");
        // The border flag may be left out, which means false; a value of another type was refused
        // just above.
        tile.border = joint->contains("border") && (*joint)["border"].get<bool>();
        if (auto pieces = j.find("pieces"); pieces != j.end()) {
            if (!pieces->is_array()) return bad(where + "\"pieces\" must be a list");
            for (const Json& p : *pieces) {
                Piece piece;
                if (!p.is_object() || !readNumber(p, "x", piece.x) || !readInt(p, "ID", piece.ID))
                    return bad(where + "each piece must be {\"x\": number, \"ID\": n}");
                tile.pieces.push_back(piece);
            }
        }
        t.tiles.push_back(std::move(tile));
    }
    // Platforms are optional, unlike the tiles and the bounds, but a list that is present must be
    // valid throughout.
    if (auto platforms = doc.find("platforms"); platforms != doc.end()) {
        if (!platforms->is_array()) return bad("\"platforms\" must be a list");
        for (const Json& p : *platforms) {
            Platform plat;
            if (!p.is_object() || !p.contains("position") || !readVec2(p["position"], plat.position) ||
                !readNumber(p, "angle", plat.angle))
                return bad("each platform must be {\"position\": [x, y], \"angle\": number}");
            t.platforms.push_back(plat);
        }
    }
    auto bounds = doc.find("bounds");
    if (bounds == doc.end() || !bounds->is_object() || !readNumber(*bounds, "min_x", t.min_x) ||
        !readNumber(*bounds, "min_y", t.min_y) || !readNumber(*bounds, "max_x", t.max_x) ||
        !readNumber(*bounds, "max_y", t.max_y))
        return bad("\"bounds\" must hold min_x, min_y, max_x and max_y");
    out = std::move(t);
    return true;
}

void RoadTrackWriter::lateTick() {
    if (written || !road) return;
    const Level_editor* tool = road->getBehaviour<Level_editor>();
    // A live tool means the road is still being laid. Once the tool is pending destruction the
    // road counts as finished, and its bounds are read from it while it can still be found.
    if (tool && !tool->isPendingDestroy()) {
        // Follow the end of the road as it grows.
        const TileScript* t = tool->demo ? tool->demo->getBehaviour<TileScript>() : nullptr;
        if (SceneObject* cam = engine().findWithTag("MainCamera"); cam && t && t->end_point) {
            const Vec3 end = t->end_point->transform().position();
            // The camera sits 4 left of, 4 above and 20 in front of the end point: an end at (10,
            // 2, 0) puts it at (6, 6, -20).
            cam->transform().setPosition(Vec3{end.x - 4, end.y + 4, end.z - 20});
        }
        return;
    }
    if (!tool) return; // not set up yet
    // Set before the write, so later ticks return at the top and a failed write is not tried
    // again.
    written = true;
    const RoadTrack track = RoadTrack::collect(*road, tool->min_x, tool->min_y, tool->max_x, tool->max_y);
    std::string error;
    if (track.write(path, error))
        log::info("road track written to " + path + " (" + std::to_string(track.tiles.size()) + " tiles)");
    else
        log::error(error);
    // The session ends whether or not the file was written; a failure shows only in the log.
    engine().quit();
}

} // namespace game
