#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Fields.h"

namespace engine {

class Canvas;

// An axis-aligned rectangle: `min` is its lower-left corner. Both edges count as inside.
struct Rect {
    Vector2 min{0, 0};
    Vector2 size{0, 0};

    Vector2 max() const { return min + size; }
    Vector2 center() const { return min + size * 0.5f; }
    float width() const { return size.x; }
    float height() const { return size.y; }
    bool Contains(const Vector2& point) const {
        return point.x >= min.x && point.y >= min.y && point.x <= min.x + size.x && point.y <= min.y + size.y;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The anchored position a scene file gives an element. It is taken when the element first wakes, against the
// parent it has then, so that every copy of a template lands where the template says inside its own parent.
struct AuthoredAnchoredPosition {
    Vector2 value{0, 0};
    bool pending = false;
};
void ReadJson(const nlohmann::json& value, AuthoredAnchoredPosition& field, LoadContext& context);

// The rectangle of an interface element, laid out inside the rectangle of its parent's RectTransform (a parent
// without one counts as an empty rectangle at its origin).
//
// The anchors are fractions of the parent rectangle (0,0 lower left, 1,1 upper right). Anchors that coincide
// pin a point and the element has the size `sizeDelta`; anchors that differ stretch the element, and
// `sizeDelta` is what it has beyond the anchored span. The pivot is the point of the element (in fractions of
// its own size) that sits at the anchored position, measured from the anchor point, and around which it scales
// and turns.
//
// The node's local position is the element's placement: the anchored position is read from it and written to
// it, so moving the node moves the element. When a rectangle changes (size delta, anchors, pivot, or the canvas
// following the screen), the elements inside keep their anchored positions and stretched ones resize with it.
// Sibling order is draw order: later siblings draw over earlier ones, children over their parent.
class RectTransform : public Component {
public:
    Vector2 anchorMin() const { return minAnchor; }
    void SetAnchorMin(Vector2 value);
    Vector2 anchorMax() const { return maxAnchor; }
    void SetAnchorMax(Vector2 value);
    Vector2 pivot() const { return pivotPoint; }
    void SetPivot(Vector2 value);
    Vector2 sizeDelta() const { return delta; }
    void SetSizeDelta(Vector2 value);
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 value);
    // The lower-left and upper-right corners relative to their anchors; setting one moves only that corner.
    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 value);
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 value);

    // The element's rectangle in its own space, where the pivot is the origin.
    Rect rect() const;
    // The rectangle as laid out in the parent's space (before the element's own rotation and scale).
    Rect RectInParent() const;

    // The outermost canvas above (or on) this element, or nullptr when it is under none.
    Canvas* rootCanvas() const;
    // The screen point, in pixels, as a point of the element's own space. False when the element is under no
    // canvas or is flattened to nothing (scale 0). Turns about the screen's axis and scales are honoured; tilts
    // out of the screen plane are not.
    bool ScreenPointToLocal(Vector2 screenPoint, Vector2& localPoint) const;
    bool ContainsScreenPoint(Vector2 screenPoint) const;
    // The smallest screen rectangle, in pixels, around the element as drawn; empty when under no canvas.
    Rect ScreenRect() const;

    void Awake() override;

    template <class V>
    void Fields(V& v) {
        v("anchorMin", minAnchor);
        v("anchorMax", maxAnchor);
        v("pivot", pivotPoint);
        v("sizeDelta", delta);
        v("anchoredPosition", authored);
    }

private:
    Rect ParentRect() const;
    Vector2 AnchorPointIn(const Rect& parent) const;
    Vector2 SizeIn(const Rect& parent) const;
    Vector2 AnchoredPositionIn(const Rect& parent) const;
    void PlaceIn(const Rect& parent, Vector2 anchored);
    // Keeps each child element's anchored position while this rectangle changes from `before` to rect().
    void KeepChildrenAnchored(const Rect& before);

    Vector2 minAnchor{0.5f, 0.5f};
    Vector2 maxAnchor{0.5f, 0.5f};
    Vector2 pivotPoint{0.5f, 0.5f};
    Vector2 delta{100, 100};
    AuthoredAnchoredPosition authored;
};

}  // namespace engine
