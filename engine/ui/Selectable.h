#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image;

// The base of the interface controls (buttons, sliders, input fields): whether the player may use it, and the
// graphic that shows it. A control that is not interactable still blocks the pointer; it only ignores it.
class Selectable : public Component {
public:
    bool interactable = true;
    // The graphic that shows the control; when not set, the graphic on its own node.
    Graphic* targetGraphic = nullptr;

    // Interactable, active and enabled.
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    // The target graphic when it is an image (a button's picture), or nullptr.
    Image* image() const;

    template <class V>
    void Fields(V& v) {
        v("interactable", interactable);
        v("targetGraphic", targetGraphic);
    }

protected:
    Selectable() = default;
    Selectable(const Selectable&) = default;
};

}  // namespace engine
