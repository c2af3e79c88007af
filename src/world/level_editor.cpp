#include "world/level_editor.h"

#include "world/color_changer.h"
#include "world/tile_script.h"
#include "world/world_seams.h"

#include <cstdio>

namespace game {

namespace {

// Children not already on their way out: destruction waits for the end of the frame, and a generated
// road is built within one frame.
std::vector<SceneObject*> live(const Transform& parent) {
    std::vector<SceneObject*> out;
    for (Transform* c : parent.children())
        if (!c->object().isPendingDestroy()) out.push_back(&c->object());
    return out;
}

ColorChanger* colorOf(const Ref<SceneObject>& o) {
    return o && !o->isPendingDestroy() ? o->getBehaviour<ColorChanger>() : nullptr;
}

TileScript* tileOf(SceneObject* o) {
    return o && !o->isPendingDestroy() ? o->getBehaviour<TileScript>() : nullptr;
}

std::string text(const Vec3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buf;
}

} // namespace

TileScript* Level_editor::demoTile() const {
    return tileOf(demo.get());
}

void Level_editor::frameTick() {
    const Input& in = engine().input();
    if (in.keyDown("space")) {
        touchID += 1;
        SpacePressed();
        startRoutine(Hold(0.5, touchID));
    }
    if (in.keyDown("up") && demoTile()) {
        current_rotation.z += 5;
        straight = false;
        CreateDemo(false);
    }
    if (in.keyDown("down") && demoTile()) {
        current_rotation.z -= 5;
        straight = false;
        CreateDemo(false);
    }
    if (in.keyDown("x")) {
        straight = false;
        invisible = !invisible;
        const bool pitWithLength = !invisible && !destroyIfVisible;
        CreateDemo(true);
        // Back on the road after a pit: its far edge is a road end too, as in a generated pit.
        if (pitWithLength)
            if (TileScript* t = demoTile())
                if (ColorChanger* cc = colorOf(t->cylinder)) cc->border = true;
    }
    if (in.keyDown("return")) FinalizeRoad();
}

Routine Level_editor::Hold(double wait, int id) {
    co_await seconds(wait);
    // A new press or a let-go key ends this hold's repeats.
    if (!engine().input().keyHeld("space") || touchID != id) co_return;
    SpacePressed();
    startRoutine(Hold(0.1, id));
}

void Level_editor::SpacePressed() {
    // Tiles are placed in the editor's own space; the end point is read there too.
    if (TileScript* t = demoTile(); t && t->end_point)
        current_position = transform().inverseTransformPoint(t->end_point->transform().position());
    CreateDemo(false);
}

void Level_editor::CreateDemo(bool pressX) {
    log::debug(text(current_position) + " / " + text(current_rotation));
    TileScript* current = demoTile();
    if (straight && current && current->meshObject) {
        // One more straight piece on the tile in progress, and its end point one step further.
        destroyIfVisible = nullptr;
        GLOBAL_ID += 1;
        Transform& mesh = current->meshObject->transform();
        const std::vector<SceneObject*> pieces = live(mesh);
        if (pieces.size() < 2) return;
        SceneObject* clone = instantiate(*pieces.back(), &mesh);
        clone->transform().setLocalPosition(pieces.back()->transform().localPosition() + Vec3{1, 0, 0});
        if (ColorChanger* cc = colorOf(clone)) cc->ID = GLOBAL_ID;
        pieces.front()->transform().setLocalPosition(pieces.front()->transform().localPosition() +
                                                     Vec3{1, 0, 0});
        return;
    }
    if (current) {
        // The latest extension gives way to the new tile; a tile of one piece goes whole.
        const std::vector<SceneObject*> pieces =
            current->meshObject ? live(current->meshObject->transform()) : std::vector<SceneObject*>{};
        if (pieces.size() > 2)
            destroy(pieces.back());
        else
            destroy(demo.get());
    } else {
        GLOBAL_ID += 1;
    }
    if (invisible) {
        if (pressX && !destroyIfVisible && tile) {
            // The pit's near edge: a lone border joint.
            SceneObject* edge = instantiate(*tile, &transform());
            edge->transform().setLocalPosition(current_position);
            if (TileScript* t = tileOf(edge)) {
                if (t->meshObject) destroy(t->meshObject.get());
                if (ColorChanger* cc = colorOf(t->cylinder)) {
                    cc->ID = GLOBAL_ID;
                    cc->border = true;
                }
            }
            destroyIfVisible = edge;
        }
        demo = invisibleTile ? instantiate(*invisibleTile, &transform()) : nullptr;
        if (demo) invisibleObjects.push_back(demo);
    } else {
        // Leaving pit mode before the pit has any length takes its near edge away again.
        if (destroyIfVisible) destroy(destroyIfVisible.get());
        destroyIfVisible = nullptr;
        demo = tile ? instantiate(*tile, &transform()) : nullptr;
    }
    TileScript* t = demoTile();
    if (!t) return;
    demo->transform().setLocalPosition(current_position);
    demo->transform().setLocalEulerAngles(current_rotation);
    if (ColorChanger* joint = colorOf(t->cylinder)) {
        joint->ID = GLOBAL_ID;
        if (GLOBAL_ID == 1) joint->border = true; // the start of the road
    }
    if (t->meshObject) {
        const std::vector<SceneObject*> pieces = live(t->meshObject->transform());
        if (pieces.size() > 1)
            if (ColorChanger* first = colorOf(pieces[1])) first->ID = GLOBAL_ID;
    }
    straight = true;
}

void Level_editor::FinalizeRoad() {
    if (TileScript* t = demoTile(); t && t->end_point)
        current_position = transform().inverseTransformPoint(t->end_point->transform().position());
    // The end of the road: a lone border joint with the next id.
    if (tile) {
        SceneObject* end = instantiate(*tile, &transform());
        end->transform().setLocalPosition(current_position);
        GLOBAL_ID += 1;
        if (TileScript* t = tileOf(end)) {
            if (t->meshObject) destroy(t->meshObject.get());
            if (ColorChanger* cc = colorOf(t->cylinder)) {
                cc->ID = GLOBAL_ID;
                cc->border = true;
            }
        }
    }
    for (SceneObject* child : live(transform())) {
        TileScript* t = tileOf(child);
        if (!t) continue;
        if (t->meshObject && !t->meshObject->isPendingDestroy()) {
            const std::vector<SceneObject*> pieces = live(t->meshObject->transform());
            for (size_t i = 1; i < pieces.size(); ++i) {
                const Vec3 p = pieces[i]->transform().position();
                min_x = std::min(min_x, p.x);
                min_y = std::min(min_y, p.y);
                max_x = std::max(max_x, p.x);
                max_y = std::max(max_y, p.y);
            }
        }
        destroy(t);
    }
    for (const Ref<SceneObject>& o : invisibleObjects)
        if (o) destroy(o.get());
    invisibleObjects.clear();
    if (WorldSeams::setWorldLimits) WorldSeams::setWorldLimits(object(), min_x, min_y, max_x, max_y);
    demo = nullptr;
    destroy(this);
}

void Level_editor::SpawnRoad(int n) {
    for (int i = 0; i < n; ++i) {
        SpacePressed();
        // Every stretch starts a tile of its own, so each one adds a joint.
        if (i == 1) {
            straight = false;
            CreateDemo(false);
        }
    }
}

void Level_editor::SpawnPit() {
    straight = false;
    invisible = true;
    CreateDemo(true);
    SpawnRoad(pitSize);
    straight = false;
    invisible = false;
    CreateDemo(true);
    // The far edge of the pit.
    const std::vector<SceneObject*> kids = live(transform());
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        if (TileScript* t = tileOf(*it)) {
            if (ColorChanger* cc = colorOf(t->cylinder)) cc->border = true;
            break;
        }
    }
}

