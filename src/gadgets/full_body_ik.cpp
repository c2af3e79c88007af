/*
 * Bends three-bone limbs toward their targets with a closed-form two-bone solution in the root's
 * side plane. Each late tick compares every limb's target with its remembered place, and only a
 * real move leads to a solve, which turns the upper bone, then the middle one, then restores the
 * end bone's orientation. The remembered state is matched to the limbs by index. The second half
 * loads, copies and saves a limb as authored data.
 */
#include "gadgets/full_body_ik.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// Removes the part of `v` along `n`, which must have unit length: (3, 4, 0) with n = (1, 0, 0)
// gives (0, 4, 0).
Vec3 flatten(Vec3 v, Vec3 n) {
    return v - n * glm::dot(v, n);
}

// Turns `bone` about the plane normal `n` so that `from` (a point it carries) swings toward `to`,
// both seen from `pivot`.
void swing(Transform& bone, Vec3 pivot, Vec3 from, Vec3 to, Vec3 n) {
    // A point on the pivot's axis has no direction in the plane, so there is no angle to turn by
    // and the bone stays as it is.
    const Vec3 v0 = flatten(from - pivot, n);
    const Vec3 v1 = flatten(to - pivot, n);
    if (glm::length(v0) < 1e-9f || glm::length(v1) < 1e-9f) return;
    // Signed angle about `n`. Both arguments carry the same factor |v0||v1|, so the vectors need
    // no normalizing; with n = x, v0 = y and v1 = z it is +90 degrees.
    const float angle = std::atan2(glm::dot(n, glm::cross(v0, v1)), glm::dot(v0, v1));
    // Multiplying from the left applies the turn about the world axis `n`; normalizing keeps
    // rounding from building up over many drags.
    bone.setRotation(glm::normalize(glm::angleAxis(angle, n) * bone.rotation()));
}

} // namespace

void FullBodyIK::lateTick() {
    // Play start removes the solver; until the end of the frame it must leave the bones alone.
    if (isPendingDestroy()) return;
    // Growing keeps the entries of existing limbs; new ones start unseen and take their reference
    // on the first track.
    if (m_state.size() != limbs.size()) m_state.resize(limbs.size());
    for (size_t i = 0; i < limbs.size(); ++i)
        track(i);
}

void FullBodyIK::track(size_t i) {
    const Limb& limb = limbs[i];
    State& s = m_state[i];
    if (!limb.upper || !limb.middle || !limb.end || !limb.target) return;
    // Measured in the root's space, so moving or turning the whole driver together with its
    // targets does not count as a move.
    const Vec3 here = transform().inverseTransformPoint(limb.target->transform().position());
    if (!s.seen) {
        // The pose the limb starts in is the authored or saved one; only a moving target changes it.
        s.seen = true;
        s.lastTarget = here;
        s.endInRoot = glm::inverse(transform().rotation()) * limb.end->transform().rotation();
        return;
    }
    // The comparison is with the last accepted place, not with the last frame, so a very slow drag
    // adds up until it passes the threshold.
    if (glm::length(here - s.lastTarget) < 1e-5f) return;
    s.lastTarget = here;
    solve(i);
}

