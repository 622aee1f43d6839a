/*
 * Implements the scene tree: nodes own their children and components, and carry activation and
 * placement down the hierarchy. World placement is computed on demand from the parent's and
 * cached; a local change only marks the caches of the node and its descendants stale. Activation
 * is settled in two passes, first the flags of a subtree, then the hooks, which the world runs.
 * Reparenting ties both together, since a new parent can change where a node is and whether it is
 * active.
 */
#include "engine/scene/Node.h"

#include "engine/core/Debug.h"
#include "engine/core/Lanes.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <atomic>
#include <cassert>

namespace engine {

namespace {
int nextInstanceId = 1;
}

Node::Node(World* world, std::string name)
    : owningWorld(world), nodeName(std::move(name)), instanceId(nextInstanceId++) {}

Node::~Node() {
    // Children go first, last child first, so that a component never outlives the nodes under it.
    while (!childNodes.empty()) childNodes.pop_back();
    while (!componentList.empty()) componentList.pop_back();
}

// Activation.

void Node::SetActive(bool value) {
    // Under an inactive parent the flag still changes, but activeInTree stays false and no hook
    // runs.
    if (active == value) return;
    active = value;
    RefreshActiveInTree();
}

void Node::RefreshActiveInTree() {
    std::vector<Node*> changed;
    CollectActivationChanges(changed);
    // Flags first, hooks second: a hook sees the whole subtree in its new state.
    // Hooks are idempotent, so a node that an earlier hook flipped again is simply brought up to date.
    for (Node* node : changed) node->RunActivationHooks(node->activeInTree);
}

void Node::CollectActivationChanges(std::vector<Node*>& changed) {
    // A node without a parent has no flag to inherit, so the world decides whether it counts as
    // active.
    const bool parentActive = parentNode ? parentNode->activeInTree : owningWorld->IsActiveRoot(*this);
    const bool now = active && parentActive;
    if (now != activeInTree) {
        // Written before the children are visited, because each child reads its parent's
        // activeInTree. Parents therefore also come before their children in the list.
        activeInTree = now;
        changed.push_back(this);
    }
    for (auto& child : childNodes) child->CollectActivationChanges(changed);
}

void Node::RunActivationHooks(bool nowActive) {
    // Index walk: a hook may add components to this node.
    for (std::size_t i = 0; i < componentList.size(); ++i) {
        // The reference is to the component itself, not to its slot, so it survives the list
        // growing during a hook.
        Component& component = *componentList[i];
        if (component.destroyed) continue;
        if (nowActive) {
            if (!activeInTree) return;  // an earlier hook switched the node off again
            owningWorld->Activate(component);
        } else if (component.enableCalled) {
            owningWorld->SwitchOff(component);
        }
    }
}

// Hierarchy.

std::unique_ptr<Node> Node::DetachFromParent() {
    assert(parentNode);
    auto& siblings = parentNode->childNodes;
    // From the back: the nodes that leave are mostly the ones added last.
    auto it = std::find_if(siblings.rbegin(), siblings.rend(), [this](const auto& p) { return p.get() == this; });
    std::unique_ptr<Node> self = std::move(*it);
    // Turns the reverse iterator into a forward one to the same slot. With three siblings and a
    // match on the last, next(it).base() is begin() + 2.
    siblings.erase(std::next(it).base());
    parentNode = nullptr;
    TransformChanged();
    return self;
}

namespace {

std::atomic<std::uint64_t> reparents{0};

}  // namespace

std::uint64_t Node::reparentCount() { return reparents.load(std::memory_order_relaxed); }

void Node::SetParent(Node* newParent, bool worldPositionStays) {
    if (!parentNode) {
        Debug::LogError("SetParent: \"{}\" is a root of its world and cannot move", nodeName);
        return;
    }
    // A null parent means the top level, directly under the world's root.
    if (!newParent) newParent = owningWorld->root();
    if (newParent == parentNode) return;
    // Such a move would close a loop, cutting the subtree off from the root and making the walks
    // up the parents endless.
    if (newParent == this || newParent->IsChildOf(*this)) {
        Debug::LogError("SetParent: \"{}\" cannot become a child of its own descendant \"{}\"", nodeName,
                        newParent->name());
        return;
    }
    // Read before detaching, as these values depend on the old parent.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();

    std::unique_ptr<Node> self = DetachFromParent();
    parentNode = newParent;
    newParent->childNodes.push_back(std::move(self));
    // Relaxed order is enough for a bare count that publishes no other data.
    reparents.fetch_add(1, std::memory_order_relaxed);
    TransformChanged();

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Vector3 parentScale = newParent->lossyScale();
        // A world scale of 6 under a parent scale of 2 gives a local scale of 3. Under a parent
        // scale of 0 no local value can restore it, so the world value is used as it is.
        auto safeDivide = [](float a, float b) { return b == 0 ? a : a / b; };
        SetLocalScale({safeDivide(worldScale.x, parentScale.x), safeDivide(worldScale.y, parentScale.y),
                       safeDivide(worldScale.z, parentScale.z)});
    }
    // Runs last, so hooks see the final parent and placement. Moving between two active parents
    // changes no flag and so calls no hook.
    RefreshActiveInTree();
}

