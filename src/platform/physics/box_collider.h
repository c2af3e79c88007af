// Box collider. Content type "BoxCollider": isTrigger (false), center ([0, 0, 0]), size ([1, 1, 1]).
#pragma once

#include "platform/physics/collider.h"

namespace sm {

class BoxCollider final : public Collider {
    // Authored and run-time state (declared first: the field list below points at it).
    Vec3 m_size{1};

public:
    static constexpr auto fields =
        std::tuple{field("isTrigger", &BoxCollider::m_isTrigger), field("center", &BoxCollider::m_center),
                   field("size", &BoxCollider::m_size)};

    // Which shape this collider is.
    Kind kind() const override { return Kind::Box; }
    // Full edge lengths in local units; every component must be positive.
    Vec3 size() const { return m_size; }
    void setSize(Vec3 size);
};

} // namespace sm
