#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class World;

// A scene object: identity, activation, place in the tree, transform and components.
// Every node belongs to one world and has a parent, except the world's own roots; the parent owns its children.
// Nodes are created through World::CreateNode, Node::CreateChild or World::Instantiate and destroyed through
// World::Destroy (deferred to the end of the frame).
class Node {
public:
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Identity.
    const std::string& name() const { return nodeName; }
    void SetName(std::string value) { nodeName = std::move(value); }
    const std::string& tag() const { return nodeTag; }
    void SetTag(std::string value) { nodeTag = std::move(value); }
    bool CompareTag(std::string_view value) const { return nodeTag == value; }
    int layer() const { return nodeLayer; }
    void SetLayer(int value) { nodeLayer = value; }
    // Unique for the life of the program; never reused.
    int InstanceId() const { return instanceId; }
    World* world() const { return owningWorld; }

    // Activation.
    bool activeSelf() const { return active; }
    bool activeInHierarchy() const { return activeInTree; }
    void SetActive(bool value);
    bool isDestroyed() const { return destroyPending; }

    // Hierarchy.
    Node* parent() const { return parentNode; }
    // Moves the node under `newParent` (nullptr: the world's scene root). With worldPositionStays the world
    // placement is kept and the local transform recomputed; otherwise the local transform is kept.
    void SetParent(Node* newParent, bool worldPositionStays = true);
    Node* CreateChild(std::string childName);
    int childCount() const { return static_cast<int>(childNodes.size()); }
    Node* GetChild(int index) const;
    // A path of child names separated by "/", relative to this node; "" is this node. First match per step.
    Node* Find(std::string_view path) const;
    bool IsChildOf(const Node& ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // Depth-first, this node first, inactive ones included.
    template <class F>
    void ForEachInTree(F&& visit);

    // Changes whenever a node of any world takes a new parent, so that a cache of what lies above a node (a
    // collider's body) can tell when to look again.
    static std::uint64_t reparentCount();

    // Transform.
    const Vector3& localPosition() const { return localPos; }
    void SetLocalPosition(const Vector3& value) {
        localPos = value;
        TransformChanged();
    }
    const Quaternion& localRotation() const { return localRot; }
    void SetLocalRotation(const Quaternion& value) {
        localRot = value;
        TransformChanged();
    }
    const Vector3& localScale() const { return localScl; }
    void SetLocalScale(const Vector3& value) {
        localScl = value;
        TransformChanged();
    }
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);

    // Counts the changes of the node's world placement (its own transform, its parent or a node above it), so
    // that what is worked out from the placement can be kept while the count stays. Never 0.
    std::uint64_t placementCount() const { return placementChanges; }

    Vector3 position() const;
    void SetPosition(const Vector3& worldPosition);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& worldRotation);
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);
    Vector3 lossyScale() const;
    Matrix4 localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const;
    Vector3 forward() const;
    Vector3 up() const;
    Vector3 right() const;
    void Translate(const Vector3& worldOffset) { SetPosition(position() + worldOffset); }
    void Rotate(const Vector3& localEulerDegrees);
    void LookAt(const Vector3& target, const Vector3& worldUp = Vector3(0, 1, 0));

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    Component* AddComponent(std::unique_ptr<Component> component);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return componentList; }

private:
    friend class World;
    Node(World* world, std::string name);

    void RefreshActiveInTree();
    void CollectActivationChanges(std::vector<Node*>& changed);
    void RunActivationHooks(bool nowActive);
    void BindComponent(Component& component);
    std::unique_ptr<Node> DetachFromParent();
    // The node's placement in the world changed (its own transform or its parent): the cached matrices of its
    // whole subtree are stale. A node whose cache is stale has a stale subtree already, so the walk stops there.
    void TransformChanged();
    // Computes the world matrix and rotation from the parent's (computing those first when they are stale).
    void RefreshWorldPlacement() const;
    const Quaternion& inverseRotation() const;

    World* owningWorld;
    std::string nodeName;
    std::string nodeTag = "Untagged";
    int nodeLayer = 0;
    int instanceId;
    bool active = true;
    bool activeInTree = false;
    bool destroyPending = false;
    // Destroyed during a frame and waiting in the world's queue (its subtree is destroyPending only).
    bool queuedForDestroy = false;
    // Some children of this node are queued; set while the world frees them.
    bool sweepQueuedChildren = false;
    Node* parentNode = nullptr;
    std::vector<std::unique_ptr<Node>> childNodes;
    std::vector<std::unique_ptr<Component>> componentList;
    Vector3 localPos{0, 0, 0};
    Quaternion localRot{1, 0, 0, 0};
    Vector3 localScl{1, 1, 1};
    // The world matrix, its inverse and the world rotation, computed on first use after a change; most nodes
    // move far less often than the physics, the renderer and the game ask where they are. The rotation is kept
    // with the matrix (both valid or both stale), so that one flag tells a stale subtree.
    mutable Matrix4 worldMatrix{1.0f};
    mutable Matrix4 inverseWorldMatrix{1.0f};
    mutable Quaternion placedRotation{1, 0, 0, 0};
    // The inverse of the world rotation, which turns a child's world rotation into its local one.
    mutable Quaternion inversePlacedRotation{1, 0, 0, 0};
    mutable bool worldMatrixValid = false;
    mutable bool inverseWorldMatrixValid = false;
    mutable bool inversePlacedRotationValid = false;
    // Counted when the matrix goes stale: a change while it is stale needs no count, since whatever was worked
    // out from the placement was worked out while the matrix was valid.
    std::uint64_t placementChanges = 1;
};

const ComponentType& RegisterLazily(const std::type_info& info, std::unique_ptr<Component> (*clone)(const Component&),
                                    bool frameHooks);

template <class T>
std::unique_ptr<Component> CloneAs(const Component& source) {
    if constexpr (std::is_copy_constructible_v<T>) {
        return std::make_unique<T>(static_cast<const T&>(source));
    } else {
        return nullptr;
    }
}

template <class T, class... Args>
T* Node::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    raw->SetType(RegisterLazily(typeid(T), &CloneAs<T>, HasFrameHooks<T>()));
    AddComponent(std::move(component));
    return raw;
}

template <class T>
T* Node::GetComponent() const {
    for (const auto& component : componentList) {
        if (component->destroyed) continue;
        if (auto* found = component->As<T>()) return found;
    }
    return nullptr;
}

template <class T>
T* Node::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInTree) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (const auto& child : childNodes) {
        if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
}

template <class T>
void Node::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInTree) return;
    for (const auto& component : componentList) {
        if (component->destroyed) continue;
        if (auto* found = component->As<T>()) out.push_back(found);
    }
    for (const auto& child : childNodes) child->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* Node::GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parentNode) {
        if (T* found = n->GetComponent<T>()) return found;
    }
    return nullptr;
}

template <class F>
void Node::ForEachInTree(F&& visit) {
    visit(*this);
    for (std::size_t i = 0; i < childNodes.size(); ++i) childNodes[i]->ForEachInTree(visit);
}

}  // namespace engine
