#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {
class Node;
}

// A multi-target callback. Assigning a target replaces every bound target, Add appends one; Invoke calls them
// in the order they were bound and, for a result-returning event, yields the last target's result (a
// default-made value when none is bound). A target must not rebind the event it is being called from.
// The first target lives inline, so events with one target of small capture cost no allocation to call.
template <class Signature>
class Event;

template <class R, class... Args>
class Event<R(Args...)> {
public:
    using Target = std::function<R(Args...)>;

    Event() = default;
    template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F&, Args...> &&
                                                !std::is_same_v<std::decay_t<F>, Event>>>
    Event(F&& target) : head(std::forward<F>(target)) {}  // NOLINT: binding a target reads as assignment

    template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F&, Args...> &&
                                                !std::is_same_v<std::decay_t<F>, Event>>>
    Event& operator=(F&& target) {
        head = std::forward<F>(target);
        rest.clear();
        return *this;
    }

    template <class F>
    void Add(F&& target) {
        if (!head) head = std::forward<F>(target);
        else rest.emplace_back(std::forward<F>(target));
    }

    void Clear() {
        head = nullptr;
        rest.clear();
    }

    bool IsBound() const { return static_cast<bool>(head); }
    explicit operator bool() const { return IsBound(); }
    std::size_t TargetCount() const { return head ? 1 + rest.size() : 0; }

    R Invoke(Args... args) const {
        if constexpr (std::is_void_v<R>) {
            if (!head) return;
            head(args...);
            for (const Target& target : rest) target(args...);
        } else {
            if (!head) return R{};
            R result = head(args...);
            for (const Target& target : rest) result = target(args...);
            return result;
        }
    }
    R operator()(Args... args) const { return Invoke(std::forward<Args>(args)...); }

private:
    Target head;
    std::vector<Target> rest;
};

using VoidEvent = Event<void()>;
using BoolEvent = Event<bool(bool _switch)>;
using FloatEvent = Event<void(float number)>;
using ObejctEvent = Event<void(engine::Node* Object)>;
using StringsEvent = Event<void(const std::string& Type, const std::vector<std::string>& Signs)>;
