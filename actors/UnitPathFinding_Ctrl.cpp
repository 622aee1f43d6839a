/*
 * Drives a unit round its loop of nodes. Init collects the nodes, joins the nearest and sets
 * `targetPos`; after that each Run either handles an arrival or drives one step and turns. Arrive
 * moves on to the next node or parks the unit by clearing `canMove`, which in this class only Init
 * sets again. Joining and leaving a node's queue must stay paired with the changes of `pathIndex`.
 */
#include "actors/UnitPathFinding_Ctrl.h"

#include "actors/PathFinding_Manager.h"
#include "actors/Path_Ctrl.h"
#include "engine/core/Motion.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

namespace {

// Closer than this to its target, a unit has arrived.
constexpr float kArrival = 0.01f;
// A unit this close to a closed node slows down.
constexpr float kSlowDownDistance = 6;
constexpr float kSpeedSmoothTime = 1;
// The facing settles in about this over the cruising speed, in seconds.
constexpr float kTurnFactor = 2;
// Shorter directions than this give no facing.
constexpr float kShortestDirection = 1e-6f;

// Gives -1 for an empty queue.
int LastPlace(const Path_Ctrl& path) { return static_cast<int>(path.waitUnits.size()) - 1; }

}  // namespace

// The loop, target and speeds start from their defaults, and the copy gets an `alive` token of its
// own, so work held for the original does not count for the copy.
UnitPathFinding_Ctrl::UnitPathFinding_Ctrl(const UnitPathFinding_Ctrl& other)
    : Unit_Base(other), pathParent(other.pathParent), canRotate(other.canRotate), speed(other.speed) {}

Path_Ctrl* UnitPathFinding_Ctrl::currentPath() const {
    if (pathIndex < 0 || pathIndex >= static_cast<int>(paths.size())) return nullptr;
    return paths[static_cast<std::size_t>(pathIndex)];
}

void UnitPathFinding_Ctrl::OnEnable() { Init(); }

void UnitPathFinding_Ctrl::OnDisable() {
    if (PathFinding_Manager* manager = PathFinding_Manager::instance) manager->RemoveUnit(*this);
}

void UnitPathFinding_Ctrl::OnDestroy() {
    PathFinding_Manager* manager = PathFinding_Manager::instance;
    if (!manager) return;
    manager->RemoveUnit(*this);
    // Only nodes still alive (registered) may be told; the unit's scene may be going away with it.
    for (Path_Ctrl* path : paths) {
        if (manager->HasPath(*path)) path->Leave(*this);
    }
}

void UnitPathFinding_Ctrl::Init() {
    // Units run only while their object is active; an inactive one registers when it becomes active.
    PathFinding_Manager* manager = PathFinding_Manager::instance;
    if (manager && node()->activeInHierarchy()) manager->AddUnit(*this);
    // Init runs on each enabling, so the loop is rebuilt instead of appended to.
    paths.clear();
    if (pathParent) {
        for (int i = 0; i < pathParent->childCount(); ++i) {
            if (auto* path = pathParent->GetChild(i)->GetComponent<Path_Ctrl>()) paths.push_back(path);
        }
    }
    // An empty loop makes currentPath return nullptr, and Run then does nothing.
    if (paths.empty()) return;

    const engine::Vector3 here = node()->position();
    std::size_t nearest = 0;
    float nearestDistance = glm::distance(here, paths[0]->node()->position());
    for (std::size_t i = 1; i < paths.size(); ++i) {
        const float distance = glm::distance(here, paths[i]->node()->position());
        if (distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    pathIndex = static_cast<int>(nearest);
    Path_Ctrl& path = *paths[nearest];
    path.Join(*this);
    targetPos = path.GetPos(here, LastPlace(path));
    canMove = true;
}

void UnitPathFinding_Ctrl::Run() {
    Path_Ctrl* path = currentPath();
    if (!path) return;
    const float deltaTime = world()->time().deltaTime;
    // Arrival is tested before `canMove`, so a parked unit standing on its target asks its node
    // again each frame.
    if (glm::distance(node()->position(), targetPos) <= kArrival) {
        Arrive(*path);
    } else if (canMove) {
        Drive(*path, deltaTime);
        if (canRotate) TurnTowardTarget(deltaTime);
    }
}

void UnitPathFinding_Ctrl::Arrive(Path_Ctrl& path) {
    Path_Ctrl* next = &path;
    if (path.canPass()) {
        path.Leave(*this);
        // After the last node the loop starts over: with 3 nodes, index 2 is followed by 0.
        pathIndex = pathIndex + 1 < static_cast<int>(paths.size()) ? pathIndex + 1 : 0;
        next = paths[static_cast<std::size_t>(pathIndex)];
        next->Join(*this);
    } else {
        speedVelocity = 0;
        canMove = false;
    }
    // A node without idle time is driven to directly; at others the unit heads for the last place
    // of the queue.
    targetPos = next->needIdleTime <= 0 ? next->node()->position() : next->GetPos(node()->position(), LastPlace(*next));
}

void UnitPathFinding_Ctrl::Drive(Path_Ctrl& path, float deltaTime) {
    const engine::Vector3 here = node()->position();
    const bool nearClosedNode = !path.canPass() && glm::distance(here, targetPos) <= kSlowDownDistance;
    float step = 0;
    if (nearClosedNode || isSlowDown) {
        // The flag latches: once set, the slow branch is taken even after the node opens, and
        // nothing in this class clears it.
        isSlowDown = true;
        currentSpeed = engine::SmoothDamp(currentSpeed, speed * 0.5f, speedVelocity, kSpeedSmoothTime, deltaTime);
        // The speed is halved twice: at `speed` 4 the damped value tends to 2 and the step to 1
        // unit per second.
        step = currentSpeed * 0.5f * deltaTime;
    } else {
        currentSpeed = engine::SmoothDamp(currentSpeed, speed, speedVelocity, kSpeedSmoothTime, deltaTime);
        step = currentSpeed * deltaTime;
    }
    node()->SetPosition(engine::MoveTowards(here, targetPos, step));
}

void UnitPathFinding_Ctrl::TurnTowardTarget(float deltaTime) {
    const engine::Vector3 here = node()->position();
    const engine::Vector3 gap = targetPos - here;
    const float length = glm::length(gap);
    // Drive has already moved the unit this frame, so the gap may be zero and could not be
    // normalised.
    if (length < kShortestDirection) return;
    const engine::Vector3 facing =
        engine::SmoothDamp(node()->forward(), gap / length, rotateVelocity, kTurnFactor / speed, deltaTime);
    // Damping between opposite directions can pass close to zero, which gives LookAt nothing to
    // face.
    if (glm::length(facing) < kShortestDirection) return;
    node()->LookAt(here + facing);
}
