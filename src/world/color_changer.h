// ColorChanger: on each road piece. Dresses the piece in the road look when it is created (materials,
// mesh, thickness, side lines) and registers the joint pieces' wall points with WorldGeneration; in a
// duel it swaps the collider of the player's road ends for a box.
#pragma once

#include "boot/game.h"

namespace game {

class ColorChanger final : public Behaviour {
public:
    int ID = 0;             // order of the piece along the road, numbered from 1
    bool cylinder = false;  // joint piece (cylinder) rather than straight piece (box)
    bool border = false;    // a road end: first or last piece, or the edge of a pit
    bool blockMark = false; // no centre mark may start or end on this piece
    bool blockWall = false; // the piece contributes no wall point

    static constexpr auto fields =
        std::tuple{field("ID", &ColorChanger::ID), field("cylinder", &ColorChanger::cylinder),
                   field("border", &ColorChanger::border), field("blockMark", &ColorChanger::blockMark),
                   field("blockWall", &ColorChanger::blockWall)};

    void onCreate() override;
    void onFirstFrame() override;
};

} // namespace game
