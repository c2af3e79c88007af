// Sphere collider. Content type "SphereCollider": isTrigger (false), center ([0, 0, 0]), radius (0.5).
// The radius scales with the largest component of the object's world scale.
#pragma once

#include "platform/physics/collider.h"

namespace sm {

class SphereCollider final : public Collider {
    // Authored and run-time state (declared first: the field list below points at it).
    float m_radius = 0.5f;

public:
    static constexpr auto fields =
        std::tuple{field("isTrigger", &SphereCollider::m_isTrigger),
                   field("center", &SphereCollider::m_center), field("radius", &SphereCollider::m_radius)};

    // Which shape this collider is.
    Kind kind() const override { return Kind::Sphere; }
    // Radius in local units; must be positive.
    float radius() const { return m_radius; }
    void setRadius(float radius);
};

} // namespace sm
