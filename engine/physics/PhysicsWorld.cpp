#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Debug.h"
#include "engine/core/Lanes.h"
#include "engine/physics/ContactListener.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kContactOffset = 0.01f;     // colliders this close count as touching
constexpr float kPenetrationSlop = 0.005f;  // overlap left in place so that resting contacts persist
constexpr float kCorrectionRate = 0.8f;     // share of the remaining overlap pushed apart per pass
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 4;
constexpr float kBounceThreshold = 1.0f;  // slower impacts do not bounce, so bodies settle
constexpr float kContactFriction = 0.5f;
constexpr float kContactRestitution = 0;  // debris does not bounce off debris
constexpr float kSleepSpeed = 0.1f;
constexpr float kSleepTurnSpeed = 0.1f;
constexpr float kSleepTime = 0.4f;
constexpr float kWakeDepth = 0.02f;        // a sleeper pushed deeper than this wakes up
constexpr float kSupportNormal = 0.7f;     // contacts steeper than this hold a body up
constexpr float kSettleRate = 8.0f;        // share of the tilt removed per second while lying on something
constexpr float kLyingSpinDamping = 6.0f;  // share of the spin lost per second while lying on something
constexpr float kFlatTolerance = 1.5e-4f;  // 1 − cos of about one degree
constexpr int kMaxStepsPerFrame = 20;      // a stalled frame drops time rather than snowballing
constexpr float kStepTolerance = 1e-5f;    // a frame of exactly one step always runs it

enum class EventKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };

const Vector3 kUp(0, 1, 0);

// Bounds::Overlaps on the packed reaches, the three axes in lanes (the fourth always overlaps) and without
// branches: the outcome of each axis is a coin toss for the branch predictor, that of the whole test mostly
// "apart".
template <class Entry>
bool ReachesOverlap(const Entry& one, const Entry& two) {
    const LaneMasks magnitude = LaneMasks{} + 0x7fffffff;
    const Lanes distance = reinterpret_cast<Lanes>(reinterpret_cast<LaneMasks>(one.center - two.center) & magnitude);
    const LaneMasks overlapping = distance - (one.extents + two.extents) < 0;
    return (overlapping[0] & overlapping[1] & overlapping[2] & overlapping[3]) != 0;
}

std::uint64_t PairKey(std::uint32_t lowerSerial, std::uint32_t higherSerial) {
    return (static_cast<std::uint64_t>(lowerSerial) << 32) | higherSerial;
}

// Turns `rotation` by `share` of the way toward the nearest pose with one of its local axes pointing up.
// `tilt` receives 1 − cos of the angle that was left before turning.
Quaternion TurnTowardFlat(const Quaternion& rotation, float share, float& tilt) {
    Vector3 best = kUp;
    float bestUp = -1;
    for (int axis = 0; axis < 3; ++axis) {
        Vector3 local(0);
        local[axis] = 1;
        const Vector3 direction = rotation * local;
        if (std::abs(direction.y) > bestUp) {
            bestUp = std::abs(direction.y);
            best = direction.y < 0 ? -direction : direction;
        }
    }
    tilt = 1 - bestUp;
    const Vector3 axis = glm::cross(best, kUp);
    const float sine = glm::length(axis);
    if (sine < 1e-6f) return rotation;
    const float angle = std::atan2(sine, bestUp) * share;
    return glm::normalize(glm::angleAxis(angle, axis / sine) * rotation);
}

}  // namespace

