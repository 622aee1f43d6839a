#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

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
class EventSystem : public Component {
public:
    EventSystem() = default;
    // A copy starts with no canvases: they register with the event system that is in service.
    EventSystem(const EventSystem& other) : Component(other) {}

    // The mouse pointer.
    bool IsPointerOverGameObject();
    // The finger `fingerId` of this frame's touches; false when that finger is not on the screen.
    bool IsPointerOverGameObject(int fingerId);
    // The graphic drawn topmost at `screenPoint` (pixels) that takes the hit, or nullptr.
    Graphic* Raycast(Vector2 screenPoint);

    // Canvases report themselves while they are active and enabled.
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Canvas*> canvases;
};

}  // namespace engine
