#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Canvas;
class RectTransform;

// A component that limits where the elements at and under its node take pointer hits (a mask takes them only
// inside its own rectangle). The event system asks every active and enabled filter on the way down to a graphic.
class RaycastFilter {
public:
    virtual ~RaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 screenPoint) const = 0;
};

// The base of everything an interface draws (images, texts): a colour, and whether pointers stop on it.
// Its shape is the rectangle of the RectTransform on its node. On its own it draws nothing, which makes it an
// invisible pointer blocker.
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // The nearest enabled canvas at or above its node, or nullptr.
    Canvas* canvas() const;

    // Whether a pointer at `screenPoint` (pixels) lands on this graphic: inside its rectangle and where
    // IsRaycastLocationValid accepts it. Activation, `raycastTarget` and filters are checked by the event system.
    bool Raycast(Vector2 screenPoint) const;

    // Where inside its rectangle a graphic takes hits: an image filled part way, a hole of a reverse mask.
    // Everywhere by default.
    virtual bool IsRaycastLocationValid(Vector2 screenPoint) const;

    template <class V>
    void Fields(V& v) {
        v("color", color);
        v("raycastTarget", raycastTarget);
    }
};

}  // namespace engine