struct PhysicsWorld::BodyState {
    RigidBody* body = nullptr;
    Vector3 position{0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 velocity{0};
    Vector3 angularVelocity{0};
    Vector3 startPosition{0};
    Quaternion startRotation{1, 0, 0, 0};
    Vector3 displacement{0};  // how far the body moved in this step
    float inverseMass = 0;    // 0 while the body cannot be pushed
    bool movable = false;     // not kinematic: contacts may push it
    bool dynamic = false;     // simulated in this step: neither kinematic nor asleep
    bool supported = false;   // lying on the ground or on another collider
    float tilt = 0;           // 1 − cos of the angle to the nearest flat pose, while supported
};

struct PhysicsWorld::ColliderState {
    Collider* collider = nullptr;
    // The collider's node, serial and trigger flag, kept beside the volume for the pair search.
    Node* node = nullptr;
    std::uint32_t serial = 0;
    bool trigger = false;
    int body = -1;                  // slot in bodyStates; -1: static
    std::uint64_t measurement = 0;  // the collider's measurement count when volume and bounds were copied
    ColliderVolume volume;
    Bounds bounds;
    Bounds reach;  // bounds grown by how far the collider may travel in the step
};

struct PhysicsWorld::SweepEntry {
    Lanes center{};  // of the reach
    Lanes extents{};
    float lowX = 0, highX = 0;
    bool fixed = false;  // solid and never pushed: two of these make no contact
};

struct PhysicsWorld::Contact {
    int a = -1, b = -1;    // slots in bodyStates; -1: the ground or a static collider
    Vector3 normal{0};     // from a to b
    float separation = 0;  // below 0: overlap
    float friction = 0;
    float restitution = 0;
    float effectiveMass = 0;  // 0: neither side can be pushed
    float targetSpeed = 0;    // normal speed the solver drives toward
    float normalImpulse = 0;
    Vector3 tangentImpulse{0};
    BodyState* bodyA = nullptr;  // the states of a and b for the solver's passes; nullptr: cannot move
    BodyState* bodyB = nullptr;
};

struct PhysicsWorld::Pair {
    std::uint64_t key = 0;  // from the serials, lower first
    Collider* a = nullptr;
    Collider* b = nullptr;
};

struct PhysicsWorld::Event {
    EventKind kind;
    Collider* a;  // blanked, with b, when either collider leaves the physics before the event is delivered
    Collider* b;
};

PhysicsWorld::PhysicsWorld(World& world) : owner(world) {
    world.SetService<PhysicsWorld>(this);
    world.hooks().physicsStep = [this](float deltaTime) { Advance(deltaTime); };
    // Bodies and colliders that were enabled before the physics existed join in tree order.
    world.root()->ForEachInTree([this](Node& node) {
        if (!node.activeInHierarchy()) return;
        for (const auto& component : node.components()) {
            if (!component->isActiveAndEnabled()) continue;
            if (auto* body = dynamic_cast<RigidBody*>(component.get())) {
                Add(*body);
            } else if (auto* collider = dynamic_cast<Collider*>(component.get())) {
                Add(*collider);
            }
        }
    });
}

PhysicsWorld::~PhysicsWorld() {
    for (RigidBody* body : bodies) {
        body->physics = nullptr;
        body->stepIndex = -1;
    }
    for (Collider* collider : colliders) collider->physics = nullptr;
    if (owner.GetService<PhysicsWorld>() == this) {
        owner.SetService<PhysicsWorld>(nullptr);
        owner.hooks().physicsStep = nullptr;
    }
}

// Settings.

void PhysicsWorld::SetGravity(const Vector3& value) {
    gravityAcceleration = value;
    for (RigidBody* body : bodies) body->WakeUp();
}

void PhysicsWorld::SetFixedDeltaTime(float seconds) {
    if (!(seconds > 0)) {
        Debug::LogError("PhysicsWorld: the fixed step must be above 0 s, keeping {} s", fixedStep);
        return;
    }
    fixedStep = seconds;
}

void PhysicsWorld::SetGroundHeight(float height) {
    ground = height;
    for (RigidBody* body : bodies) body->WakeUp();
}

void PhysicsWorld::SetGroundMaterial(float restitution, float friction) {
    groundBounce = std::clamp(restitution, 0.0f, 1.0f);
    groundGrip = std::clamp(friction, 0.0f, 2.0f);
}

// Membership.

void PhysicsWorld::Add(RigidBody& body) {
    if (body.physics) return;
    body.physics = this;
    bodies.push_back(&body);
}

void PhysicsWorld::Remove(RigidBody& body) {
    auto it = std::find(bodies.begin(), bodies.end(), &body);
    if (it != bodies.end()) bodies.erase(it);
    body.physics = nullptr;
    body.stepIndex = -1;
}

void PhysicsWorld::Add(Collider& collider) {
    if (collider.physics) return;
    collider.physics = this;
    collider.serial = nextSerial++;
    colliders.push_back(&collider);
    ++membershipChanges;
}

void PhysicsWorld::Remove(Collider& collider) {
    auto it = std::find(colliders.begin(), colliders.end(), &collider);
    if (it != colliders.end()) colliders.erase(it);
    collider.physics = nullptr;
    ++membershipChanges;
    auto involves = [&collider](const Pair& pair) { return pair.a == &collider || pair.b == &collider; };
    triggerPairs.erase(std::remove_if(triggerPairs.begin(), triggerPairs.end(), involves), triggerPairs.end());
    collisionPairs.erase(std::remove_if(collisionPairs.begin(), collisionPairs.end(), involves), collisionPairs.end());
    for (Event& event : events) {
        if (event.a == &collider || event.b == &collider) event.a = event.b = nullptr;
    }
}

void PhysicsWorld::WakeBodiesTouching(const Bounds& bounds) {
    const Bounds near = bounds.Expanded(kContactOffset);
    // The bounds first: they are kept, while a body may have to be searched for again.
    for (Collider* collider : colliders) {
        if (!collider->bounds().Overlaps(near)) continue;
        RigidBody* body = collider->attachedRigidbody();
        if (body && body->physics == this && body->sleeping) body->WakeUp();
    }
}

// Stepping.

void PhysicsWorld::Advance(float deltaTime) {
    accumulated += deltaTime;
    int run = 0;
    while (accumulated >= fixedStep - kStepTolerance) {
        if (run == kMaxStepsPerFrame) {
            accumulated = 0;
            break;
        }
        FixedStep();
        accumulated -= fixedStep;
        ++run;
    }
}

void PhysicsWorld::FixedStep() {
    ++steps;
    const bool stillAsLastSearch = Gather();
    IntegrateVelocities();
    if (stillAsLastSearch) {
        RepeatPairs();
    } else {
        FindPairs();
    }
    AddGroundContacts();
    SolveVelocities();
    IntegratePositions();
    CorrectPositions();
    KeepAboveGround();
    Finish();
    ReportPairs(triggerPairs, currentTriggerPairs, true);
    ReportPairs(collisionPairs, currentCollisionPairs, false);
    Dispatch();
}

bool PhysicsWorld::Gather() {
    // States are filled where they lie: a state built aside and copied in stalls on every field. The last
    // step's states are reused, so every field that a step reads before it writes it is set here; the
    // placement of a body is read only while it moves, and is read in when it starts to. After a still pair
    // search, what the search reads is compared on the way with what it read.
    bool same = lastSearchStill && searchedStep == fixedStep;
    movingBodies = 0;
    bodyStates.resize(bodies.size());
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        RigidBody* body = bodies[i];
        BodyState& state = bodyStates[i];
        const bool movable = !body->kinematic;
        const bool dynamic = movable && !body->sleeping;
        // A body that does not move has no velocity: the search reads only whether it can be pushed.
        same = same && !dynamic && state.movable == movable;
        body->stepIndex = static_cast<int>(i);
        state.body = body;
        state.velocity = body->linearVelocity;
        state.angularVelocity = body->turnVelocity;
        state.displacement = Vector3(0);
        state.movable = movable;
        state.dynamic = dynamic;
        state.supported = false;
        state.tilt = 0;
        // Only what moves in this step needs its placement; a sleeper reads its own if it wakes.
        if (dynamic) {
            ReadPlacement(state);
            ++movingBodies;
        }
        state.inverseMass = state.dynamic ? body->inverseMass() : 0;
    }
    colliderStates.resize(colliders.size());
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        Collider* collider = colliders[i];
        ColliderState& state = colliderStates[i];
        RigidBody* attached = collider->attachedRigidbody();
        const int body = attached && attached->physics == this ? attached->stepIndex : -1;
        // Serials are never reused: the same serial in the same slot is the same collider, and the volume is
        // copied when that collider measured it again since.
        const ColliderVolume& volume = collider->Volume();
        const bool measured = state.serial != collider->serial || state.measurement != collider->measurements;
        same = same && !measured && state.trigger == collider->trigger && state.body == body;
        state.collider = collider;
        state.node = collider->node();
        state.serial = collider->serial;
        state.trigger = collider->trigger;
        state.body = body;
        if (measured) {
            state.volume = volume;
            state.bounds = collider->measuredBounds;
            state.measurement = collider->measurements;
        }
    }
    return same;
}

