// Level_editor: the road tool. Lays road tiles by keyboard (Space steps, a held Space repeats, Up and
// Down bend the road, X switches to an invisible stretch over a pit, Return finishes) or generates a
// whole road with jump platforms and pits, then numbers its ends as borders, records the road's
// bounds and removes itself. Used while authoring levels only.
#pragma once

#include "boot/game.h"

#include <vector>

namespace game {

class TileScript;

class Level_editor final : public Behaviour {
public:
    Ref<SceneObject> tile;          // template: a visible road tile (joint + straight pieces)
    Ref<SceneObject> invisibleTile; // template: a tile without visible road, over a pit
    Vec3 current_position{0};       // local position for the next tile
    Vec3 current_rotation{0};       // Euler degrees for the next tile
    float min_x = 1e12f, min_y = 1e12f;
    float max_x = 0, max_y = 0;
    int touchID = 0;   // identifies the current key hold
    int GLOBAL_ID = 0; // last piece id given out
    bool invisible = false;
    std::vector<Ref<SceneObject>> invisibleObjects;
    bool straight = false; // the next step extends the current tile
    Ref<SceneObject> demo; // the tile being extended
    Ref<SceneObject> destroyIfVisible;
    int currentPlatforms = 0;
    int platforms = 5;
    int startRoadSize = 10;
    int roadIterationsMin = 5, roadIterationsMax = 10;
    float turnStepAngle = 1;
    int turnIterationsMin = 10, turnIterationsMax = 30;
    int minDistance = 25;
    int minDistanceBonus = 5;
    int jumpPlatSize = 10;
    int pitSize = 10;
    int landPlatSize = 10;
    Ref<SceneObject> jumpPlat; // template
    int finishSize = 30;

    static constexpr auto fields = std::tuple{field("tile", &Level_editor::tile),
                                              field("invisibleTile", &Level_editor::invisibleTile),
                                              field("current_position", &Level_editor::current_position),
                                              field("current_rotation", &Level_editor::current_rotation),
                                              field("min_x", &Level_editor::min_x),
                                              field("min_y", &Level_editor::min_y),
                                              field("max_x", &Level_editor::max_x),
                                              field("max_y", &Level_editor::max_y),
                                              field("touchID", &Level_editor::touchID),
                                              field("GLOBAL_ID", &Level_editor::GLOBAL_ID),
                                              field("invisible", &Level_editor::invisible),
                                              field("invisibleObjects", &Level_editor::invisibleObjects),
                                              field("straight", &Level_editor::straight),
                                              field("demo", &Level_editor::demo),
                                              field("destroyIfVisible", &Level_editor::destroyIfVisible),
                                              field("currentPlatforms", &Level_editor::currentPlatforms),
                                              field("platforms", &Level_editor::platforms),
                                              field("startRoadSize", &Level_editor::startRoadSize),
                                              field("roadIterationsMin", &Level_editor::roadIterationsMin),
                                              field("roadIterationsMax", &Level_editor::roadIterationsMax),
                                              field("turnStepAngle", &Level_editor::turnStepAngle),
                                              field("turnIterationsMin", &Level_editor::turnIterationsMin),
                                              field("turnIterationsMax", &Level_editor::turnIterationsMax),
                                              field("minDistance", &Level_editor::minDistance),
                                              field("minDistanceBonus", &Level_editor::minDistanceBonus),
                                              field("jumpPlatSize", &Level_editor::jumpPlatSize),
                                              field("pitSize", &Level_editor::pitSize),
                                              field("landPlatSize", &Level_editor::landPlatSize),
                                              field("jumpPlat", &Level_editor::jumpPlat),
                                              field("finishSize", &Level_editor::finishSize)};

    // The keys: Space, held Space, Up, Down, X, Return.
    void frameTick() override;
    // One step: the next tile position is the end of the tile in progress.
    void SpacePressed();
    // Extends the tile in progress, or closes it and starts a new one (a visible or an invisible one).
    void CreateDemo(bool pressX);
    // Ends the road with a border joint, records its bounds and removes the tool.
    void FinalizeRoad();
    // A whole road: a start, bumps and straights, jump platforms each followed by a pit, a finish.
    void Generate();
    void SpawnRoad(int n);
    void SpawnPit();
    void Turn(float dir, int n);

    // The jump platforms Generate placed, in order (moved under the editor when it finishes).
    const std::vector<Ref<SceneObject>>& jumpPlatforms() const { return spawnedPlatforms; }

private:
    Routine Hold(double wait, int id);
    TileScript* demoTile() const;
    std::vector<Ref<SceneObject>> spawnedPlatforms;
};

} // namespace game
