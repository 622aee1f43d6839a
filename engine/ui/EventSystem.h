#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerEvents.h"

#include <memory>
#include <vector>

namespace engine {

class Canvas;
class Graphic;
class Node;

// Tells what interface element a pointer is over. While active and enabled it is its world's
// World::GetService<EventSystem>() (the last one enabled wins); without one, no pointer is over the interface.
//
// A pointer is over the interface when it lies inside the screen rectangle of an active, enabled Graphic with
// `raycastTarget` under an active, enabled canvas, and every RaycastFilter on the way down from the canvas lets
// it through. Pointer positions come from the world's Input.
//
// Every frame (Update) it also delivers the pointers to the elements under them (PointerEvents.h): each finger,
// and the left mouse button in frames that begin with no finger on the screen, so that a phone's touches are
// never taken twice. Presses, releases, clicks, drags and the keyboard focus follow the handler interfaces'
// rules; typed text reaches the focused element and is dropped at the end of the frame.
class EventSystem : public Component {
public:
    // Pixels a pressed pointer must travel before a drag begins.
    int dragThreshold = 10;

    EventSystem() = default;
    // A copy starts with no canvases, pointers or focus: they belong to the event system that is in service.
    EventSystem(const EventSystem& other) : Component(other), dragThreshold(other.dragThreshold) {}

    // The mouse pointer.
    bool IsPointerOverGameObject();
    // The finger `fingerId` of this frame's touches; false when that finger is not on the screen.
    bool IsPointerOverGameObject(int fingerId);
    // The graphic drawn topmost at `screenPoint` (pixels) that takes the hit, or nullptr.
    Graphic* Raycast(Vector2 screenPoint);

    // Canvases report themselves while they are active and enabled.
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

    // The element with the keyboard focus, or nullptr.
    ISelectHandler* currentSelected() const { return selected.get(); }
    // Moves the focus: the element that had it is told first. nullptr clears it.
    void SetSelected(ISelectHandler* handler);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    template <class V>
    void Fields(V& v) {
        v("dragThreshold", dragThreshold);
    }

    // A handler held across frames: empty once its component is gone or no longer active and enabled.
    template <class T>
    struct Held {
        T* handler = nullptr;
        const Component* component = nullptr;
        std::weak_ptr<const char> token;

        T* get() const { return handler && !token.expired() && component->isActiveAndEnabled() ? handler : nullptr; }
    };

private:
    struct Pointer {
        PointerEventData data;
        Held<IPointerPressHandler> press;
        Held<IPointerClickHandler> click;
        Held<IDragHandler> drag;
        bool eligibleForClick = false;
        bool dragging = false;
    };

    void Deliver(Input& input);
    void CancelAll();
    Pointer* FindPointer(int id);
    void Press(int id, Vector2 position);
    void Move(Pointer& pointer, Vector2 position);
    // Ends the pointer's press; `released` false for a cancelled touch, which clicks nothing.
    void Release(Pointer& pointer, Vector2 position, bool released);
    void Forget(int id);

    std::vector<Canvas*> canvases;
    std::vector<Pointer> pointers;
    Held<ISelectHandler> selected;
    bool updating = false;
};

}  // namespace engine