void PhysicsWorld::ReadPlacement(BodyState& state) {
    // Each field from the value read, not from the other field: reading back what was just written stalls.
    const Node& node = *state.body->node();
    const Vector3 position = node.position();
    const Quaternion rotation = node.rotation();
    state.position = position;
    state.startPosition = position;
    state.rotation = rotation;
    state.startRotation = rotation;
}

void PhysicsWorld::IntegrateVelocities() {
    const float dt = fixedStep;
    for (BodyState& state : bodyStates) {
        if (!state.dynamic) continue;
        RigidBody& body = *state.body;
        Vector3 acceleration = body.pendingForce * body.inverseMass();
        if (body.gravity) acceleration += gravityAcceleration;
        state.velocity = (state.velocity + acceleration * dt) / (1 + body.linearDrag * dt);
        if (body.pendingTorque != Vector3(0)) state.angularVelocity += body.pendingTorque * (dt / body.inertia());
        state.angularVelocity /= 1 + body.turnDrag * dt;
        body.pendingForce = body.pendingTorque = Vector3(0);
    }
}

void PhysicsWorld::FindPairs() {
    // Grow each collider's bounds by how far it may travel, so that fast bodies meet what lies in their way.
    for (ColliderState& state : colliderStates) {
        float reach = kContactOffset;
        if (state.body >= 0 && bodyStates[state.body].dynamic) {
            reach += glm::length(bodyStates[state.body].velocity) * fixedStep;
        }
        state.reach = state.bounds.Expanded(reach);
    }

    SortSweep();

    contacts.clear();
    currentTriggerPairs.clear();
    currentCollisionPairs.clear();
    // The entries never move while pairs are added, which the compiler cannot tell by itself.
    const SweepEntry* entries = sweep.data();
    const std::size_t count = sweep.size();
    for (std::size_t i = 0; i < count; ++i) {
        const SweepEntry& first = entries[i];
        for (std::size_t j = i + 1; j < count; ++j) {
            const SweepEntry& second = entries[j];
            if (second.lowX > first.highX) break;
            if (first.fixed && second.fixed) continue;
            if (!ReachesOverlap(first, second)) continue;
            const ColliderState& one = colliderStates[sweepOrder[i]];
            const ColliderState& two = colliderStates[sweepOrder[j]];
            const bool oneFirst = one.serial < two.serial;
            const ColliderState& a = oneFirst ? one : two;
            const ColliderState& b = oneFirst ? two : one;
            if (a.node == b.node || (a.body >= 0 && a.body == b.body)) continue;
            const Pair pair{PairKey(a.serial, b.serial), a.collider, b.collider};
            if (a.trigger || b.trigger) {
                if (a.bounds.Overlaps(b.bounds)) currentTriggerPairs.push_back(pair);
                continue;
            }
            bool touching = false;
            AddPairContact(a, b, touching);
            if (touching) currentCollisionPairs.push_back(pair);
        }
    }
    auto byKey = [](const Pair& left, const Pair& right) { return left.key < right.key; };
    std::sort(currentTriggerPairs.begin(), currentTriggerPairs.end(), byKey);
    std::sort(currentCollisionPairs.begin(), currentCollisionPairs.end(), byKey);
    searchedStep = fixedStep;
    lastSearchStill = movingBodies == 0;
}

