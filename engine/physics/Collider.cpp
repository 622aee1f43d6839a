/*
 * Derives world-space volumes from the node's transform and ties physics membership to the enabled
 * state. OnEnable registers with the world's PhysicsWorld, if there is one; OnDisable or the
 * destructor removes the collider.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

#include <cmath>

namespace engine {

Bounds ColliderVolume::AxisAligned() const {
    if (sphere) return {center, Vector3(radius)};
    // Absolute half-axes add up: (1,1,0) and (-1,1,0) reach (2,2,0).
    return {center, glm::abs(halfAxes[0]) + glm::abs(halfAxes[1]) + glm::abs(halfAxes[2])};
}

Collider::~Collider() {
    if (physics) physics->Remove(*this);
}

RigidBody* Collider::attachedRigidbody() const {
    const Node* holder = node();
    return holder ? holder->GetComponentInParent<RigidBody>() : nullptr;
}

void Collider::OnEnable() {
    if (PhysicsWorld* service = world()->GetService<PhysicsWorld>()) service->Add(*this);
}

void Collider::OnDisable() {
    if (!physics) return;
    // Whatever slept on this collider must notice that it is gone.
    PhysicsWorld* service = physics;
    // Remove() nulls `physics`, hence the local copy.
    service->Remove(*this);
    service->WakeBodiesTouching(bounds());
}

ColliderVolume Collider::BoxVolume(const Vector3& size) const {
    const Matrix4 toWorld = node()->localToWorldMatrix();
    ColliderVolume volume;
    volume.center = Vector3(toWorld * Vector4(localCenter, 1.0f));
    // Matrix columns carry scale: size 2 under scale 3 gives half-axis length 3.
    for (int axis = 0; axis < 3; ++axis) volume.halfAxes[axis] = Vector3(toWorld[axis]) * (size[axis] * 0.5f);
    return volume;
}

}  // namespace engine