void Level_editor::Turn(float dir, int n) {
    // A bump: the road tilts step by step and back again.
    for (float d : {dir, -dir}) {
        for (int i = 0; i < n; ++i) {
            current_rotation.z += d;
            straight = false;
            CreateDemo(false);
            touchID += 1;
            SpacePressed();
        }
    }
}

void Level_editor::Generate() {
    SpawnRoad(startRoadSize);
    int sum = 0;
    while (currentPlatforms < platforms) {
        if (minDistance < sum) {
            currentPlatforms += 1;
            minDistance += minDistanceBonus;
            if (jumpPlat)
                spawnedPlatforms.emplace_back(
                    instantiate(*jumpPlat, transform().transformPoint(current_position),
                                transform().rotation() * quatFromEuler(current_rotation)));
            SpawnRoad(jumpPlatSize);
            SpawnPit();
            SpawnRoad(landPlatSize);
            sum = 0;
        } else if (random().range(0, 2) == 0) {
            const int n = random().range(turnIterationsMin, turnIterationsMax);
            const float dir = random().range(0, 2) == 0 ? turnStepAngle : -turnStepAngle;
            Turn(dir, n);
            sum += n;
        } else {
            const int n = random().range(roadIterationsMin, roadIterationsMax);
            sum += n;
            SpawnRoad(n);
        }
    }
    SpawnRoad(finishSize);
    // FinalizeRoad removes this behaviour at the end of the frame; the platforms go under the road.
    Transform& road = transform();
    FinalizeRoad();
    for (const Ref<SceneObject>& p : spawnedPlatforms)
        if (p) p->transform().setParent(&road, true);
}

} // namespace game
