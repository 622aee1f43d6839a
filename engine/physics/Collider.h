#pragma once

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <cstdint>

namespace engine {

class PhysicsWorld;
class RigidBody;

// What a collider occupies in world space: a box given by its centre and three half-axes, or a sphere.
struct ColliderVolume {
    bool sphere = false;
    Vector3 center{0, 0, 0};
    Vector3 halfAxes[3] = {Vector3(0), Vector3(0), Vector3(0)};  // box only
    float radius = 0;                                            // sphere only

    Bounds AxisAligned() const;
};

// The shape of a node for contacts and triggers. A collider belongs to the nearest RigidBody on its node or
// above; without one (or with a disabled one) it is static scenery. Only enabled colliders on active nodes
// take part: disabling one, or its node, takes it out of the physics at once, and any trigger overlap or
// contact it had ends silently, without an exit callback.
// Contacts and triggers use the collider's bounding volume, never a mesh: meshes are render data.
class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return trigger; }
    void SetTrigger(bool value) { trigger = value; }
    // Centre of the volume in the node's local space.
    const Vector3& center() const { return localCenter; }
    void SetCenter(const Vector3& value) {
        localCenter = value;
        ShapeChanged();
    }

    // The volume under the node's current world transform (scale included), and its bounds. Both are kept
    // until the node or a node above it moves or the shape changes: most colliders lie still, while the
    // physics asks for every volume at every step.
    const ColliderVolume& Volume() const;
    const Bounds& bounds() const;
    // The body that moves this collider (the nearest on its node or above it); nullptr when it is static. Kept
    // until a body is made, enabled, disabled or destroyed anywhere, or a node takes a new parent.
    RigidBody* attachedRigidbody() const;
    // Tells every collider to look for its body again: bodies call it as they come and go.
    static void ForgetBodies();

    void OnEnable() override;
    void OnDisable() override;

    // A visitor may write the fields, so the kept volume goes.
    template <class V>
    void Fields(V& v) {
        v("isTrigger", trigger);
        v("center", localCenter);
        ShapeChanged();
    }

protected:
    Collider() = default;
    // A copy keeps the authored shape and starts outside any physics world.
    Collider(const Collider& other) : Component(other), trigger(other.trigger), localCenter(other.localCenter) {}

    // Works the volume out from the node's world matrix, into `volume` (a volume built aside and copied in
    // stalls on every field).
    virtual void MeasureVolume(ColliderVolume& volume) const = 0;
    // A box of `size` (local units) around the local centre.
    void MeasureBox(const Vector3& size, ColliderVolume& volume) const;
    // The kept volume no longer fits the shape.
    void ShapeChanged() { measuredAt = 0; }

private:
    friend class PhysicsWorld;

    bool trigger = false;
    Vector3 localCenter{0, 0, 0};
    PhysicsWorld* physics = nullptr;  // set while registered
    std::uint32_t serial = 0;         // registration order, for a stable order of pairs
    mutable RigidBody* cachedBody = nullptr;
    // The body count and reparent count the cached body was looked up at; a zero body count: never.
    mutable std::uint64_t cachedBodyChanges = 0;
    mutable std::uint64_t cachedReparents = 0;
    mutable ColliderVolume measuredVolume;
    mutable Bounds measuredBounds;
    // The node's placement count the volume was measured at; 0: not measured for the current shape.
    mutable std::uint64_t measuredAt = 0;
    // Counts the measurements, so that a copy of the volume (with the serial) can tell it is current.
    mutable std::uint64_t measurements = 0;
};

}  // namespace engine
