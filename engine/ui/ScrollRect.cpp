/*
 * Scrolls a content rectangle behind a view by changing its anchored position. Pointer handlers
 * drag it from a remembered start, and LateUpdate turns that motion into a speed, glides on it
 * after release and reports changes. Bounds and clamping are worked out in the view's space. The
 * last position and rectangles are kept from frame to frame, so LateUpdate must compare against
 * them before it stores new ones.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/scene/Node.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Below this many units per second a glide stops.
constexpr float kRestingSpeed = 1;

}  // namespace

// May be null when neither a viewport nor a RectTransform on the own node exists; callers test for
// it.
const RectTransform* ScrollRect::View() const {
    if (viewport) return viewport;
    return node() ? node()->GetComponent<RectTransform>() : nullptr;
}

Rect ScrollRect::ContentBounds() const {
    const RectTransform* view = View();
    if (!content || !view) return Rect{};
    const Rect own = content->rect();
    const Vector2 corners[4] = {own.min, {own.min.x, own.max().y}, own.max(), {own.max().x, own.min.y}};
    const float far = std::numeric_limits<float>::infinity();
    Vector2 low(far, far);
    Vector2 high(-far, -far);
    for (const Vector2& corner : corners) {
        // Going through world space allows for scale and rotation between the two nodes; rotated
        // content yields the upright box around its corners.
        const Vector2 point(view->node()->InverseTransformPoint(content->node()->TransformPoint(Vector3(corner, 0))));
        low = glm::min(low, point);
        high = glm::max(high, point);
    }
    return Rect{low, high - low};
}

Vector2 ScrollRect::normalizedPosition() const {
    const RectTransform* view = View();
    if (!content || !view) return Vector2(0, 0);
    const Rect bounds = ContentBounds();
    const Rect area = view->rect();
    Vector2 position(0, 0);
    for (int a = 0; a < 2; ++a) {
        const float excess = bounds.size[a] - area.size[a];
        // Content that fits has no excess to divide by, so the answer is only 0 or 1. Otherwise,
        // content 500 long in a view of 200 whose low edge lies 150 below the view's gives 150 /
        // 300 = 0.5.
        if (excess <= 0) position[a] = area.min[a] > bounds.min[a] ? 1.0f : 0.0f;
        else position[a] = (area.min[a] - bounds.min[a]) / excess;
    }
    return position;
}

// Neither clamps nor heeds the allowed axes, and runs no event itself: the next LateUpdate notices
// the move.
void ScrollRect::SetNormalizedPosition(Vector2 position) {
    const RectTransform* view = View();
    if (!content || !view) return;
    const Rect bounds = ContentBounds();
    const Rect area = view->rect();
    Vector2 anchored = content->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
        // NaN leaves that axis where it is.
        if (std::isnan(position[a])) continue;
        // Where the content's low edge must be for the view to sit at that share of the excess.
        const float excess = bounds.size[a] - area.size[a];
        anchored[a] += (area.min[a] - position[a] * excess) - bounds.min[a];
    }
    content->SetAnchoredPosition(anchored);
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    SetNormalizedPosition(Vector2(value, normalizedPosition().y));
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    SetNormalizedPosition(Vector2(normalizedPosition().x, value));
}

Vector2 ScrollRect::ClampOffset() const {
    const RectTransform* view = View();
    if (movementType != ScrollMovement::Clamped || !content || !view) return Vector2(0, 0);
    const Rect bounds = ContentBounds();
    const Rect area = view->rect();
    const bool allowed[2] = {horizontal, vertical};
    Vector2 offset(0, 0);
    for (int a = 0; a < 2; ++a) {
        if (!allowed[a]) continue;
        float low = bounds.min[a];
        float high = bounds.max()[a];
        // Content shorter than the view counts as view-long about its pivot, so it rests where its pivot says.
        const float shortfall = area.size[a] - bounds.size[a];
        // With a view of 200, content of 120 and pivot 1, the low edge drops by 80 and the high
        // edge stays, so the content is held against the view's high edge.
        if (shortfall > 0) {
            low -= shortfall * content->pivot()[a];
            high += shortfall * (1 - content->pivot()[a]);
        }
        // A low edge 30 inside the view gives -30, which closes the gap.
        if (low > area.min[a]) offset[a] = area.min[a] - low;
        else if (high < area.max()[a]) offset[a] = area.max()[a] - high;
    }
    return offset;
}

// Needs `content` to be set; callers check. An axis that is not allowed keeps its present value.
void ScrollRect::MoveContent(Vector2 position) {
    Vector2 anchored = content->anchoredPosition();
    if (horizontal) anchored.x = position.x;
    if (vertical) anchored.y = position.y;
    content->SetAnchoredPosition(anchored);
}

bool ScrollRect::LocalPointer(Vector2 screenPoint, Vector2& local) const {
    const RectTransform* view = View();
    return view && view->ScreenPointToLocal(screenPoint, local);
}

// Without content or view `remembered` stays false, so LateUpdate tries again.
void ScrollRect::RememberState() {
    const RectTransform* view = View();
    if (!content || !view) return;
    lastPosition = content->anchoredPosition();
    lastContent = ContentBounds();
    lastView = view->rect();
    remembered = true;
}

void ScrollRect::OnEnable() {
    remembered = false;
    dragging = false;
    speed = Vector2(0, 0);
    RememberState();
}

void ScrollRect::OnPointerDown(const PointerEventData&) { StopMovement(); }

void ScrollRect::OnBeginDrag(const PointerEventData& pointer) {
    // Starting from the press position lets the first OnDrag also cover any distance already
    // travelled. If this fails, `dragging` stays false and OnDrag does nothing.
    if (!content || !LocalPointer(pointer.pressPosition, pointerStart)) return;
    dragging = true;
    contentStart = content->anchoredPosition();
    speed = Vector2(0, 0);
}

void ScrollRect::OnDrag(const PointerEventData& pointer) {
    Vector2 local;
    if (!dragging || !content || !LocalPointer(pointer.position, local)) return;
    // Measured from the start of the drag rather than added up, so clamping leaves no drift: a
    // pointer 50 past the edge must come back 50 before the content follows.
    MoveContent(contentStart + (local - pointerStart));
    const Vector2 offset = ClampOffset();
    if (offset != Vector2(0, 0)) MoveContent(content->anchoredPosition() + offset);
}

// The speed is kept, and LateUpdate glides on with it.
void ScrollRect::OnEndDrag(const PointerEventData&) { dragging = false; }

void ScrollRect::LateUpdate() {
    const RectTransform* view = View();
    if (!content || !view) return;
    // A list that was set up after it woke starts from what it shows now.
    if (!remembered) RememberState();
    const float dt = world()->time().unscaledDeltaTime;

    // Glide on after a release, slowing down, and stop at the edges of a clamped view.
    if (!dragging && inertia && speed != Vector2(0, 0) && dt > 0) {
        Vector2 position = content->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            // The power of dt makes the slowing independent of frame rate: at 0.135, a speed of
            // 1000 is 135 after one second.
            speed[a] *= std::pow(decelerationRate, dt);
            // Multiplying alone would only creep towards zero, so slow glides are cut off here.
            if (std::abs(speed[a]) < kRestingSpeed) speed[a] = 0;
            position[a] += speed[a] * dt;
        }
        MoveContent(position);
        const Vector2 offset = ClampOffset();
        for (int a = 0; a < 2; ++a) {
            // Reaching an edge ends the glide on that axis only; the other goes on.
            if (offset[a] != 0) speed[a] = 0;
        }
        if (offset != Vector2(0, 0)) MoveContent(content->anchoredPosition() + offset);
    }
    if (!inertia) speed = Vector2(0, 0);
    // While dragging, the speed follows the finger, smoothed over a few frames.
    if (dragging && inertia && dt > 0) {
        // `lastPosition` still holds the previous frame here. A move of 10 in 0.02 s gives 500,
        // and a weight of 0.2 raises a speed of 0 to 100.
        const Vector2 now = (content->anchoredPosition() - lastPosition) / dt;
        speed = speed + (now - speed) * std::min(dt * 10, 1.0f);
    }

    const bool moved =
        content->anchoredPosition() != lastPosition || ContentBounds() != lastContent || view->rect() != lastView;
    // Stored before the event runs, so a listener that moves the content is noticed next frame
    // instead of being lost.
    RememberState();
    if (moved) onValueChanged.Invoke(normalizedPosition());
}

}  // namespace engine