// Can be called before the first late tick, so it checks the index, sizes the state and records
// the end bone's orientation itself. That orientation must be taken before the bones turn.
void FullBodyIK::solve(size_t i) {
    if (i >= limbs.size()) return;
    if (m_state.size() != limbs.size()) m_state.resize(limbs.size());
    const Limb& limb = limbs[i];
    State& s = m_state[i];
    if (!limb.upper || !limb.middle || !limb.end || !limb.target) return;
    if (!s.seen) {
        s.seen = true;
        s.lastTarget = transform().inverseTransformPoint(limb.target->transform().position());
        s.endInRoot = glm::inverse(transform().rotation()) * limb.end->transform().rotation();
    }
    Transform& upper = limb.upper->transform();
    Transform& middle = limb.middle->transform();
    Transform& end = limb.end->transform();

    const Vec3 n = glm::normalize(transform().right());
    const Vec3 S = upper.position();
    // Bone lengths as seen in the plane. A swing about `n` does not change them, so they can be
    // measured before the limb moves.
    const float a = glm::length(flatten(middle.position() - S, n));
    const float b = glm::length(flatten(end.position() - middle.position(), n));
    if (a < 1e-9f || b < 1e-9f) return;
    // The target brought into the limb's plane, then pulled within reach.
    const Vec3 toTarget = flatten(limb.target->transform().position() - S, n);
    const float far = glm::length(toTarget);
    if (far < 1e-9f) return;
    const Vec3 t = toTarget / far;
    const float reach = a + b;
    // Kept just inside the range where the two bones and the distance form a triangle. With a =
    // 0.3 and b = 0.2, d stays within 0.10005 and 0.49995; with equal bones the small margin also
    // keeps d above zero for the division below.
    const float d = std::clamp(far, std::abs(a - b) + 1e-4f * reach, reach * (1 - 1e-4f));
    // Law of cosines for the angle at the upper joint. With a = 0.3, b = 0.2 and d = 0.4 it is
    // 0.21 / 0.24 = 0.875, which puts the middle joint about 0.2625 along the target line and
    // 0.145 beside it.
    const float cosA = std::clamp((a * a + d * d - b * b) / (2 * a * d), -1.0f, 1.0f);
    const float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
    const Vec3 across = glm::cross(n, t);
    const Vec3 hint = transform().transformDirection(limb.bendHint);
    // The triangle has two mirrored solutions; the hint picks the side, and a hint with no part
    // across the line takes the positive one.
    const float side = glm::dot(across, hint) >= 0 ? 1.0f : -1.0f;
    const Vec3 joint = S + a * (cosA * t + side * sinA * across);
    const Vec3 reached = S + d * t;

    // The order matters: turning the upper bone carries the middle and end bones along, and the
    // second swing reads their positions afresh afterwards.
    swing(upper, S, middle.position(), joint, n);
    swing(middle, middle.position(), end.position(), reached, n);
    // The swings have turned the end bone too, so its orientation is set again from the one
    // recorded relative to the root.
    end.setRotation(glm::normalize(transform().rotation() * s.endInRoot));
}

} // namespace game

namespace sm {

bool FieldTraits<game::FullBodyIK::Limb>::load(const Json& j, game::FullBodyIK::Limb& v, LoadContext& ctx,
                                               std::string& err) {
    if (!j.is_object())
        return err = "expected {\"upper\", \"middle\", \"end\", \"target\", \"bendHint\"}", false;
    // Works on a copy, so a failed load leaves `v` unchanged and an absent key keeps the value `v`
    // already had.
    game::FullBodyIK::Limb out = v;
    auto ref = [&](const char* name, Ref<SceneObject>& to) {
        auto it = j.find(name);
        if (it == j.end()) return true;
        if (!FieldTraits<Ref<SceneObject>>::load(*it, to, ctx, err))
            return err = std::string(name) + ": " + err, false;
        return true;
    };
    if (!ref("upper", out.upper) || !ref("middle", out.middle) || !ref("end", out.end) ||
        !ref("target", out.target))
        return false;
    if (auto it = j.find("bendHint"); it != j.end()) {
        if (!FieldTraits<Vec3>::load(*it, out.bendHint, ctx, err)) return err = "bendHint: " + err, false;
    }
    v = out;
    return true;
}

// The four object references go through `remap`; the hint is a plain value and is taken over as it
// is.
void FieldTraits<game::FullBodyIK::Limb>::copy(const game::FullBodyIK::Limb& from, game::FullBodyIK::Limb& to,
                                               const Remap& remap) {
    FieldTraits<Ref<SceneObject>>::copy(from.upper, to.upper, remap);
    FieldTraits<Ref<SceneObject>>::copy(from.middle, to.middle, remap);
    FieldTraits<Ref<SceneObject>>::copy(from.end, to.end, remap);
    FieldTraits<Ref<SceneObject>>::copy(from.target, to.target, remap);
    to.bendHint = from.bendHint;
}

// Writes the same five keys that load reads; a key added to one must be added to the other.
Json FieldTraits<game::FullBodyIK::Limb>::save(const game::FullBodyIK::Limb& v) {
    return Json{{"upper", saveObjectRef(v.upper.get())},
                {"middle", saveObjectRef(v.middle.get())},
                {"end", saveObjectRef(v.end.get())},
                {"target", saveObjectRef(v.target.get())},
                {"bendHint", FieldTraits<Vec3>::save(v.bendHint)}};
}

} // namespace sm
