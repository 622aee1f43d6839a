#include "engine/scene/UpdateList.h"

#include "engine/scene/ComponentRegistry.h"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace engine {

void UpdateList::Joined(Component& component) {
    // A component whose type has no frame hook of its own would be visited for nothing.
    if (component.componentType && !component.componentType->frameHooks) return;
    // Still listed: it left and came back before the next Refresh, and keeps its place.
    if (component.listing != Component::Listing::None) return;
    component.listing = Component::Listing::Joining;
    component.listSlot = joining.size();
    joining.push_back(&component);
    changed = true;
}

void UpdateList::Forget(Component& component) {
    assert(!walking);
    switch (component.listing) {
        case Component::Listing::None: return;
        case Component::Listing::Listed: listed[component.listSlot] = nullptr; break;
        case Component::Listing::Joining: joining[component.listSlot] = nullptr; break;
    }
    component.listing = Component::Listing::None;
    changed = true;
}

void UpdateList::KeepVisitable(std::vector<Component*>& entries) {
    std::size_t kept = 0;
    for (Component* component : entries) {
        if (!component) continue;
        if (Visitable(*component)) {
            entries[kept++] = component;
        } else {
            component->listing = Component::Listing::None;
        }
    }
    entries.resize(kept);
}

void UpdateList::Place(std::vector<Component*>& entries, Component::Listing where) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i]->listing = where;
        entries[i]->listSlot = i;
    }
}

void UpdateList::Refresh() {
    assert(!walking);
    if (!changed) return;
    changed = false;
    KeepVisitable(listed);
    KeepVisitable(joining);
    if (!joining.empty()) {
        std::sort(joining.begin(), joining.end(), WokeEarlier);
        if (listed.empty() || WokeEarlier(listed.back(), joining.front())) {
            // The usual case: the newcomers woke after everything listed.
            listed.insert(listed.end(), joining.begin(), joining.end());
        } else {
            // Components switched on again go back to their place in the waking order.
            merged.clear();
            std::merge(listed.begin(), listed.end(), joining.begin(), joining.end(), std::back_inserter(merged),
                       WokeEarlier);
            listed.swap(merged);
        }
        joining.clear();
    }
    Place(listed, Component::Listing::Listed);
}

}  // namespace engine
