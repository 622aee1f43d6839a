#pragma once

#include "engine/core/Math.h"

#include <memory>

namespace engine {

class Input;

// What the event system tells an element about one pointer (a finger, or the left mouse button).
struct PointerEventData {
    static constexpr int kMouse = -1;

    int pointerId = 0;            // the finger id, or kMouse
    Vector2 position{0, 0};       // pixels, this frame
    Vector2 delta{0, 0};          // pixels moved since the last frame
    Vector2 pressPosition{0, 0};  // where the pointer went down
};

// The base of the handler interfaces below. Elements that take pointer events are components, and a component
// may be destroyed while a finger still holds it; the event system keeps a weak hold on this token and drops a
// handler whose token is gone, instead of calling into freed memory.
class PointerHandlerBase {
public:
    virtual ~PointerHandlerBase() = default;
    std::weak_ptr<const char> lifetime() const { return alive; }

protected:
    PointerHandlerBase() = default;
    // A copy is another handler with a life of its own.
    PointerHandlerBase(const PointerHandlerBase&) : PointerHandlerBase() {}
    // Assignment keeps this handler's own lifetime, so assigning a handler to itself is as harmless.
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
    PointerHandlerBase& operator=(const PointerHandlerBase&) { return *this; }

private:
    std::shared_ptr<const char> alive = std::make_shared<const char>('\0');
};

// Each event goes to the first active, enabled component that takes it, on the node of the topmost graphic
// under the pointer or on the nearest node above it.

// A pointer went down on the element, and later went up (wherever it is then).
class IPointerPressHandler : public virtual PointerHandlerBase {
public:
    virtual void OnPointerDown(const PointerEventData& pointer) = 0;
    virtual void OnPointerUp(const PointerEventData& pointer) = 0;
};

// A pointer went down and up over the same element, and no drag of another element began in between.
class IPointerClickHandler : public virtual PointerHandlerBase {
public:
    virtual void OnPointerClick(const PointerEventData& pointer) = 0;
};

// A pointer that went down on the element moved further than the event system's drag threshold: OnBeginDrag,
// then OnDrag on every frame it moves, then OnEndDrag when it goes up or is cancelled.
class IDragHandler : public virtual PointerHandlerBase {
public:
    virtual void OnBeginDrag(const PointerEventData& pointer) = 0;
    virtual void OnDrag(const PointerEventData& pointer) = 0;
    virtual void OnEndDrag(const PointerEventData& pointer) = 0;
};

// The element that has the keyboard focus (one at a time). A press on an element that takes the focus gives it
// to that element; a press anywhere else takes it away. While it has the focus, OnUpdateSelected runs once per
// frame with the frame's input, whose typed text it may consume.
class ISelectHandler : public virtual PointerHandlerBase {
public:
    virtual void OnSelect() = 0;
    virtual void OnDeselect() = 0;
    virtual void OnUpdateSelected(Input& input) = 0;
};

}  // namespace engine
