#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"

namespace engine {

enum class ScrollMovement {
    Unrestricted = 0,  // the content may be dragged anywhere
    Clamped = 1,       // the content never leaves the viewport uncovered (shorter content stays at its pivot)
};

// A scroll view: the player drags `content` (a child of `viewport`, its own node when not set) along the
// allowed axes. Released with speed and with `inertia`, it glides on and slows down by `decelerationRate` per
// second. Movement follows the real clock, so lists scroll while the game is paused.
//
// The normalized position says where the view lies over the content on each axis: 0 at the content's left or
// bottom edge, 1 at its right or top edge. Whenever the content has moved or changed size since the last frame
// (by drag, glide or code), LateUpdate runs `onValueChanged` once with the normalized position.
class ScrollRect : public Component, public IPointerPressHandler, public IDragHandler {
public:
    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;
    bool horizontal = true;
    bool vertical = true;
    ScrollMovement movementType = ScrollMovement::Clamped;
    bool inertia = true;
    float decelerationRate = 0.135f;
    UiEvent<Vector2> onValueChanged;

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 position);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float value);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float value);

    // Canvas units per second of the glide.
    Vector2 velocity() const { return speed; }
    void StopMovement() { speed = Vector2(0, 0); }
    bool isDragging() const { return dragging; }

    void OnEnable() override;
    void LateUpdate() override;
    void OnPointerDown(const PointerEventData& pointer) override;
    void OnPointerUp(const PointerEventData&) override {}
    void OnBeginDrag(const PointerEventData& pointer) override;
    void OnDrag(const PointerEventData& pointer) override;
    void OnEndDrag(const PointerEventData& pointer) override;

    template <class V>
    void Fields(V& v) {
        v("content", content);
        v("viewport", viewport);
        v("horizontal", horizontal);
        v("vertical", vertical);
        v("movementType", movementType);
        v("inertia", inertia);
        v("decelerationRate", decelerationRate);
        v("onValueChanged", onValueChanged);
    }

private:
    const RectTransform* View() const;
    // The content's rectangle in the viewport's space.
    Rect ContentBounds() const;
    // How far the content must move to cover the view as Clamped asks.
    Vector2 ClampOffset() const;
    // Moves the content so that its anchored position is `position` on the allowed axes.
    void MoveContent(Vector2 position);
    bool LocalPointer(Vector2 screenPoint, Vector2& local) const;
    void RememberState();

    bool dragging = false;
    Vector2 pointerStart{0, 0};
    Vector2 contentStart{0, 0};
    Vector2 speed{0, 0};
    Vector2 lastPosition{0, 0};
    Rect lastContent{};
    Rect lastView{};
    bool remembered = false;
};

}  // namespace engine
