// The road track reader on an arbitrary file: whatever it accepts holds only finite numbers.
#include "world/road_track.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    game::RoadTrack track;
    std::string error;
    if (!game::RoadTrack::parse(text, "fuzz.json", track, error)) {
        // A refusal must explain itself in one line: an empty message or one with a line break
        // aborts.
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    // False for NaN and for both infinities, either of which would spread through later arithmetic
    // on positions and angles.
    auto finite = [](float v) { return std::isfinite(v); };
    for (const auto& tile : track.tiles) {
        if (!finite(tile.position.x) || !finite(tile.position.y) || !finite(tile.angle)) std::abort();
        for (const auto& piece : tile.pieces)
            if (!finite(piece.x)) std::abort();
    }
    for (const auto& p : track.platforms)
        if (!finite(p.position.x) || !finite(p.position.y) || !finite(p.angle)) std::abort();
    // An accepted track has at least one tile, so a file with none must be refused by the parser,
    // not returned empty.
    if (track.tiles.empty() || !finite(track.min_x) || !finite(track.max_y)) std::abort();
    return 0;
}