void PhysicsWorld::RepeatPairs() {
    // The search would meet only bodies that cannot be pushed: its contacts would all be dropped unsolved.
    contacts.clear();
    currentTriggerPairs = triggerPairs;
    currentCollisionPairs = collisionPairs;
}

void PhysicsWorld::SortSweep() {
    // Sweep along x; ties keep the enabling order. Colliders seldom pass one another between steps, so the
    // last step's order, sorted by insertion, costs one pass; the order is total, so any sort gives the same.
    sweepLows.resize(colliderStates.size());
    for (std::size_t i = 0; i < colliderStates.size(); ++i) sweepLows[i] = colliderStates[i].reach.min().x;
    auto before = [lows = sweepLows.data()](int left, int right) {
        const float l = lows[left];
        const float r = lows[right];
        return l < r || (l == r && left < right);
    };
    if (sweepOrder.size() != colliderStates.size() || sweepMembership != membershipChanges) {
        sweepOrder.resize(colliderStates.size());
        for (std::size_t i = 0; i < sweepOrder.size(); ++i) sweepOrder[i] = static_cast<int>(i);
        std::sort(sweepOrder.begin(), sweepOrder.end(), before);
        sweepMembership = membershipChanges;
    } else {
        for (std::size_t i = 1; i < sweepOrder.size(); ++i) {
            const int moving = sweepOrder[i];
            std::size_t k = i;
            for (; k > 0 && before(moving, sweepOrder[k - 1]); --k) sweepOrder[k] = sweepOrder[k - 1];
            sweepOrder[k] = moving;
        }
    }

    // The reaches in sweep order, packed, so that the search for overlaps reads memory in one run.
    // Filled field by field, where the entry lies.
    sweep.resize(sweepOrder.size());
    for (std::size_t i = 0; i < sweepOrder.size(); ++i) {
        const ColliderState& state = colliderStates[sweepOrder[i]];
        const bool movable = state.body >= 0 && bodyStates[state.body].movable;
        SweepEntry& entry = sweep[i];
        entry.center = ToLanes(state.reach.center, 0);
        entry.extents = ToLanes(state.reach.extents, 1);
        entry.lowX = state.reach.min().x;
        entry.highX = state.reach.max().x;
        entry.fixed = !movable && !state.trigger;
    }
}

