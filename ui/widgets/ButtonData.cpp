/*
 * Keeps a toggle's state in _OnOff and animates its knob, and separately animates the scale of the
 * node. SliderOnOff records the state, swaps the picture, starts the slide and then runs
 * ClickEvent, so listeners get the new state while the knob is still on its way. Both animations
 * are timed Public_Ctrl tasks that interpolate from a value captured at the call.
 */
#include "ui/widgets/ButtonData.h"

#include "engine/core/Require.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "foundation/Public_Ctrl.h"

#include <fmt/format.h>

#include <string>

namespace {

constexpr float kSlideSeconds = 0.14f;
constexpr float kSizeSeconds = 0.16f;
// Game time, or real time while the game is paused.

}  // namespace

engine::RectTransform* ButtonData::rectTransform() const { return node()->GetComponent<engine::RectTransform>(); }

engine::Button* ButtonData::button() {
    if (!_button) _button = node()->GetComponent<engine::Button>();
    return _button;
}

// Passing false for isPerformance is what makes this flip run ClickEvent.
void ButtonData::ChangeSliderOnOff() { SliderOnOff(!OnOff(), false); }

void ButtonData::SliderOnOff(bool OnOff, bool isPerformance) {
    if (!slider) slider = node()->GetComponent<engine::Slider>();
    REQUIRE_OR_RETURN(slider);
    _OnOff = OnOff;
    const engine::SpriteRef& look = OnOff ? onSprite : offSprite;
    // A look without a sprite leaves the current picture in place.
    if (image && look) image->sprite = look;
    if (Public_Ctrl::Instance) {
        engine::Slider* knob = slider;
        // The slide starts from the knob's present value rather than the opposite end, so a knob
        // caught between the ends does not jump first.
        const float from = knob->value();
        const float to = OnOff ? 1.0f : 0.0f;
        Public_Ctrl::Instance->KeepTimeDoing(kSlideSeconds, TaskTime::GameOrReal, "",
                                             [knob, from, to](float remaining) {
                                                 // With 0.035 s of the 0.14 s remaining, progress is
                                                 // 0.75, which puts a knob going from 0 to 1 at 0.75.
                                                 const float progress = 1 - remaining / kSlideSeconds;
                                                 knob->SetValue(from + (to - from) * progress);
                                             });
    }
    if (!isPerformance) Click();
}

void ButtonData::Click() { ClickEvent.Invoke(OnOff()); }

void ButtonData::SizeAnime(float size) {
    engine::Button* own = button();
    // An object with no button at all is still scaled; only a button that is present and not
    // interactable blocks the effect.
    if (own && !own->interactable) return;
    REQUIRE_OR_RETURN(Public_Ctrl::Instance);
    engine::Node* object = node();
    const engine::Vector3 from = object->localScale();
    const engine::Vector3 to(size, size, size);
    Public_Ctrl::Instance->KeepTimeDoing(kSizeSeconds, TaskTime::GameOrReal,
                                         fmt::format("{}Button_SizeAnime", object->InstanceId()),
                                         [object, from, to](float remaining) {
                                             // With 0.04 s of the 0.16 s remaining, progress is
                                             // 0.75, so a scale going from 1 to 0.9 stands at
                                             // 0.925.
                                             const float progress = 1 - remaining / kSizeSeconds;
                                             object->SetLocalScale(from + (to - from) * progress);
                                         });
}