Node* Node::CreateChild(std::string childName) { return owningWorld->CreateNode(std::move(childName), this); }

Node* Node::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return childNodes[static_cast<std::size_t>(index)].get();
}

// Walks one step at a time: "../b" goes to the parent, then to its first child named "b". Empty
// steps and "." are skipped, so an empty path yields this node; a missing child or a ".." above
// the root yields nullptr.
Node* Node::Find(std::string_view path) const {
    const Node* current = this;
    while (!path.empty() && current) {
        const std::size_t slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (step.empty() || step == ".") continue;
        const Node* next = nullptr;
        if (step == "..") {
            next = current->parentNode;
        } else {
            for (const auto& child : current->childNodes) {
                if (child->nodeName == step) {
                    next = child.get();
                    break;
                }
            }
        }
        current = next;
    }
    return const_cast<Node*>(current);
}

bool Node::IsChildOf(const Node& ancestor) const {
    for (const Node* n = parentNode; n; n = n->parentNode) {
        if (n == &ancestor) return true;
    }
    return false;
}

int Node::GetSiblingIndex() const {
    if (!parentNode) return 0;
    const auto& siblings = parentNode->childNodes;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) return static_cast<int>(i);
    }
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!parentNode) return;
    auto& siblings = parentNode->childNodes;
    const int from = GetSiblingIndex();
    // The index is the final position, counted after removal. In A B C D, moving A to 2 leaves B C
    // D, then inserts to give B C A D.
    const int to = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (from == to) return;
    std::unique_ptr<Node> self = std::move(siblings[static_cast<std::size_t>(from)]);
    siblings.erase(siblings.begin() + from);
    siblings.insert(siblings.begin() + to, std::move(self));
}

void Node::SetAsLastSibling() { SetSiblingIndex(parentNode ? parentNode->childCount() - 1 : 0); }

// Transform.

Vector3 Node::localEulerAngles() const { return EulerFromQuaternion(localRot); }

void Node::SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(QuaternionFromEuler(degrees)); }

void Node::TransformChanged() {
    // A stale node has only stale descendants, because refreshing a node refreshes its parent
    // first. The walk can stop here, and repeated moves between two reads cost one walk and count
    // as one placement change.
    if (!worldMatrixValid) return;
    worldMatrixValid = false;
    inverseWorldMatrixValid = false;
    inversePlacedRotationValid = false;
    ++placementChanges;
    for (const auto& child : childNodes) child->TransformChanged();
}

void Node::RefreshWorldPlacement() const {
    // The local matrix (translation × rotation × scale) has the turn's columns, each scaled, and the position:
    // built so, and put under the parent's matrix column by column, it takes the same products and sums as
    // the full matrix products without the ones that only add zeros.
    const glm::mat3 turn = glm::mat3_cast(localRot);
    const Vector3 axes[3] = {turn[0] * localScl.x, turn[1] * localScl.y, turn[2] * localScl.z};
    if (parentNode) {
        // Goes up until it meets a valid ancestor, which keeps the rule TransformChanged relies
        // on: a valid node has a valid parent.
        if (!parentNode->worldMatrixValid) parentNode->RefreshWorldPlacement();
        const Matrix4& parent = parentNode->worldMatrix;
        const Lanes parentColumns[4] = {ToLanes(parent[0]), ToLanes(parent[1]), ToLanes(parent[2]), ToLanes(parent[3])};
        for (int axis = 0; axis < 3; ++axis) {
            const Lanes column =
                parentColumns[0] * axes[axis].x + parentColumns[1] * axes[axis].y + parentColumns[2] * axes[axis].z;
            worldMatrix[axis] = ToVector4(column);
            // Axis columns are directions, so their fourth component is 0 and the parent's
            // position does not enter them.
            worldMatrix[axis].w = 0;
        }
        worldMatrix[3] = ToVector4(parentColumns[0] * localPos.x + parentColumns[1] * localPos.y +
                                   parentColumns[2] * localPos.z + parentColumns[3]);
        // Kept apart from the matrix, so scale does not get into the rotation.
        placedRotation = parentNode->placedRotation * localRot;
    } else {
        for (int axis = 0; axis < 3; ++axis) worldMatrix[axis] = Vector4(axes[axis], 0.0f);
        worldMatrix[3] = Vector4(localPos, 1.0f);
        placedRotation = localRot;
    }
    worldMatrixValid = true;
}

