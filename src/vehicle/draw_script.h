// DrawScript: the drawing surface. While the pointer is held on it, samples the pointer once per
// physics step and turns the stroke into a chain of spheres (with a capsule reaching back to the
// previous sphere) bridged by short cylinders, placed under the vehicle's body. Also owns the
// creative-mode finger sprite that the gadget cases reuse.
#pragma once

#include "boot/game.h"
#include "platform/render/mesh.h"

#include <memory>

namespace game {

class DrawScript final : public Behaviour {
public:
    Ref<SceneObject> sphere;   // template: DrawTile (sphere) and a CapsuleCollider along z
    Ref<SceneObject> cylinder; // template: DrawTile (cylinder)
    float thickness = 50;      // the pieces' uniform scale, drawing units
    // What the spheres after a stroke's first draw as: the sphere without its half toward the
    // previous one, which the tube between them hides. None: spheres draw whole.
    std::shared_ptr<Mesh> joint;
    // Minimum half distance between samples, drawing units.
    static inline float tile_size = 5;

    static constexpr auto fields =
        std::tuple{field("sphere", &DrawScript::sphere), field("cylinder", &DrawScript::cylinder),
                   field("thickness", &DrawScript::thickness), field("joint", &DrawScript::joint)};

    void onPress() override;
    void physicsTick() override;
    void onRelease() override;

    // Creative mode only: a finger sprite under the level's finger canvas.
    void SpawnFinger();
    // Puts the finger at (x, y) of the drawing space; with `vfx`, also drops the level's drawing effect.
    void MoveFinger(float x, float y, bool vfx);
    // Fades the finger out over 0.2 s and removes it.
    void DestroyFinger();

private:
    Ref<SceneObject> finger;
    Ref<SceneObject> previous_sphere;
    bool draw = false;
    int colorID = 0;

    void Draw(Vec2 mouse_pos, bool first);
    Routine FadeFinger(Ref<SceneObject> f, int i);
};

} // namespace game
