#pragma once

#include "engine/scene/Fields.h"

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Node;

// One call that the interface assets bind to an event: the operation of the component of type `Type` on the
// node `target`, written "Type.Operation" ("GameManager.StartGame"). Operations are those the type registered
// with ComponentType::Method; arguments of the event are not passed on, but a call may carry its own
// "argument" text for an operation of one parameter. A call that cannot be made (no target,
// no such type or component on it, no such operation) is logged the first time it is tried and skipped.
struct PersistentCall {
    Node* target = nullptr;
    std::string method;
    // Passed to an operation of one parameter when the call names one ({"argument": "Option_Case"});
    // without it the operation of no parameter is called.
    std::string argument;
    bool hasArgument = false;

    void Invoke() const;

    template <class V>
    void Fields(V& v) {
        v("target", target);
        v("method", method);
        v("argument", argument);
    }

private:
    mutable bool reported = false;
};

// An interface event (a click, a value change): the calls bound in the assets, then the listeners that code
// added, in the order they were added. Listeners added or removed while the event runs take effect when it has
// finished; every listener present when it started runs.
//
// A copy (a copied element) keeps the calls of the assets but none of the listeners, which belong to the
// code that bound them to the original.
//
// Scene files give the calls as an array: [{"target": "Path/To/Node", "method": "Type.Operation"}, ...].
template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    std::vector<PersistentCall> persistentCalls;

    UiEvent() = default;
    UiEvent(const UiEvent& other) : persistentCalls(other.persistentCalls) {}
    UiEvent& operator=(const UiEvent& other) {
        persistentCalls = other.persistentCalls;
        return *this;
    }

    void AddListener(Listener listener) {
        if (running > 0) added.push_back(std::move(listener));
        else listeners.push_back(std::move(listener));
    }
    void RemoveAllListeners() {
        if (running > 0) clearAfterRun = true;
        else listeners.clear();
        added.clear();
    }
    std::size_t ListenerCount() const { return listeners.size() + added.size(); }

    void Invoke(Args... args) {
        for (const PersistentCall& call : persistentCalls) call.Invoke();
        ++running;
        const std::size_t count = listeners.size();
        for (std::size_t i = 0; i < count; ++i) listeners[i](args...);
        if (--running > 0) return;
        if (clearAfterRun) listeners.clear();
        clearAfterRun = false;
        for (Listener& listener : added) listeners.push_back(std::move(listener));
        added.clear();
    }

    // For copies (reference remapping) only: files are read through ReadJson below, which takes the array form.
    template <class V>
    requires(!std::is_same_v<V, JsonFieldReader>) void Fields(V& v) { v("calls", persistentCalls); }

private:
    std::vector<Listener> listeners;
    std::vector<Listener> added;
    int running = 0;
    bool clearAfterRun = false;
};

template <class... Args>
void ReadJson(const nlohmann::json& value, UiEvent<Args...>& event, LoadContext& context) {
    if (!value.is_array()) {
        context.Warn("event", "expects an array of {\"target\", \"method\"} calls");
        return;
    }
    ReadFieldValue(value, event.persistentCalls, context, "calls");
    // A call that names an argument is a call of the one-parameter operation.
    for (std::size_t i = 0; i < event.persistentCalls.size() && i < value.size(); ++i) {
        if (value[i].is_object() && value[i].contains("argument")) event.persistentCalls[i].hasArgument = true;
    }
}

}  // namespace engine