void PhysicsWorld::AddPairContact(const ColliderState& a, const ColliderState& b, bool& touching) {
    BodyState* bodyA = a.body >= 0 ? &bodyStates[a.body] : nullptr;
    BodyState* bodyB = b.body >= 0 ? &bodyStates[b.body] : nullptr;
    const bool movableA = bodyA && bodyA->movable;
    const bool movableB = bodyB && bodyB->movable;
    if (!movableA && !movableB) return;

    // Normal and separation: spheres by their centres, anything else by the axis of the largest gap.
    Vector3 normal(0);
    float separation = 0;
    if (a.volume.sphere && b.volume.sphere) {
        const Vector3 delta = b.volume.center - a.volume.center;
        const float distance = glm::length(delta);
        normal = distance > 1e-6f ? delta / distance : kUp;
        separation = distance - a.volume.radius - b.volume.radius;
    } else {
        const Vector3 delta = b.bounds.center - a.bounds.center;
        const Vector3 gap = glm::abs(delta) - (a.bounds.extents + b.bounds.extents);
        int axis = 0;
        if (gap.y > gap[axis]) axis = 1;
        if (gap.z > gap[axis]) axis = 2;
        normal[axis] = delta[axis] < 0 ? -1.0f : 1.0f;
        separation = gap[axis];
    }
    const Vector3 velocityA = bodyA ? bodyA->velocity : Vector3(0);
    const Vector3 velocityB = bodyB ? bodyB->velocity : Vector3(0);
    const float normalSpeed = glm::dot(velocityB - velocityA, normal);
    const float approach = normalSpeed < 0 ? -normalSpeed * fixedStep : 0;
    if (separation > kContactOffset + approach) return;
    touching = separation < kContactOffset;

    // A sleeper wakes when something pushes into it; otherwise it holds still like scenery. The other body's
    // speed is the one it ended the last step with: this step's gravity alone must not wake neighbours.
    auto wakeIfPushed = [this, separation](BodyState* sleeper, const BodyState* other) {
        if (!sleeper || sleeper->dynamic || !sleeper->movable) return;
        const bool pushed = separation < -kWakeDepth ||
                            (other && other->dynamic && glm::length(other->body->linearVelocity) > kSleepSpeed);
        if (!pushed) return;
        sleeper->body->WakeUp();
        sleeper->dynamic = true;
        ++movingBodies;
        ReadPlacement(*sleeper);
        sleeper->inverseMass = sleeper->body->inverseMass();
    };
    wakeIfPushed(bodyA, bodyB);
    wakeIfPushed(bodyB, bodyA);

    if (touching && bodyB && bodyB->dynamic && normal.y > kSupportNormal) bodyB->supported = true;
    if (touching && bodyA && bodyA->dynamic && normal.y < -kSupportNormal) bodyA->supported = true;

    // Filled where it lies, like the step states.
    Contact& contact = contacts.emplace_back();
    contact.a = a.body;
    contact.b = b.body;
    contact.normal = normal;
    contact.separation = separation;
    contact.friction = kContactFriction;
    contact.restitution = kContactRestitution;
}

