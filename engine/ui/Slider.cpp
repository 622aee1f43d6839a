/*
 * Turns pointer positions and numbers set by code into one stored value, and lays out the fill and
 * handle from it. Writes meet in Set, which constrains, stores, redraws and then notifies; a press
 * or drag gets there through SetFromPointer and SetNormalizedValue. In between, a position is a
 * share counted from the minValue end, so the direction matters only where the pointer is read and
 * where anchors are set.
 */
#include "engine/ui/Slider.h"

#include "engine/scene/Node.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool IsVertical(SliderDirection direction) {
    return direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
}

bool IsReversed(SliderDirection direction) {
    return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
}

}  // namespace

float Slider::Constrain(float value) const {
    // The limits are sorted because std::clamp needs low <= high, and a range may run downwards,
    // such as 10 to 0.
    const float low = std::min(minValue, maxValue);
    const float high = std::max(minValue, maxValue);
    // NaN would pass through the clamp and, as it never equals itself, count as a change on every
    // call.
    if (std::isnan(value)) value = low;
    value = std::clamp(value, low, high);
    return wholeNumbers ? std::round(value) : value;
}

void Slider::Set(float value, bool notify) {
    const float next = Constrain(value);
    const bool changed = next != current;
    current = next;
    // Redrawn even without a change, since Awake passes in the value already held.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(current);
}

void Slider::SetValue(float value) { Set(value, true); }

void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

float Slider::normalizedValue() const {
    // An empty range would divide by zero below.
    if (minValue == maxValue) return 0;
    return std::clamp((current - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float share) {
    if (std::isnan(share)) share = 0;
    SetValue(minValue + (maxValue - minValue) * std::clamp(share, 0.0f, 1.0f));
}

void Slider::Awake() {
    // Values from a file are brought into the range and shown.
    SetValueWithoutNotify(current);
}

void Slider::UpdateVisuals() {
    const float share = normalizedValue();
    const int axis = IsVertical(direction) ? 1 : 0;
    if (fillRect) {
        Vector2 low(0, 0);
        Vector2 high(1, 1);
        // A reversed fill grows from the far end: a share of 0.3 spans the anchors 0.7 to 1.
        if (IsReversed(direction)) low[axis] = 1 - share;
        else high[axis] = share;
        fillRect->SetAnchorMin(low);
        fillRect->SetAnchorMax(high);
    }
    if (handleRect) {
        Vector2 low(0, 0);
        Vector2 high(1, 1);
        low[axis] = high[axis] = IsReversed(direction) ? 1 - share : share;
        handleRect->SetAnchorMin(low);
        handleRect->SetAnchorMax(high);
    }
}

void Slider::SetFromPointer(Vector2 screenPoint) {
    const RectTransform* area = nullptr;
    const RectTransform* moving = handleRect ? handleRect : fillRect;
    if (moving && moving->node()->parent()) area = moving->node()->parent()->GetComponent<RectTransform>();
    if (!area) area = node()->GetComponent<RectTransform>();
    Vector2 local;
    if (!area || !area->ScreenPointToLocal(screenPoint, local)) return;
    const Rect rect = area->rect();
    const int axis = IsVertical(direction) ? 1 : 0;
    // Written as a negation so that a NaN size is turned away along with zero.
    if (!(rect.size[axis] > 0)) return;
    float share = (local[axis] - rect.min[axis]) / rect.size[axis];
    if (IsReversed(direction)) share = 1 - share;
    SetNormalizedValue(share);
}

void Slider::OnPointerDown(const PointerEventData& pointer) {
    if (IsInteractable()) SetFromPointer(pointer.position);
}

void Slider::OnDrag(const PointerEventData& pointer) {
    if (IsInteractable()) SetFromPointer(pointer.position);
}

}  // namespace engine
