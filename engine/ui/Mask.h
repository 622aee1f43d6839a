#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

namespace engine {

// Clips the elements under its node to its own rectangle: they are drawn, and take pointer hits, only inside it.
// The graphic on the mask's node gives the shape that is drawn into the stencil; `showMaskGraphic` false keeps
// that graphic itself invisible. A mask on a node without a RectTransform clips nothing.
class Mask : public Component, public RaycastFilter {
public:
    bool showMaskGraphic = true;

    // Inside the mask's rectangle.
    bool IsRaycastLocationValid(Vector2 screenPoint) const override;

    // The number of active, enabled masks at and above `node`, up to its root canvas: the stencil depth that a
    // maskable graphic there is drawn with (0: unmasked).
    static int StencilDepth(const Node& node);

    template <class V>
    void Fields(V& v) {
        v("showMaskGraphic", showMaskGraphic);
    }
};

// The reverse: the elements under its node are drawn, and take pointer hits, only outside its rectangle, as a
// darkened overlay with a hole that lets the player reach what lies beneath.
class ReverseMask : public Mask {
public:
    bool IsRaycastLocationValid(Vector2 screenPoint) const override;
};

}  // namespace engine