void PhysicsWorld::AddGroundContacts() {
    for (const ColliderState& state : colliderStates) {
        if (state.body < 0 || state.trigger) continue;
        BodyState& body = bodyStates[state.body];
        if (!body.dynamic) continue;
        const float separation = state.bounds.min().y - ground;
        const float approach = body.velocity.y < 0 ? -body.velocity.y * fixedStep : 0;
        if (separation > kContactOffset + approach) continue;
        if (separation < kContactOffset) body.supported = true;
        Contact& contact = contacts.emplace_back();
        contact.b = state.body;
        contact.normal = kUp;
        contact.separation = separation;
        contact.friction = groundGrip;
        contact.restitution = groundBounce;
    }
}

void PhysicsWorld::SolveVelocities() {
    const float dt = fixedStep;
    auto velocityIn = [](const BodyState* state) { return state ? state->velocity : Vector3(0); };

    // Targets: a fast impact bounces; anything else may close the gap but not move into the other side.
    for (Contact& contact : contacts) {
        contact.bodyA = contact.a >= 0 ? &bodyStates[contact.a] : nullptr;
        contact.bodyB = contact.b >= 0 ? &bodyStates[contact.b] : nullptr;
        const float inverseA = contact.bodyA ? contact.bodyA->inverseMass : 0;
        const float inverseB = contact.bodyB ? contact.bodyB->inverseMass : 0;
        contact.effectiveMass = inverseA + inverseB > 0 ? 1 / (inverseA + inverseB) : 0;
        const float normalSpeed = glm::dot(velocityIn(contact.bodyB) - velocityIn(contact.bodyA), contact.normal);
        const bool meets = contact.separation <= 0 || contact.separation + normalSpeed * dt < 0;
        contact.targetSpeed = meets && normalSpeed < -kBounceThreshold ? -contact.restitution * normalSpeed
                                                                       : -std::max(contact.separation, 0.0f) / dt;
    }
    // A contact between two things that cannot be pushed does nothing from here on; most of them are between
    // sleepers and scenery, so the passes below run over far fewer without them.
    contacts.erase(std::remove_if(contacts.begin(), contacts.end(),
                                  [](const Contact& contact) { return contact.effectiveMass == 0; }),
                   contacts.end());

    // Sequential impulses with clamped totals: contacts only push, friction stays inside its cone.
    auto apply = [](const Contact& contact, const Vector3& impulse) {
        if (contact.bodyA) contact.bodyA->velocity -= impulse * contact.bodyA->inverseMass;
        if (contact.bodyB) contact.bodyB->velocity += impulse * contact.bodyB->inverseMass;
    };
    for (int iteration = 0; iteration < kVelocityIterations; ++iteration) {
        for (Contact& contact : contacts) {
            Vector3 relative = velocityIn(contact.bodyB) - velocityIn(contact.bodyA);
            const float normalSpeed = glm::dot(relative, contact.normal);
            const float total =
                std::max(contact.normalImpulse + (contact.targetSpeed - normalSpeed) * contact.effectiveMass, 0.0f);
            apply(contact, contact.normal * (total - contact.normalImpulse));
            contact.normalImpulse = total;

            relative = velocityIn(contact.bodyB) - velocityIn(contact.bodyA);
            const Vector3 slide = relative - contact.normal * glm::dot(relative, contact.normal);
            Vector3 friction = contact.tangentImpulse - slide * contact.effectiveMass;
            // Inside the cone, as most resting contacts are, no length is needed: a square at most the limit's
            // (exact in double) has a root at most the limit, rounded or not.
            const float limit = contact.friction * contact.normalImpulse;
            const float squared = glm::dot(friction, friction);
            if (static_cast<double>(squared) > static_cast<double>(limit) * limit) {
                const float length = std::sqrt(squared);
                if (length > limit) friction *= length > 0 ? limit / length : 0.0f;
            }
            apply(contact, friction - contact.tangentImpulse);
            contact.tangentImpulse = friction;
        }
    }
}

