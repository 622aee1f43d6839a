/*
 * Finds a graphic's rectangle and canvas from its node, and tests a pointer against the rectangle
 * before the overridable check.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return node() ? node()->GetComponent<RectTransform>() : nullptr; }

Canvas* Graphic::canvas() const {
    for (const Node* n = node(); n; n = n->parent()) {
        Canvas* found = n->GetComponent<Canvas>();
        // A disabled canvas does not end the search; an enabled one further up can still be found.
        if (found && found->enabled()) return found;
    }
    return nullptr;
}

bool Graphic::Raycast(Vector2 screenPoint) const {
    const RectTransform* shape = rectTransform();
    return shape && shape->ContainsScreenPoint(screenPoint) && IsRaycastLocationValid(screenPoint);
}

bool Graphic::IsRaycastLocationValid(Vector2) const { return true; }

}  // namespace engine
