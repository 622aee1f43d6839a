#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;

// How AddForce and AddTorque read their amount.
enum class ForceMode {
    Force,           // newtons (newton metres), spread over the next physics step, scaled by mass
    Impulse,         // newton seconds, applied at once, scaled by mass
    VelocityChange,  // metres (radians) per second, applied at once, mass ignored
};

// Moves its node under gravity, its velocities and contacts, at the fixed step of the world's PhysicsWorld.
// Only an enabled body on an active node moves; its colliders are those on its node and below that have no
// nearer body. A kinematic body is moved by code alone: it has no velocity, pushes other bodies and is never
// pushed. A body whose motion stays below a small threshold for a while falls asleep (velocities zero, no
// integration) until something pushes into it, a velocity or force is given, or WakeUp is called.
// The physics writes the node's world position and rotation once per step; code may move the node in between.
class RigidBody : public Component {
public:
    // Bodies coming and going, on or off, tell colliders to look for their body again.
    RigidBody();
    // A copy keeps the authored values and starts at rest, outside any physics world.
    RigidBody(const RigidBody& other);
    ~RigidBody() override;

    float mass() const { return bodyMass; }
    // Ignored, with a log line, unless `value` > 0.
    void SetMass(float value);
    // Linear and angular damping per second (0: none).
    float drag() const { return linearDrag; }
    void SetDrag(float value) { linearDrag = value < 0 ? 0 : value; }
    float angularDrag() const { return turnDrag; }
    void SetAngularDrag(float value) { turnDrag = value < 0 ? 0 : value; }

    bool useGravity() const { return gravity; }
    void SetUseGravity(bool value);
    bool isKinematic() const { return kinematic; }
    // Making a body kinematic drops its velocities, so that it is freed again from rest.
    void SetKinematic(bool value);

    // World space, metres per second. Setting either on a kinematic body does nothing.
    const Vector3& velocity() const { return linearVelocity; }
    void SetVelocity(const Vector3& value);
    // World space, radians per second about each axis.
    const Vector3& angularVelocity() const { return turnVelocity; }
    void SetAngularVelocity(const Vector3& value);

    // World space. Nothing happens on a kinematic body.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // World space. Turning inertia is the same about every axis: that of a solid box filling the bounds of the
    // collider on the body's own node (a unit cube without one).
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    float inertia() const;

    bool IsSleeping() const { return sleeping; }
    void Sleep();
    void WakeUp();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    template <class V>
    void Fields(V& v) {
        v("mass", bodyMass);
        v("drag", linearDrag);
        v("angularDrag", turnDrag);
        v("useGravity", gravity);
        v("isKinematic", kinematic);
    }

private:
    friend class PhysicsWorld;

    // A mass loaded as 0 or less counts as 1 until Awake repairs it.
    float inverseMass() const;

    float bodyMass = 1;
    float linearDrag = 0;
    float turnDrag = 0.05f;
    bool gravity = true;
    bool kinematic = false;

    Vector3 linearVelocity{0, 0, 0};
    Vector3 turnVelocity{0, 0, 0};
    Vector3 pendingForce{0, 0, 0};  // Force-mode sums for the next step
    Vector3 pendingTorque{0, 0, 0};
    bool sleeping = false;
    float restingTime = 0;  // how long the body has moved below the sleep threshold

    PhysicsWorld* physics = nullptr;  // set while registered
    int stepIndex = -1;               // the body's slot during a physics step
};

}  // namespace engine
