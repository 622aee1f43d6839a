#pragma once

namespace engine {

class Collider;

// Implemented by components that want to hear about trigger overlaps of the colliders on their own node.
// A trigger overlaps another collider when their bounds share volume. After each physics step: Enter when an
// overlap began, Stay on every step of an overlap (the first one included, after Enter), Exit on the first step
// without it. `other` is the collider on the other side. Only enabled components on active nodes are called.
class TriggerListener {
public:
    virtual ~TriggerListener() = default;
    virtual void OnTriggerEnter(Collider& other) { static_cast<void>(other); }
    virtual void OnTriggerStay(Collider& other) { static_cast<void>(other); }
    virtual void OnTriggerExit(Collider& other) { static_cast<void>(other); }
};

// Implemented by components that want to hear when a solid collider on their own node starts touching
// another solid collider (at least one of the two on a moving body). The ground is not a collider.
class CollisionListener {
public:
    virtual ~CollisionListener() = default;
    virtual void OnCollisionEnter(Collider& other) { static_cast<void>(other); }
};

}  // namespace engine
