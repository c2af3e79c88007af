// WorldGeneration: dresses a level at run time. On the main camera, beside the level controller. On
// its first frame it places the water and the distant city (or the colour look's houses), builds the
// "wall" mesh that hangs under the road's front edge down to the water, puts a post under every road
// end and foam along the water, and a physics step later paints the centre marks. It also hands the
// road look (materials, piece meshes, thickness, finish tile) to the road pieces, the rotating
// platforms and the finish.
#pragma once

#include "boot/game.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

#include <memory>
#include <vector>

namespace game {

class WorldGeneration final : public Behaviour {
public:
    // Far beyond any authored road: bounds past it are an authoring fault, and no scenery is laid.
    static constexpr float kMaxWorldExtent = 100000;
    // Whether every bound is finite and within kMaxWorldExtent.
    bool BoundsUsable() const;
    // One point of the wall, registered by a joint road piece.
    struct WallPoint {
        int id = 0;          // the piece's ID: order along the road
        Vec3 pos{0};         // the piece's world position
        bool border = false; // the piece is a road end
    };

    // true: classic look (the default); false: colour look. Written only by the test tools.
    static inline bool classic = true;

    // The road's bounding box in world units; widened on creation by every WorldLimits.
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    std::vector<WallPoint> allPoints;

    // Classic look.
    std::vector<Ref<SceneObject>> classicCity;
    Ref<SceneObject> classicWater;
    Ref<SceneObject> classicFoam;
    float classicRoadThickness = 0.5f;
    std::shared_ptr<Mesh> classicRoadMeshCube;
    std::shared_ptr<Mesh> classicRoadMeshCylinder;
    Ref<SceneObject> classicFinTile;
    Ref<SceneObject> classicBorder;
    Ref<SceneObject> classicRoadCenterMark;
    Ref<SceneObject> classicRoadSideMark;
    std::shared_ptr<Material> classicRoadMat;
    std::shared_ptr<Material> classicFillerMat;
    std::shared_ptr<Material> classicRotatorMat;
    float waterYshift = 5; // how far the water lies below min_y

    // Colour look: five skins.
    std::vector<std::shared_ptr<Material>> colorRoadMat1, colorRoadMat2, colorRoadMat3;
    std::vector<std::shared_ptr<Material>> colorBuildings;
    Ref<SceneObject> colorHouse;
    Ref<SceneObject> colorWater;
    float colorRoadThickness = 1;
    std::shared_ptr<Mesh> colorRoadMeshCube, colorRoadMeshCylinder;
    Ref<SceneObject> colorFinTile;

    static constexpr auto fields =
        std::tuple{field("min_x", &WorldGeneration::min_x),
                   field("min_y", &WorldGeneration::min_y),
                   field("max_x", &WorldGeneration::max_x),
                   field("max_y", &WorldGeneration::max_y),
                   field("classicCity", &WorldGeneration::classicCity),
                   field("classicWater", &WorldGeneration::classicWater),
                   field("classicFoam", &WorldGeneration::classicFoam),
                   field("classicRoadThickness", &WorldGeneration::classicRoadThickness),
                   field("classicRoadMeshCube", &WorldGeneration::classicRoadMeshCube),
                   field("classicRoadMeshCylinder", &WorldGeneration::classicRoadMeshCylinder),
                   field("classicFinTile", &WorldGeneration::classicFinTile),
                   field("classicBorder", &WorldGeneration::classicBorder),
                   field("classicRoadCenterMark", &WorldGeneration::classicRoadCenterMark),
                   field("classicRoadSideMark", &WorldGeneration::classicRoadSideMark),
                   field("classicRoadMat", &WorldGeneration::classicRoadMat),
                   field("classicFillerMat", &WorldGeneration::classicFillerMat),
                   field("classicRotatorMat", &WorldGeneration::classicRotatorMat),
                   field("waterYshift", &WorldGeneration::waterYshift),
                   field("colorRoadMat1", &WorldGeneration::colorRoadMat1),
                   field("colorRoadMat2", &WorldGeneration::colorRoadMat2),
                   field("colorRoadMat3", &WorldGeneration::colorRoadMat3),
                   field("colorBuildings", &WorldGeneration::colorBuildings),
                   field("colorHouse", &WorldGeneration::colorHouse),
                   field("colorWater", &WorldGeneration::colorWater),
                   field("colorRoadThickness", &WorldGeneration::colorRoadThickness),
                   field("colorRoadMeshCube", &WorldGeneration::colorRoadMeshCube),
                   field("colorRoadMeshCylinder", &WorldGeneration::colorRoadMeshCylinder),
                   field("colorFinTile", &WorldGeneration::colorFinTile)};

    // The WorldGeneration on the main camera's object, or nullptr.
    static WorldGeneration* current();

    // The road look, chosen by `classic`.
    float GetRoadThickness() const;
    std::shared_ptr<Mesh> GetRoadMeshCube() const;
    std::shared_ptr<Mesh> GetRoadMeshCylinder() const;
    SceneObject* GetFinTile() const;
    std::vector<std::shared_ptr<Material>> GetRoadMaterial() const;
    std::shared_ptr<Material> GetRotMaterialMain() const;
    std::shared_ptr<Material> GetRotMaterialCenter() const;

    // Skin index s: "WorldSkin" − 1 when the profile has it, else ("level" − 1) / 5.
    static int SkinIndex();

    void onFirstFrame() override;

private:
    void DressClassic();
    void DressColor();
    void BuildWall();
    void PutPost(const WallPoint& r, std::vector<float>& F);
    void SpawnFoam(std::vector<float> F);
    Routine CenterMarks();
    // Water level W and road width D.
    float W() const { return min_y - waterYshift; }
    float D() const { return max_x - min_x; }
    // In a duel, a second copy of a wall piece, post or mark on the enemy's side.
    void CloneForDuel(SceneObject& made);
};

} // namespace game
