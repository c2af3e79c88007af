#include "world/world_generation.h"

#include "boot/level_manager.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "world/color_changer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

namespace {

// Arrays of five are indexed with s mod 5. The test tool keeps s in 0..4 for the colour look, but a
// profile edited by hand (or a skin list authored short) must not index outside the list.
template <class T> T skinEntry(const std::vector<T>& list, int s) {
    if (list.empty()) return T{};
    const int i = ((s % 5) + 5) % 5;
    return static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)] : T{};
}

const Quat kNoRotation{1, 0, 0, 0};

} // namespace

WorldGeneration* WorldGeneration::current() {
    SceneObject* cam = engine().findWithTag("MainCamera");
    return cam ? cam->getBehaviour<WorldGeneration>() : nullptr;
}

int WorldGeneration::SkinIndex() {
    if (prefs().hasKey("WorldSkin")) return prefs().getInt("WorldSkin") - 1;
    return (prefs().getInt("level") - 1) / 5;
}

float WorldGeneration::GetRoadThickness() const {
    return classic ? classicRoadThickness : colorRoadThickness;
}

std::shared_ptr<Mesh> WorldGeneration::GetRoadMeshCube() const {
    return classic ? classicRoadMeshCube : colorRoadMeshCube;
}

std::shared_ptr<Mesh> WorldGeneration::GetRoadMeshCylinder() const {
    return classic ? classicRoadMeshCylinder : colorRoadMeshCylinder;
}

SceneObject* WorldGeneration::GetFinTile() const {
    return classic ? classicFinTile.get() : colorFinTile.get();
}

std::vector<std::shared_ptr<Material>> WorldGeneration::GetRoadMaterial() const {
    if (classic) return {classicRoadMat};
    const int s = SkinIndex();
    return {skinEntry(colorRoadMat1, s), skinEntry(colorRoadMat2, s)};
}

std::shared_ptr<Material> WorldGeneration::GetRotMaterialMain() const {
    return classic ? classicRoadMat : skinEntry(colorRoadMat1, SkinIndex());
}

std::shared_ptr<Material> WorldGeneration::GetRotMaterialCenter() const {
    return classic ? classicRotatorMat : skinEntry(colorRoadMat3, SkinIndex());
}

bool WorldGeneration::BoundsUsable() const {
    // Scenery is laid along the bounds one piece at a time: bounds beyond any road would never finish
    // (or, far enough out, stop advancing in float steps at all).
    for (float b : {min_x, min_y, max_x, max_y})
        if (!std::isfinite(b) || std::fabs(b) > kMaxWorldExtent) return false;
    return std::isfinite(D()) && std::isfinite(W());
}

void WorldGeneration::onFirstFrame() {
    // Every creation hook of the scene has run: the bounds and allPoints are complete.
    if (!BoundsUsable()) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "the world's bounds (x %g to %g, y %g to %g) reach past %g; the scenery is left out",
                      min_x, max_x, min_y, max_y, kMaxWorldExtent);
        log::error(text);
        return;
    }
    if (classic)
        DressClassic();
    else
        DressColor();
}

void WorldGeneration::DressClassic() {
    // Water.
    if (classicWater) {
        SceneObject* water = instantiate(*classicWater, Vec3(min_x + D() * 0.5f, W(), 450), kNoRotation);
        water->transform().setLocalScale(Vec3(D() / 10 + 50, 1, 100));
    }
    // City: absolute x from −200, bounded by the road's width plus 200.
    const int blocks = static_cast<int>(std::ceil((D() + 400) / 100));
    for (int i = 0; i < blocks; ++i) {
        const float x = -200 + 100.0f * static_cast<float>(i);
        if (classicCity.empty()) break;
        const Ref<SceneObject>& block =
            classicCity[static_cast<size_t>(levelRandom().range(0, static_cast<int>(classicCity.size())))];
        if (block) instantiate(*block, Vec3(x, W(), 200), kNoRotation);
    }
    // Wall, posts and foam.
    BuildWall();
    startRoutine(CenterMarks());
}

void WorldGeneration::DressColor() {
    const int s = SkinIndex();
    // Water.
    if (colorWater) {
        SceneObject* water = instantiate(*colorWater, Vec3(min_x + D() * 0.5f, W(), 400), kNoRotation);
        water->transform().setLocalScale(Vec3(D() / 10 + 50, 1, 100));
    }
    // Houses.
    float x = -200;
    // The steps are at least 25, which bounds the count even if rounding ever stalled the sum.
    const int most = static_cast<int>(std::ceil((D() + 400) / 25)) + 1;
    for (int n = 0; n < most && x < D() + 200; ++n) {
        const int depth = levelRandom().range(100, 200);
        SceneObject* house =
            colorHouse
                ? instantiate(*colorHouse, Vec3(x, min_y - 100, static_cast<float>(depth)), kNoRotation)
                : nullptr;
        const float height = levelRandom().range(75.0f, 150.0f);
        const float side = levelRandom().range(20.0f, 30.0f);
        const int step = levelRandom().range(25, 50);
        const int turn = levelRandom().range(0, 360);
        if (house) {
            house->transform().rotate(Vec3(0, static_cast<float>(turn), 0));
            house->transform().setLocalScale(Vec3(side, height, side));
            // The fog band follows the house's own height.
            if (house->transform().childCount() > 0)
                if (auto* rend = house->transform().child(0).object().getBehaviour<MeshRenderer>()) {
                    rend->setMaterial(skinEntry(colorBuildings, s));
                    Material& m = rend->ownMaterial();
                    const float y = house->transform().position().y;
                    m.setFloat("_HeightFogStart", y + 50);
                    m.setFloat("_HeightFogEnd", y + 200);
                }
        }
        x += static_cast<float>(step);
    }
    // No wall, posts, foam or marks in the colour look.
}

