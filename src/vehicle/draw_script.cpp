/*
 * Turns a pointer stroke into a chain of spheres joined by cylinders, built as children of the
 * vehicle's body. A press places the first sphere, physics ticks extend the chain from
 * previous_sphere, and the release ends the stroke. The same class shows the creative-mode finger,
 * whose spawn, move and destroy methods CaseButton also calls while it drags a piece.
 */
#include "vehicle/draw_script.h"

#include "audio/sound_manager.h"
#include "boot/internet_checker.h"
#include "level/camera_object.h"
#include "platform/physics/capsule_collider.h"
#include "platform/render/image.h"
#include "platform/render/sprite_renderer.h"
#include "vehicle/draw_tile.h"
#include "vehicle/drawing_area.h"
#include "vehicle/vehicle.h"
#include "ui/finger_controller.h"

#include <cmath>

namespace game {

void DrawScript::onPress() {
    // A refused press leaves draw false, so the physics ticks that follow add nothing.
    if (!InternetChecker::INTERNET_CONNECTED) return;
    draw = true;
    SpawnFinger();
    Draw(engine().input().pointerPosition(), true);
    FingerController::DrawStarted();
}

void DrawScript::physicsTick() {
    if (draw) Draw(engine().input().pointerPosition(), false);
}

void DrawScript::onRelease() {
    draw = false;
    DestroyFinger();
    FingerController::DrawFinished();
}

void DrawScript::Draw(Vec2 mouse_pos, bool first) {
    Vehicle* vehicle = Vehicle::current();
    if (!vehicle || !vehicle->body || !sphere || !cylinder) return;
    // carLenght grows by c, half of each segment, so the limit of 1500 stands for about 3000 units
    // of drawn line.
    if (vehicle->carLenght > 1500) return;
    const Vec2 zy = drawing::clamp(engine().input().pixelToCanvas(mouse_pos));
    // The vehicle lies in its local YZ plane: the canvas x becomes z, and the local x stays 0.
    const float z = zy.x, y = zy.y;
    Transform& body = vehicle->body->transform();
    const Vec3 N{0, y, z};
    if (first) {
        SceneObject* s = instantiate(*sphere, &body);
        s->transform().setLocalPosition(N);
        s->transform().setRotation(Quat{1, 0, 0, 0});
        s->transform().setLocalScale(Vec3{thickness});
        if (auto* tile = s->getBehaviour<DrawTile>()) tile->id = colorID;
        previous_sphere = s;
    } else if (previous_sphere) {
        // A body cleared in the middle of a stroke leaves no previous sphere; the stroke then
        // waits for the next press.
        const Vec3 P = previous_sphere->transform().localPosition();
        const float c = glm::length(N - P) / 2;
        // A shorter move leaves previous_sphere in place, so slow movement adds up until the gap
        // exceeds twice tile_size.
        if (c > tile_size) {
            vehicle->carLenght += c;
            SceneObject* S = instantiate(*sphere, &body);
            S->transform().setLocalPosition(N);
            S->transform().lookAt(previous_sphere->transform().position());
            S->transform().setLocalScale(Vec3{thickness});
            // Facing the previous sphere, its near half is inside the tube coming from there.
            if (auto* tile = S->getBehaviour<DrawTile>(); tile && joint)
                if (auto* filter = S->getBehaviour<MeshFilter>(); filter && filter->mesh) {
                    // The full mesh has to be stored before the next line replaces it.
                    tile->whole = filter->mesh;
                    filter->mesh = joint;
                }
            if (auto* capsule = S->getBehaviour<CapsuleCollider>()) {
                // The sphere is scaled by thickness, so lengths are divided by it. With thickness
                // 20 and c 30 the centre is 1.5 and the height 4, which is 30 and 80 in body
                // units: the middle of the segment, and its length of 60 plus one thickness.
                capsule->setCenter(Vec3{0, 0, c / thickness});
                capsule->setHeight(2 * c / thickness + 1);
            }
            // At least 2 here, since c exceeds tile_size. With c 25 and tile_size 10 the 3.5
            // truncates to 3, and the pieces sit at 0, 1/3 and 2/3 of the way; none is placed at
            // N, where the new sphere is.
            const int count = static_cast<int>(c / tile_size + 1);
            for (int i = 0; i < count; ++i) {
                SceneObject* piece = instantiate(*cylinder, &body);
                piece->transform().setLocalPosition(
                    P + (N - P) * (static_cast<float>(i) / static_cast<float>(count)));
                piece->transform().lookAt(S->transform().position());
                piece->transform().setLocalScale(Vec3{thickness, thickness, c / static_cast<float>(count)});
                if (auto* tile = piece->getBehaviour<DrawTile>()) tile->id = colorID;
                colorID += 1;
            }
            // Takes the next id without using it up: after cylinders 0, 1 and 2 the sphere gets 3,
            // and so does the first cylinder of the next segment.
            if (auto* tile = S->getBehaviour<DrawTile>()) tile->id = colorID;
            previous_sphere = S;
            SoundManager::StartDraw();
        }
    }
    MoveFinger(z, y, true);
}

void DrawScript::SpawnFinger() {
    CAMERA_OBJECT* level = CAMERA_OBJECT::current();
    // Outside creative mode no finger is spawned, and the move and destroy methods return at once
    // when there is none.
    if (!level || !level->CREATIVE_MODE || !level->creativeFinger || !level->fingerCanvas) return;
    finger = instantiate(*level->creativeFinger, &level->fingerCanvas->transform());
}

void DrawScript::MoveFinger(float x, float y, bool vfx) {
    if (!finger) return;
    finger->transform().setLocalPosition(Vec3{x, y, 0});
    CAMERA_OBJECT* level = CAMERA_OBJECT::current();
    if (vfx && level && level->spawnVFX && level->drawVFX && level->result_canvas) {
        SceneObject* effect = instantiate(*level->drawVFX, &level->result_canvas->transform());
        effect->transform().setLocalPosition(Vec3{x, y, 0});
    }
}

void DrawScript::DestroyFinger() {
    if (!finger) return;
    // Five routines make the fade: they wait 0 to 0.2 seconds and set alpha 0.8, 0.6, 0.4, 0.2 and
    // 0.
    for (int i = 0; i < 5; ++i)
        startRoutine(FadeFinger(finger, i));
}

// The finger is passed in rather than read from the member, because a new press may put another
// finger there during the fade.
Routine DrawScript::FadeFinger(Ref<SceneObject> f, int i) {
    co_await seconds(0.05 * i);
    // The object may have been destroyed during the wait.
    if (!f) co_return;
    const Color white{1, 1, 1, 0.8f - static_cast<float>(i) / 5};
    if (f->transform().childCount() > 0) {
        SceneObject& first = f->transform().child(0).object();
        if (auto* image = first.getBehaviour<Image>()) image->color = white;
        if (auto* sprite = first.getBehaviour<SpriteRenderer>()) sprite->color = white;
    }
    if (i == 4) destroy(f.get());
}

} // namespace game
