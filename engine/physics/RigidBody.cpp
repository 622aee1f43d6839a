/*
 * Holds the state a body brings to a physics step: its settings, velocities, force sums and sleep
 * state. Velocity setters and forces change only this state and wake the body; moving the node is
 * left to PhysicsWorld, which reads the private fields as a friend. Enabling registers the body
 * with the world's PhysicsWorld service, if there is one, and disabling or destroying it takes it
 * out again.
 */
#include "engine/physics/RigidBody.h"

#include "engine/core/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

namespace engine {

RigidBody::RigidBody() { Collider::ForgetBodies(); }

RigidBody::RigidBody(const RigidBody& other)
    : Component(other),
      bodyMass(other.bodyMass),
      linearDrag(other.linearDrag),
      turnDrag(other.turnDrag),
      gravity(other.gravity),
      kinematic(other.kinematic) {
    Collider::ForgetBodies();
}

RigidBody::~RigidBody() {
    // A body destroyed while still registered has to leave first, since PhysicsWorld keeps raw
    // pointers to its bodies.
    if (physics) physics->Remove(*this);
    Collider::ForgetBodies();
}

void RigidBody::SetMass(float value) {
    // The negated test also refuses NaN, which compares false with everything.
    if (!(value > 0)) {
        Debug::LogError("RigidBody on \"{}\": mass must be above 0, keeping {}", node() ? node()->name() : "",
                        bodyMass);
        return;
    }
    bodyMass = value;
}

void RigidBody::SetUseGravity(bool value) {
    // Only switching gravity on wakes the body: a sleeping one is not integrated and would
    // otherwise hang in place.
    if (value && !gravity) WakeUp();
    gravity = value;
}

void RigidBody::SetKinematic(bool value) {
    if (value == kinematic) return;
    kinematic = value;
    linearVelocity = turnVelocity = pendingForce = pendingTorque = Vector3(0);
    WakeUp();
}

void RigidBody::SetVelocity(const Vector3& value) {
    if (kinematic) return;
    linearVelocity = value;
    WakeUp();
}

void RigidBody::SetAngularVelocity(const Vector3& value) {
    if (kinematic) return;
    turnVelocity = value;
    WakeUp();
}

void RigidBody::AddForce(const Vector3& force, ForceMode mode) {
    if (kinematic) return;
    switch (mode) {
        case ForceMode::Force: pendingForce += force; break;
        // With mass 2, an impulse of 10 adds 5 to the velocity at once, where VelocityChange would
        // add the full 10.
        case ForceMode::Impulse: linearVelocity += force * inverseMass(); break;
        case ForceMode::VelocityChange: linearVelocity += force; break;
    }
    WakeUp();
}

void RigidBody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (kinematic) return;
    switch (mode) {
        case ForceMode::Force: pendingTorque += torque; break;
        case ForceMode::Impulse: turnVelocity += torque / inertia(); break;
        case ForceMode::VelocityChange: turnVelocity += torque; break;
    }
    WakeUp();
}

float RigidBody::inertia() const {
    // A solid box of half-extents e has moments m (e_j² + e_k²) / 3; their mean is 2 m |e|² / 9.
    Vector3 extents(0.5f);
    if (const Collider* collider = node() ? node()->GetComponent<Collider>() : nullptr) {
        extents = collider->bounds().extents;
    }
    // Mass 1 with the default extents of 0.5 gives 0.75 * 2 / 9 = 1/6, the moment of a unit cube.
    // The floor below keeps AddTorque's division finite when the bounds have no size.
    const float moment = bodyMass * glm::dot(extents, extents) * (2.0f / 9.0f);
    return moment > 1e-6f ? moment : 1e-6f;
}

float RigidBody::inverseMass() const { return bodyMass > 0 ? 1.0f / bodyMass : 1.0f; }

void RigidBody::Sleep() {
    sleeping = true;
    linearVelocity = turnVelocity = pendingForce = pendingTorque = Vector3(0);
}

void RigidBody::WakeUp() {
    sleeping = false;
    restingTime = 0;
}

void RigidBody::Awake() {
    if (!(bodyMass > 0)) {
        Debug::LogError("RigidBody on \"{}\": mass {} is not above 0, using 1", node()->name(), bodyMass);
        bodyMass = 1;
    }
}

void RigidBody::OnEnable() {
    Collider::ForgetBodies();
    if (PhysicsWorld* service = world()->GetService<PhysicsWorld>()) service->Add(*this);
}

void RigidBody::OnDisable() {
    Collider::ForgetBodies();
    if (physics) physics->Remove(*this);
}

}  // namespace engine
