#pragma once

#include "engine/scene/Component.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// The components the frame loop visits in its Update and LateUpdate phases: those that are active and
// enabled and whose type has a Start, Update or LateUpdate of its own, in the order they woke. Pooled and
// switched-off objects, and components with nothing to do in a phase, cost the loop nothing.
//
// A walk never changes the list. A phase begins with Refresh(), after which the list holds exactly the
// components that are active and enabled at that moment; the walk then visits each of them that still is
// when its turn comes. A component that becomes active and enabled during a phase waits in a joining list
// until the next phase; one that stops being so keeps its entry until then and is passed over.
class UpdateList {
public:
    // Gives the component its place in the waking order; called once, when it wakes.
    void Woke(Component& component) { component.wakeOrder = nextWakeOrder++; }
    // The component became active and enabled.
    void Joined(Component& component);
    // A component stopped being active and enabled; its entry goes at the next Refresh.
    void Left() { changed = true; }
    // The component is about to be freed: its entry goes at once. Never during a walk.
    void Forget(Component& component);

    // Drops the entries of components that left and takes in those that joined, keeping the waking order.
    // Allocates nothing once the list has reached its largest size. Never during a walk.
    void Refresh();

    // Visits every listed component that is still active and enabled when its turn comes.
    template <class F>
    void Walk(F&& visit) {
        walking = true;
        for (Component* component : listed) {
            if (component && Visitable(*component)) visit(*component);
        }
        walking = false;
    }

    // The entries of the last Refresh: the most components one phase visits.
    std::size_t size() const { return listed.size(); }

private:
    static bool Visitable(const Component& component) { return component.enableCalled && !component.destroyed; }
    static bool WokeEarlier(const Component* a, const Component* b) { return a->wakeOrder < b->wakeOrder; }
    // Keeps the entries of `entries` whose component is still active and enabled, in order, and lets the
    // others go.
    static void KeepVisitable(std::vector<Component*>& entries);
    static void Place(std::vector<Component*>& entries, Component::Listing where);

    std::vector<Component*> listed;
    std::vector<Component*> joining;
    std::vector<Component*> merged;  // kept between refreshes for its capacity
    std::uint64_t nextWakeOrder = 1;
    bool changed = false;
    bool walking = false;
};

}  // namespace engine