Matrix4 Node::localToWorldMatrix() const {
    if (!worldMatrixValid) RefreshWorldPlacement();
    return worldMatrix;
}

Matrix4 Node::worldToLocalMatrix() const {
    if (!inverseWorldMatrixValid) {
        // Fetching the matrix also refreshes it if stale, so a valid inverse implies a valid world
        // matrix.
        inverseWorldMatrix = glm::inverse(localToWorldMatrix());
        inverseWorldMatrixValid = true;
    }
    return inverseWorldMatrix;
}

// The local position is already in the parent's space, so only the parent's matrix is needed, not
// this node's own.
Vector3 Node::position() const { return parentNode ? parentNode->TransformPoint(localPos) : localPos; }

void Node::SetPosition(const Vector3& worldPosition) {
    SetLocalPosition(parentNode ? parentNode->InverseTransformPoint(worldPosition) : worldPosition);
}

Quaternion Node::rotation() const {
    if (!worldMatrixValid) RefreshWorldPlacement();
    return placedRotation;
}

void Node::SetRotation(const Quaternion& worldRotation) {
    // World rotation is parent times local, so the parent's inverse goes on the left to leave the
    // local part.
    SetLocalRotation(parentNode ? parentNode->inverseRotation() * worldRotation : worldRotation);
}

const Quaternion& Node::inverseRotation() const {
    if (!worldMatrixValid) RefreshWorldPlacement();
    if (!inversePlacedRotationValid) {
        inversePlacedRotation = glm::inverse(placedRotation);
        inversePlacedRotationValid = true;
    }
    return inversePlacedRotation;
}

Vector3 Node::eulerAngles() const { return EulerFromQuaternion(rotation()); }

void Node::SetEulerAngles(const Vector3& degrees) { SetRotation(QuaternionFromEuler(degrees)); }

// Multiplies scales axis by axis and ignores rotations between the levels: 2 above 3 gives 6 on
// that axis, however the child is turned.
Vector3 Node::lossyScale() const { return parentNode ? parentNode->lossyScale() * localScl : localScl; }

Vector3 Node::TransformPoint(const Vector3& local) const {
    if (!worldMatrixValid) RefreshWorldPlacement();
    return engine::TransformPoint(worldMatrix, local);
}

Vector3 Node::InverseTransformPoint(const Vector3& world) const {
    return engine::TransformPoint(worldToLocalMatrix(), world);
}

Vector3 Node::TransformDirection(const Vector3& local) const { return rotation() * local; }

Vector3 Node::forward() const { return rotation() * Vector3(0, 0, 1); }
Vector3 Node::up() const { return rotation() * Vector3(0, 1, 0); }
Vector3 Node::right() const { return rotation() * Vector3(1, 0, 0); }

void Node::Rotate(const Vector3& localEulerDegrees) {
    // Multiplying on the right turns the node about its own axes, not its parent's.
    SetLocalRotation(localRot * QuaternionFromEuler(localEulerDegrees));
}

void Node::LookAt(const Vector3& target, const Vector3& worldUp) {
    const Vector3 direction = target - position();
    // The limit is on the squared distance, so a target within about 1e-6 units gives no usable
    // direction and the rotation stays.
    if (glm::dot(direction, direction) < 1e-12f) return;
    SetRotation(glm::quatLookAtLH(glm::normalize(direction), worldUp));
}

// Components.

Component* Node::AddComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // Only the object is at hand here, so the entry gets no clone function from this call, and a
    // new one counts as having frame hooks.
    if (!raw->componentType) raw->SetType(RegisterLazily(typeid(*raw), nullptr, true));
    raw->owner = this;
    componentList.push_back(std::move(component));
    // Owner and list are set by now, so hooks can use the node. On an inactive node this waits
    // until RunActivationHooks reaches the component.
    if (activeInTree && !destroyPending) owningWorld->Activate(*raw);
    return raw;
}

}  // namespace engine