void WorldGeneration::BuildWall() {
    // Equal ids keep no particular order.
    std::sort(allPoints.begin(), allPoints.end(),
              [](const WallPoint& a, const WallPoint& b) { return a.id < b.id; });
    std::vector<Vec3> V;
    std::vector<int> T;
    std::vector<float> F;
    bool newStrip = true;
    auto append = [&](const WallPoint& p) {
        V.push_back(Vec3(p.pos.x, p.pos.y, p.pos.z - 2.49f)); // top
        V.push_back(Vec3(p.pos.x, W(), p.pos.z - 2.49f));     // bottom
    };
    for (size_t i = 0; i + 1 < allPoints.size(); ++i) {
        const WallPoint& P = allPoints[i];
        const WallPoint& Q = allPoints[i + 1];
        // A pit between two borders, or a step back in x, breaks the strip.
        const bool quad = Q.pos.x > P.pos.x + 0.001f && !(P.border && Q.border);
        if (!quad) {
            newStrip = true;
        } else {
            if (newStrip) append(P);
            append(Q);
            newStrip = false;
            const int n = static_cast<int>(V.size());
            T.insert(T.end(), {n - 4, n - 2, n - 3, n - 3, n - 2, n - 1});
        }
        if (i == 0 && allPoints[0].border) PutPost(allPoints[0], F);
        if (Q.border) PutPost(Q, F);
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "wall";
    mesh->setVertices(std::move(V));
    mesh->setTriangles(std::move(T));
    mesh->recalculateNormals();
    mesh->recalculateBounds();
    mesh->optimize();
    SceneObject* wall = engine().createObject("wall");
    wall->addBehaviour<MeshFilter>()->mesh = mesh;
    wall->addBehaviour<MeshRenderer>()->setMaterials({classicFillerMat});
    CloneForDuel(*wall);
    SpawnFoam(std::move(F));
}

void WorldGeneration::PutPost(const WallPoint& r, std::vector<float>& F) {
    // The post template hangs one unit down from its pivot.
    F.push_back(r.pos.x);
    if (!classicBorder) return;
    SceneObject* post = instantiate(*classicBorder, r.pos, kNoRotation);
    post->transform().setLocalScale(Vec3(1, r.pos.y - W(), 1));
    CloneForDuel(*post);
}

void WorldGeneration::SpawnFoam(std::vector<float> F) {
    std::sort(F.begin(), F.end());
    if (F.size() % 2 != 0) log::error("AHTUNG! Foam won't spawn correctly");
    for (size_t k = 0; k + 1 < F.size(); k += 2) {
        const float a = F[k], b = F[k + 1];
        if (!classicFoam) continue;
        SceneObject* foam = instantiate(*classicFoam, Vec3(a - 0.25f, W() + 0.1f, 1.55f),
                                        glm::angleAxis(4.712389f, Vec3(1, 0, 0)));
        const Vec2 size(b - a + 0.5f, 0.6f);
        if (auto* sr = foam->getBehaviour<SpriteRenderer>()) sr->size = size;
        if (foam->transform().childCount() > 0)
            if (auto* sr = foam->transform().child(0).object().getBehaviour<SpriteRenderer>())
                sr->size = size;
        // Sprite renderers draw about their centre, not from their left edge: shift the strip by half
        // its length so that it runs from a − 0.25 to b + 0.25.
        foam->transform().translate(Vec3(size.x * 0.5f, 0, 0), true);
    }
}

Routine WorldGeneration::CenterMarks() {
    // Every road collider is in place after a physics step.
    co_await nextPhysicsStep();
    // A "ground" hit without a ColorChanger is not a road piece: no mark on it.
    auto qualifies = [](const std::optional<RaycastHit>& hit) {
        if (!hit || !hit->object || hit->tag != "ground") return false;
        const auto* cc = hit->object->getBehaviour<ColorChanger>();
        return cc && !cc->blockMark;
    };
    const int marks = BoundsUsable() ? static_cast<int>(std::ceil((max_x - min_x - 0.5f) / 2)) : 0;
    for (int i = 0; i < marks; ++i) {
        const float a = min_x + 0.5f + 2.0f * static_cast<float>(i);
        if (a >= max_x) break;
        const auto left = Physics::raycast(Vec3(a - 0.6f, max_y + 50, 3), Vec3(0, -1, 0), Physics::kInfinity,
                                           Physics::kAllLayers);
        const auto right = Physics::raycast(Vec3(a + 0.6f, max_y + 50, 3), Vec3(0, -1, 0), Physics::kInfinity,
                                            Physics::kAllLayers);
        if (!qualifies(left) || !qualifies(right) || !classicRoadCenterMark) continue;
        const Vec3 A = left->point, B = right->point;
        SceneObject* mark =
            instantiate(*classicRoadCenterMark, Vec3((A.x + B.x) / 2, (A.y + B.y) / 2, 4), kNoRotation);
        mark->transform().lookAt(Vec3(B.x, B.y, 4));
        mark->transform().setLocalScale(Vec3(0.2f, 0.05f, levelRandom().range(0.9f, 1.1f)));
        CloneForDuel(*mark);
    }
}

void WorldGeneration::CloneForDuel(SceneObject& made) {
    // Water, city, houses and foam are not cloned.
    if (!LevelManager::PVP || !LevelManager::me) return;
    const Vec3 shift = LevelManager::me->shift;
    SceneObject* copy = instantiate(made, made.transform().position() + shift, made.transform().rotation());
    copy->transform().setLocalScale(made.transform().localScale());
}

} // namespace game
