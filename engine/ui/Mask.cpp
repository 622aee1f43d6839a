/*
 * Decides where masks let pointer hits through and how many masks apply to a node. Both hit tests
 * accept every point when the node has no RectTransform.
 */
#include "engine/ui/Mask.h"

#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

bool Mask::IsRaycastLocationValid(Vector2 screenPoint) const {
    const RectTransform* shape = node() ? node()->GetComponent<RectTransform>() : nullptr;
    return !shape || shape->ContainsScreenPoint(screenPoint);
}

bool ReverseMask::IsRaycastLocationValid(Vector2 screenPoint) const {
    const RectTransform* shape = node() ? node()->GetComponent<RectTransform>() : nullptr;
    return !shape || !shape->ContainsScreenPoint(screenPoint);
}

int Mask::StencilDepth(const Node& node) {
    int depth = 0;
    for (const Node* n = &node; n; n = n->parent()) {
        for (const auto& component : n->components()) {
            const auto* mask = component->As<const Mask>();
            // Inactive or disabled masks add no depth.
            if (mask && mask->isActiveAndEnabled()) ++depth;
        }
        const Canvas* canvas = n->GetComponent<Canvas>();
        // Tested after the node's own masks are counted, so a mask beside the root canvas still
        // adds to the depth. Nested or disabled canvases do not stop the climb.
        if (canvas && canvas->enabled() && canvas->isRootCanvas()) break;
    }
    return depth;
}

}  // namespace engine
