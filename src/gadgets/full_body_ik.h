// FullBodyIK: poses the driver's arms and legs toward the hand and leg fixers while the driver is
// placed. Each limb is a chain of three bones (upper, middle, end) that bends in the driver's side
// plane, the plane across the root's x axis; the middle joint bends toward `bendHint` and the end bone
// keeps the orientation it had relative to the root. A limb is solved only when its target moves
// relative to the root, so a pose set by other means (a restart's saved pose) stays until a fixer is
// dragged. Removed by the driver at play start.
#pragma once

#include "boot/game.h"

#include <vector>

namespace game {

class FullBodyIK final : public Behaviour {
public:
    struct Limb {
        Ref<SceneObject> upper, middle, end; // the bones, from the body outward
        Ref<SceneObject> target;             // the handle the end of the limb reaches for
        Vec3 bendHint{0, 0, 1};              // root-local direction the middle joint bends toward
    };

    std::vector<Limb> limbs;

    static constexpr auto fields = std::tuple{field("limbs", &FullBodyIK::limbs)};

    // Solves every limb whose target moved since the last frame.
    void lateTick() override;
    // Solves one limb now, whatever its target did (tools and tests).
    void solve(size_t limb);

private:
    struct State {
        bool seen = false;
        Vec3 lastTarget{0}; // root-local
        Quat endInRoot{1, 0, 0, 0};
    };
    std::vector<State> m_state;

    void track(size_t limb);
};

} // namespace game

namespace sm {
// A limb is authored as {"upper": ref, "middle": ref, "end": ref, "target": ref, "bendHint": [x, y, z]}.
template <> struct FieldTraits<game::FullBodyIK::Limb> {
    static bool load(const Json& j, game::FullBodyIK::Limb& v, LoadContext& ctx, std::string& err);
    static void copy(const game::FullBodyIK::Limb& from, game::FullBodyIK::Limb& to, const Remap& remap);
    static Json save(const game::FullBodyIK::Limb& v);
};
} // namespace sm
