// Capsule collider: a cylinder with hemispherical ends along one local axis. Content type
// "CapsuleCollider": isTrigger (false), center ([0, 0, 0]), radius (0.5), height (2: end to end,
// caps included; below 2·radius the capsule is a sphere), direction (0 = x, 1 = y, 2 = z; 1).
// The height scales with the world scale along the axis, the radius with the larger of the other two.
#pragma once

#include "platform/physics/collider.h"

namespace sm {

class CapsuleCollider final : public Collider {
    // Authored and run-time state (declared first: the field list below points at it).
    float m_radius = 0.5f;
    float m_height = 2;
    int m_direction = 1;

public:
    static constexpr auto fields = std::tuple{
        field("isTrigger", &CapsuleCollider::m_isTrigger), field("center", &CapsuleCollider::m_center),
        field("radius", &CapsuleCollider::m_radius), field("height", &CapsuleCollider::m_height),
        field("direction", &CapsuleCollider::m_direction)};

    // Which shape this collider is.
    Kind kind() const override { return Kind::Capsule; }
    // Radius in local units; must be positive.
    float radius() const { return m_radius; }
    void setRadius(float radius);
    // End-to-end length in local units; must be positive.
    float height() const { return m_height; }
    void setHeight(float height);
    // Local axis of the capsule: 0 = x, 1 = y, 2 = z; other values are refused.
    int direction() const { return m_direction; }
    void setDirection(int axis);
};

} // namespace sm
