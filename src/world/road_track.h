// Road track files: a road laid with the road tool, written as JSON that the level generator
// (tools/make_levels.py) turns into a level's road:
//   {"track": 1,
//    "tiles": [{"position": [x, y], "angle": degrees, "joint": {"ID": n, "border": bool},
//               "pieces": [{"x": 0.5, "ID": n}, ...]}, ...],   (no "pieces": a lone joint)
//    "platforms": [{"position": [x, y], "angle": degrees}, ...],
//    "bounds": {"min_x": ..., "min_y": ..., "max_x": ..., "max_y": ...}}
// Positions are in the road's own space, x along the road and y up; a piece's x is along its tile.
// RoadTrackWriter sits beside the road tool in the road-editing scene and writes the file once the
// tool has finished the road.
#pragma once

#include "boot/game.h"

#include <string>
#include <vector>

namespace game {

struct RoadTrack {
    struct Piece {
        float x = 0;
        int ID = 0;
    };
    struct Tile {
        Vec2 position{0};
        float angle = 0;
        int jointID = 0;
        bool border = false;
        std::vector<Piece> pieces; // empty: a lone joint (a road end or a pit edge)
    };
    struct Platform {
        Vec2 position{0};
        float angle = 0;
    };
    std::vector<Tile> tiles;
    std::vector<Platform> platforms;
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;

    // The finished road under `road` (the road tool's object): its tiles in order and the jump
    // platforms, with the bounds given.
    static RoadTrack collect(const SceneObject& road, float min_x, float min_y, float max_x, float max_y);
    // Writes the file; false with `error` naming the file.
    bool write(const std::string& path, std::string& error) const;
    // Reads a file (a regular file of at most kMaxFileBytes); false with `error` naming the file
    // and what is wrong in it (one line).
    static bool read(const std::string& path, RoadTrack& out, std::string& error);
    // Reads a track file's text; `path` names it in the error.
    static bool parse(const std::string& text, const std::string& path, RoadTrack& out, std::string& error);
    static constexpr std::uintmax_t kMaxFileBytes = 16u << 20;
};

class RoadTrackWriter final : public Behaviour {
public:
    std::string path;      // the track file to write
    Ref<SceneObject> road; // the object of the road tool
    static constexpr auto fields =
        std::tuple{field("path", &RoadTrackWriter::path), field("road", &RoadTrackWriter::road)};

    // Keeps the main camera on the end of the road; once the tool has finished, writes the file and
    // ends the session.
    void lateTick() override;

private:
    bool written = false;
};

} // namespace game
