#pragma once

#include "engine/core/Math.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

// A value between `minValue` and `maxValue` set by dragging along the control. The fill stretches from the
// start edge to the value and the handle sits at the value; both are laid out by their anchors inside their
// parents, and a press or drag takes the value from where the pointer is along the handle's parent (the fill's
// parent without a handle, the slider's own rectangle without either).
//
// The value is kept inside the range (and whole with `wholeNumbers`); every change of it runs `onValueChanged`
// with the new value, except through SetValueWithoutNotify.
class Slider : public Selectable, public IPointerPressHandler, public IDragHandler {
public:
    RectTransform* fillRect = nullptr;
    RectTransform* handleRect = nullptr;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    UiEvent<float> onValueChanged;

    float value() const { return current; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // The value as a share of the range: 0 at minValue, 1 at maxValue.
    float normalizedValue() const;
    void SetNormalizedValue(float share);

    void Awake() override;
    void OnPointerDown(const PointerEventData& pointer) override;
    void OnPointerUp(const PointerEventData&) override {}
    void OnBeginDrag(const PointerEventData&) override {}
    void OnDrag(const PointerEventData& pointer) override;
    void OnEndDrag(const PointerEventData&) override {}

    template <class V>
    void Fields(V& v) {
        Selectable::Fields(v);
        v("fillRect", fillRect);
        v("handleRect", handleRect);
        v("direction", direction);
        v("minValue", minValue);
        v("maxValue", maxValue);
        v("wholeNumbers", wholeNumbers);
        v("value", current);
        v("onValueChanged", onValueChanged);
    }

private:
    float Constrain(float value) const;
    void Set(float value, bool notify);
    void UpdateVisuals();
    void SetFromPointer(Vector2 screenPoint);

    float current = 0;
};

}  // namespace engine
