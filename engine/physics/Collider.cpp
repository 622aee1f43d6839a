#include "engine/physics/Collider.h"

#include "engine/core/Lanes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

#include <atomic>
#include <cmath>

namespace engine {

Bounds ColliderVolume::AxisAligned() const {
    if (sphere) return {center, Vector3(radius)};
    return {center, glm::abs(halfAxes[0]) + glm::abs(halfAxes[1]) + glm::abs(halfAxes[2])};
}

Collider::~Collider() {
    if (physics) physics->Remove(*this);
}

namespace {

// Starts at 1, so that a collider that never looked has a stale cache.
std::atomic<std::uint64_t> bodyChanges{1};
// Measurements so far, of all colliders; 0 is no measurement.
std::atomic<std::uint64_t> measurements{0};

}  // namespace

void Collider::ForgetBodies() { bodyChanges.fetch_add(1, std::memory_order_relaxed); }

RigidBody* Collider::attachedRigidbody() const {
    const std::uint64_t changes = bodyChanges.load(std::memory_order_relaxed);
    const std::uint64_t reparents = Node::reparentCount();
    if (changes != cachedBodyChanges || reparents != cachedReparents) {
        const Node* holder = node();
        cachedBody = holder ? holder->GetComponentInParent<RigidBody>() : nullptr;
        cachedBodyChanges = changes;
        cachedReparents = reparents;
    }
    return cachedBody;
}

void Collider::OnEnable() {
    if (PhysicsWorld* service = world()->GetService<PhysicsWorld>()) service->Add(*this);
}

void Collider::OnDisable() {
    if (!physics) return;
    // Whatever slept on this collider must notice that it is gone.
    PhysicsWorld* service = physics;
    service->Remove(*this);
    service->WakeBodiesTouching(bounds());
}

const ColliderVolume& Collider::Volume() const {
    const std::uint64_t placement = node()->placementCount();
    if (measuredAt != placement) {
        measuredVolume = MeasureVolume();
        measuredBounds = measuredVolume.AxisAligned();
        measuredAt = placement;
        measurement = measurements.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    return measuredVolume;
}

const Bounds& Collider::bounds() const {
    Volume();
    return measuredBounds;
}

ColliderVolume Collider::BoxVolume(const Vector3& size) const {
    const Matrix4 toWorld = node()->localToWorldMatrix();
    ColliderVolume volume;
    volume.center = TransformPoint(toWorld, localCenter);
    for (int axis = 0; axis < 3; ++axis) volume.halfAxes[axis] = Vector3(toWorld[axis]) * (size[axis] * 0.5f);
    return volume;
}

}  // namespace engine