void PhysicsWorld::IntegratePositions() {
    const float dt = fixedStep;
    for (BodyState& state : bodyStates) {
        if (!state.dynamic) continue;
        state.displacement = state.velocity * dt;
        state.position += state.displacement;
        const Vector3& spin = state.angularVelocity;
        if (spin != Vector3(0)) {
            const Quaternion turn(0, spin.x, spin.y, spin.z);
            state.rotation = glm::normalize(state.rotation + turn * state.rotation * (0.5f * dt));
        }
        // Contacts never turn a body, so what lies on something stops spinning and turns onto a face.
        if (state.supported) {
            state.angularVelocity *= std::max(0.0f, 1 - kLyingSpinDamping * dt);
            state.rotation = TurnTowardFlat(state.rotation, std::min(1.0f, kSettleRate * dt), state.tilt);
        }
    }
}

void PhysicsWorld::CorrectPositions() {
    // The contacts left are those the solver kept, with their states.
    auto moved = [](const BodyState* state) { return state ? state->displacement : Vector3(0); };
    for (int iteration = 0; iteration < kPositionIterations; ++iteration) {
        for (const Contact& contact : contacts) {
            const float separation =
                contact.separation + glm::dot(moved(contact.bodyB) - moved(contact.bodyA), contact.normal);
            if (separation >= -kPenetrationSlop) continue;
            const Vector3 push =
                contact.normal * ((-separation - kPenetrationSlop) * kCorrectionRate * contact.effectiveMass);
            if (BodyState* a = contact.bodyA) {
                a->position -= push * a->inverseMass;
                a->displacement -= push * a->inverseMass;
            }
            if (BodyState* b = contact.bodyB) {
                b->position += push * b->inverseMass;
                b->displacement += push * b->inverseMass;
            }
        }
    }
}

