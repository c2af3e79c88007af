# Rigid-body physics on Bullet: bodies, colliders, joints, wheel colliders, ray casts, layer matrix.
list(APPEND PLATFORM_SOURCES
    physics/collider.cpp
    physics/box_collider.cpp
    physics/sphere_collider.cpp
    physics/capsule_collider.cpp
    physics/mesh_collider.cpp
    physics/wheel_collider.cpp
    physics/rigid_body.cpp
    physics/joint.cpp
    physics/fixed_joint.cpp
    physics/configurable_joint.cpp
    physics/physics.cpp
    physics/layer_matrix.cpp
    physics/physics_world.cpp
    physics/physics_shapes.cpp
    physics/physics_events.cpp
    physics/physics_joints.cpp
    physics/physics_wheels.cpp
    physics/physics_rays.cpp
)
list(APPEND PLATFORM_LIBS PkgConfig::BULLET)
