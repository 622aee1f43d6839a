/*
 * Converts between anchors, pivot, size delta and the node's local position, and between element
 * space and screen pixels. Rectangles are not stored: each query works them out from the parents
 * above. The position lives in the node, except while an authored value waits to be placed.
 * Setters that change the rectangle must therefore read the old layout first, change the field,
 * place the element where needed, and finally let the children follow.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"

#include <cmath>
#include <limits>

namespace engine {

void ReadJson(const nlohmann::json& value, AuthoredAnchoredPosition& field, LoadContext& context) {
    // A malformed value gives a warning and leaves the field as it was.
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
        context.Warn("anchoredPosition", "expects [x, y]");
        return;
    }
    field.value = Vector2(value[0].get<float>(), value[1].get<float>());
    field.pending = true;
}

// Layout in the parent's rectangle.

Rect RectTransform::ParentRect() const {
    // Asking the parent for rect() climbs in turn through its own parents, until a node has no
    // parent with a RectTransform.
    const Node* parent = node() ? node()->parent() : nullptr;
    const RectTransform* parentRect = parent ? parent->GetComponent<RectTransform>() : nullptr;
    return parentRect ? parentRect->rect() : Rect{};
}

// The pivot picks a point within the anchored span: for a parent from -100 to 100 with anchors 0
// and 1, a pivot of 0.25 gives -50. When the anchors coincide the pivot has no effect here.
Vector2 RectTransform::AnchorPointIn(const Rect& parent) const {
    const Vector2 low = parent.min + parent.size * minAnchor;
    const Vector2 high = parent.min + parent.size * maxAnchor;
    return low + (high - low) * pivotPoint;
}

// With a parent 200 wide, anchors 0.25 and 0.75 and a delta of 10, the width is 200 * 0.5 + 10 =
// 110.
Vector2 RectTransform::SizeIn(const Rect& parent) const { return parent.size * (maxAnchor - minAnchor) + delta; }

Vector2 RectTransform::AnchoredPositionIn(const Rect& parent) const {
    // Until the authored value is placed, the node's position does not express it yet.
    if (authored.pending || !node()) return authored.value;
    return Vector2(node()->localPosition()) - AnchorPointIn(parent);
}

void RectTransform::PlaceIn(const Rect& parent, Vector2 anchored) {
    authored.pending = false;
    if (!node()) {
        // Without a node there is nothing to move, so the value is kept pending for a later
        // placement.
        authored = {anchored, true};
        return;
    }
    const Vector2 point = AnchorPointIn(parent) + anchored;
    // Layout sets x and y only; the node's depth is kept.
    node()->SetLocalPosition(Vector3(point, node()->localPosition().z));
}

// Call this after the change, with the rectangle from before it. For a parent growing from 100 to
// 200 wide about its middle, a child anchored at the right edge with x -10 moves from 40 to 90. An
// unchanged rectangle ends the recursion.
void RectTransform::KeepChildrenAnchored(const Rect& before) {
    const Rect after = rect();
    if (!node() || after == before) return;
    for (int i = 0; i < node()->childCount(); ++i) {
        RectTransform* child = node()->GetChild(i)->GetComponent<RectTransform>();
        if (!child) continue;
        // The child's old rectangle and placement follow from this element's old rectangle.
        const Vector2 anchored = child->AnchoredPositionIn(before);
        const Vector2 childSize = child->SizeIn(before);
        // child->rect() would already see the new parent size, so the old rectangle is rebuilt by
        // hand for the next level down.
        const Rect childBefore{-child->pivotPoint * childSize, childSize};
        child->PlaceIn(after, anchored);
        child->KeepChildrenAnchored(childBefore);
    }
}

void RectTransform::Awake() {
    // A setter called before waking has already cleared `pending`, and its position is then left
    // alone.
    if (authored.pending) PlaceIn(ParentRect(), authored.value);
}

// Properties.

Vector2 RectTransform::anchoredPosition() const { return AnchoredPositionIn(ParentRect()); }

void RectTransform::SetAnchoredPosition(Vector2 value) { PlaceIn(ParentRect(), value); }

void RectTransform::SetSizeDelta(Vector2 value) {
    const Rect before = rect();
    delta = value;
    KeepChildrenAnchored(before);
}

void RectTransform::SetAnchorMin(Vector2 value) {
    const Rect parent = ParentRect();
    // Read before the anchor changes, because the anchored position is derived from the anchors.
    const Vector2 anchored = AnchoredPositionIn(parent);
    const Rect before = rect();
    minAnchor = value;
    PlaceIn(parent, anchored);
    KeepChildrenAnchored(before);
}

void RectTransform::SetAnchorMax(Vector2 value) {
    const Rect parent = ParentRect();
    const Vector2 anchored = AnchoredPositionIn(parent);
    const Rect before = rect();
    maxAnchor = value;
    PlaceIn(parent, anchored);
    KeepChildrenAnchored(before);
}

// The anchored position stays, so the rectangle shifts about it: at width 100, going from pivot
// 0.5 to 0 turns -50..50 into 0..100. Children are placed again because their parent's origin has
// moved within it.
void RectTransform::SetPivot(Vector2 value) {
    const Rect parent = ParentRect();
    const Vector2 anchored = AnchoredPositionIn(parent);
    const Rect before = rect();
    pivotPoint = value;
    PlaceIn(parent, anchored);
    KeepChildrenAnchored(before);
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - delta * pivotPoint; }

Vector2 RectTransform::offsetMax() const { return anchoredPosition() + delta * (Vector2(1, 1) - pivotPoint); }

void RectTransform::SetOffsetMin(Vector2 value) {
    // The upper-right corner stays where it is.
    const Vector2 keptMax = offsetMax();
    const Rect before = rect();
    // With an anchored x of 20, delta 100 and pivot 0.5 the offsets are -30 and 70. Setting the
    // minimum to -10 gives delta 80 and anchored x 30, which leaves the maximum at 70.
    delta = keptMax - value;
    PlaceIn(ParentRect(), value + delta * pivotPoint);
    KeepChildrenAnchored(before);
}

void RectTransform::SetOffsetMax(Vector2 value) {
    const Vector2 keptMin = offsetMin();
    const Rect before = rect();
    delta = value - keptMin;
    PlaceIn(ParentRect(), keptMin + delta * pivotPoint);
    KeepChildrenAnchored(before);
}

Rect RectTransform::rect() const {
    const Vector2 size = SizeIn(ParentRect());
    return Rect{-pivotPoint * size, size};
}

Rect RectTransform::RectInParent() const {
    const Rect parent = ParentRect();
    const Vector2 size = SizeIn(parent);
    return Rect{AnchorPointIn(parent) + AnchoredPositionIn(parent) - pivotPoint * size, size};
}

// Screen space.

Canvas* RectTransform::rootCanvas() const {
    Canvas* outermost = nullptr;
    for (const Node* n = node(); n; n = n->parent()) {
        Canvas* canvas = n->GetComponent<Canvas>();
        // The walk goes on to the top, so the last enabled canvas found is the outermost one.
        if (canvas && canvas->enabled()) outermost = canvas;
    }
    return outermost;
}

bool RectTransform::ScreenPointToLocal(Vector2 screenPoint, Vector2& localPoint) const {
    const Canvas* canvas = rootCanvas();
    if (!canvas || !node()) return false;
    const Vector3 world = canvas->node()->TransformPoint(canvas->ScreenToLocal(screenPoint));
    const Vector3 local = node()->InverseTransformPoint(world);
    // Inverting a zero scale yields values that are not finite; `localPoint` is then left
    // unwritten.
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
    localPoint = Vector2(local);
    return true;
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const {
    Vector2 local;
    return ScreenPointToLocal(screenPoint, local) && rect().Contains(local);
}

Rect RectTransform::ScreenRect() const {
    const Canvas* canvas = rootCanvas();
    if (!canvas || !node()) return Rect{};
    const Rect own = rect();
    const Vector2 corners[4] = {own.min, {own.min.x, own.max().y}, own.max(), {own.max().x, own.min.y}};
    const float far = std::numeric_limits<float>::infinity();
    Vector2 low(far, far);
    Vector2 high(-far, -far);
    // All four corners are needed, because a turned element can have its screen extremes at any of
    // them.
    for (const Vector2& corner : corners) {
        const Vector3 world = node()->TransformPoint(Vector3(corner, 0));
        const Vector2 screen = canvas->LocalToScreen(canvas->node()->InverseTransformPoint(world));
        low = glm::min(low, screen);
        high = glm::max(high, screen);
    }
    return Rect{low, high - low};
}

}  // namespace engine
