#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

#include <cstdint>
#include <vector>

namespace engine {

class RigidBody;
class World;

// The physics of one world: rigid bodies, colliders, a ground plane and trigger overlaps.
//
// Constructing it installs it on the world: it becomes the world's PhysicsWorld service and its frame hook
// `physicsStep` (replacing any earlier one), and it takes in the bodies and colliders already enabled there.
// It must not outlive the world; destroying it uninstalls it. Bodies and colliders join and leave on their
// own as they are enabled and disabled.
//
// Each frame the scaled delta time is added up and spent in fixed steps (1/50 s by default), so a time scale
// of 0 stops everything and a frame may run no step or several. A step, in order: forces and gravity change
// the velocities; contacts are found (the ground, and pairs of solid colliders whose bounds touch or will
// within the step); velocities are solved so that nothing moves into anything; bodies move; overlaps left over
// are pushed apart; bodies lying on something turn flat and may fall asleep; trigger and collision callbacks
// are called. Everything runs in the order bodies and colliders were enabled, so equal runs give
// bit-identical results.
//
// Contacts use bounding volumes: spheres against spheres, axis-aligned boxes otherwise. They push and slow
// bodies but never turn them; a body lying on something is turned toward its nearest flat pose instead, so
// that debris comes to rest on a face.
class PhysicsWorld {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Acceleration of bodies that use gravity; (0, −9.81, 0) by default.
    const Vector3& gravity() const { return gravityAcceleration; }
    void SetGravity(const Vector3& value);

    // Ignored, with a log line, unless `seconds` > 0.
    float fixedDeltaTime() const { return fixedStep; }
    void SetFixedDeltaTime(float seconds);

    // The ground is the plane y = height, below which no body with a solid collider goes.
    float groundHeight() const { return ground; }
    void SetGroundHeight(float height);
    // Restitution (0: no bounce, 1: full) and friction (0: ice) of the ground, each clamped to 0..1 and 0..2.
    float groundRestitution() const { return groundBounce; }
    float groundFriction() const { return groundGrip; }
    void SetGroundMaterial(float restitution, float friction);

    // Fixed steps run since construction.
    std::int64_t stepCount() const { return steps; }

private:
    friend class RigidBody;
    friend class Collider;

    struct BodyState;
    struct ColliderState;
    struct SweepEntry;
    struct Contact;
    struct Pair;
    struct Event;

    void Add(RigidBody& body);
    void Remove(RigidBody& body);
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void WakeBodiesTouching(const Bounds& bounds);

    void Advance(float deltaTime);
    void FixedStep();
    // Returns whether nothing moves and the last pair search was as still and read the same: nothing moves in
    // a still world, so that search's pairs are this step's.
    bool Gather();
    void ReadPlacement(BodyState& state);
    void IntegrateVelocities();
    void FindPairs();
    // The last pair search's pairs again, without its contacts: none of them could push anything.
    void RepeatPairs();
    void SortSweep();
    void AddPairContact(const ColliderState& a, const ColliderState& b, bool& touching);
    void AddGroundContacts();
    void SolveVelocities();
    void IntegratePositions();
    void CorrectPositions();
    void KeepAboveGround();
    void Finish();
    void ReportPairs(std::vector<Pair>& previous, std::vector<Pair>& current, bool trigger);
    void Dispatch();

    World& owner;
    Vector3 gravityAcceleration{0, -9.81f, 0};
    float fixedStep = 0.02f;
    float ground = 0;
    float groundBounce = 0.2f;
    float groundGrip = 0.6f;
    float accumulated = 0;
    std::int64_t steps = 0;
    std::uint32_t nextSerial = 1;
    std::uint64_t membershipChanges = 0;  // colliders added or removed

    // Members in the order they were enabled.
    std::vector<RigidBody*> bodies;
    std::vector<Collider*> colliders;

    // Scratch of one step, kept to reuse its storage.
    std::vector<BodyState> bodyStates;
    std::vector<ColliderState> colliderStates;
    std::vector<int> sweepOrder;        // slots of colliderStates by the low x of their reach
    std::vector<float> sweepLows;       // the low x of each slot's reach, read by the sort
    std::uint64_t sweepMembership = 0;  // membershipChanges when sweepOrder was last sorted from scratch
    std::vector<SweepEntry> sweep;
    std::vector<Contact> contacts;
    std::vector<Pair> triggerPairs, currentTriggerPairs;
    std::vector<Pair> collisionPairs, currentCollisionPairs;
    std::vector<Event> events;
    int movingBodies = 0;          // bodies simulated in this step, those woken by a push included
    bool lastSearchStill = false;  // the last pair search met no moving body and woke none
    float searchedStep = 0;        // the fixed step of the last pair search
};

}  // namespace engine
