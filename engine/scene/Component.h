#pragma once

#include "engine/scene/TypeTests.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

class Node;
class World;
struct ComponentType;

// Behaviour attached to a node. The world calls the hooks:
//   Awake     once, the first time the node is active in the hierarchy (singletons store themselves here);
//   OnEnable  each time the component becomes active and enabled; OnDisable when it stops being so;
//   Start     once, in the first update phase after it became active and enabled;
//   Update, LateUpdate once per frame while active and enabled, in the order the components woke (one that
//             becomes active and enabled during a phase starts with the next phase); OnDestroy when its node
//             is destroyed.
// Components of nodes that were never active (templates) receive no hooks.
class Component {
public:
    virtual ~Component();

    Node* node() const { return owner; }
    World* world() const;
    const ComponentType& type() const { return *componentType; }

    bool enabled() const { return enabledSelf; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const { return enableCalled; }
    // The component as a T, or nullptr: a dynamic_cast whose answer is kept for the component's type.
    template <class T>
    T* As() {
        return typeTests ? typeTests->Cast<T>(*this) : dynamic_cast<T*>(this);
    }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}

protected:
    Component() = default;
    // A copy starts with no node and no lifecycle history; only the enabled flag is an authored value.
    Component(const Component& other) : enabledSelf(other.enabledSelf) {}
    Component& operator=(const Component&) = delete;

private:
    friend class Node;
    friend class World;
    friend class UpdateList;

    // Where the world's update list keeps the component.
    enum class Listing : unsigned char { None, Listed, Joining };

    void SetType(const ComponentType& type);

    Node* owner = nullptr;
    const ComponentType* componentType = nullptr;
    const TypeTests* typeTests = nullptr;  // the type's
    bool enabledSelf = true;
    bool awoken = false;
    bool started = false;
    bool enableCalled = false;
    bool destroyed = false;
    Listing listing = Listing::None;
    std::size_t listSlot = 0;
    std::uint64_t wakeOrder = 0;
};

// Whether T has a Start, Update or LateUpdate of its own (or one this cannot see, which counts as having one).
// The frame loop walks only components whose type has one: most components (renderers, colliders, interface
// elements) have nothing to do in a phase.
template <class T>
constexpr bool HasFrameHooks() {
    constexpr bool inheritsAll = requires {
        requires std::is_same_v<decltype(&T::Start), void (Component::*)()>;
        requires std::is_same_v<decltype(&T::Update), void (Component::*)()>;
        requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    };
    return !inheritsAll;
}

}  // namespace engine