void PhysicsWorld::KeepAboveGround() {
    // The contacts saw the bodies before they turned; a turned corner must not end the step in the ground.
    for (const ColliderState& state : colliderStates) {
        if (state.body < 0 || state.trigger) continue;
        BodyState& body = bodyStates[state.body];
        if (!body.dynamic) continue;
        const Quaternion turn = body.rotation * glm::inverse(body.startRotation);
        const Vector3 center = body.position + turn * (state.volume.center - body.startPosition);
        float depth = state.volume.radius;
        if (!state.volume.sphere) {
            depth = 0;
            for (const Vector3& halfAxis : state.volume.halfAxes) depth += std::abs((turn * halfAxis).y);
        }
        const float below = ground - (center.y - depth) - kPenetrationSlop;
        if (below > 0) {
            body.position.y += below;
            body.displacement.y += below;
        }
    }
}

void PhysicsWorld::Finish() {
    const float dt = fixedStep;
    for (BodyState& state : bodyStates) {
        if (!state.dynamic) continue;
        RigidBody& body = *state.body;
        body.node()->SetPosition(state.position);
        body.node()->SetRotation(state.rotation);
        body.linearVelocity = state.velocity;
        body.turnVelocity = state.angularVelocity;

        const bool still = glm::dot(state.velocity, state.velocity) < kSleepSpeed * kSleepSpeed &&
                           glm::dot(state.angularVelocity, state.angularVelocity) < kSleepTurnSpeed * kSleepTurnSpeed &&
                           state.tilt < kFlatTolerance;
        if (!still) {
            body.restingTime = 0;
        } else if ((body.restingTime += dt) >= kSleepTime) {
            body.Sleep();
        }
    }
}

// Callbacks.

void PhysicsWorld::ReportPairs(std::vector<Pair>& previous, std::vector<Pair>& current, bool trigger) {
    // Both lists are sorted by key: one merge finds what began, lasted and ended.
    std::size_t i = 0, j = 0;
    while (i < previous.size() || j < current.size()) {
        if (j == current.size() || (i < previous.size() && previous[i].key < current[j].key)) {
            if (trigger) events.push_back({EventKind::TriggerExit, previous[i].a, previous[i].b});
            ++i;
        } else if (i == previous.size() || current[j].key < previous[i].key) {
            events.push_back(
                {trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, current[j].a, current[j].b});
            if (trigger) events.push_back({EventKind::TriggerStay, current[j].a, current[j].b});
            ++j;
        } else {
            if (trigger) events.push_back({EventKind::TriggerStay, current[j].a, current[j].b});
            ++i;
            ++j;
        }
    }
    previous.swap(current);
}

void PhysicsWorld::Dispatch() {
    // Indexes, and the event re-read before every call: a callback may take a collider out of the physics,
    // which blanks its events.
    for (std::size_t i = 0; i < events.size(); ++i) {
        for (int side = 0; side < 2; ++side) {
            if (!events[i].a || !events[i].b) break;
            Collider& self = side == 0 ? *events[i].a : *events[i].b;
            Collider& other = side == 0 ? *events[i].b : *events[i].a;
            const auto& list = self.node()->components();
            const std::size_t count = list.size();
            for (std::size_t k = 0; k < count && k < list.size(); ++k) {
                if (!events[i].a || !events[i].b) break;
                Component* component = list[k].get();
                if (!component->isActiveAndEnabled()) continue;
                if (events[i].kind == EventKind::CollisionEnter) {
                    if (auto* listener = component->As<CollisionListener>()) listener->OnCollisionEnter(other);
                    continue;
                }
                auto* listener = component->As<TriggerListener>();
                if (!listener) continue;
                switch (events[i].kind) {
                    case EventKind::TriggerEnter: listener->OnTriggerEnter(other); break;
                    case EventKind::TriggerStay: listener->OnTriggerStay(other); break;
                    case EventKind::TriggerExit: listener->OnTriggerExit(other); break;
                    case EventKind::CollisionEnter: break;
                }
            }
        }
    }
    events.clear();
}

}  // namespace engine
