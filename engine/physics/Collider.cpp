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
    // Absolute half-axes add up: (1,1,0) and (-1,1,0) reach (2,2,0).
    return {center, glm::abs(halfAxes[0]) + glm::abs(halfAxes[1]) + glm::abs(halfAxes[2])};
}

Collider::~Collider() {
    if (physics) physics->Remove(*this);
}

namespace {

// Starts at 1, so that a collider that never looked has a stale cache.
std::atomic<std::uint64_t> bodyChanges{1};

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
    // Remove() nulls `physics`, hence the local copy.
    service->Remove(*this);
    service->WakeBodiesTouching(bounds());
}

const ColliderVolume& Collider::Volume() const {
    const std::uint64_t placement = node()->placementCount();
    if (measuredAt != placement) {
        MeasureVolume(measuredVolume);
        measuredBounds = measuredVolume.AxisAligned();
        measuredAt = placement;
        ++measurements;
    }
    return measuredVolume;
}

const Bounds& Collider::bounds() const {
    Volume();
    return measuredBounds;
}

void Collider::MeasureBox(const Vector3& size, ColliderVolume& volume) const {
    const Matrix4 toWorld = node()->localToWorldMatrix();
    volume.sphere = false;
    volume.radius = 0;
    volume.center = TransformPoint(toWorld, localCenter);
    for (int axis = 0; axis < 3; ++axis) volume.halfAxes[axis] = Vector3(toWorld[axis]) * (size[axis] * 0.5f);
}

}  // namespace engine
