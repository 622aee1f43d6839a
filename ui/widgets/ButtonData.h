#pragma once

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiEvent.h"

#include <string>
#include <vector>

// A slider-style on/off toggle and a press-scale effect for a button. The slide and the scale run in game time,
// or in real time while the game is paused.
class ButtonData : public engine::Component {
public:
    engine::Button* _button = nullptr;
    // The toggle's slider; the slider of its own object when not set.
    engine::Slider* slider = nullptr;
    std::vector<engine::Node*> items;
    // Runs with the toggle's state after a change made by the player.
    engine::UiEvent<bool> ClickEvent;
    // Shows onSprite or offSprite, where set.
    engine::Image* image = nullptr;
    engine::SpriteRef onSprite;
    engine::SpriteRef offSprite;
    std::string sign;
    int value = 0;
    bool _OnOff = false;

    engine::RectTransform* rectTransform() const;
    // `_button`, or the button of its own object (looked up once).
    engine::Button* button();
    bool OnOff() const { return _OnOff; }

    // Flips the toggle as the player would.
    void ChangeSliderOnOff();
    // Sets the toggle and slides its knob there in 0.14 s. Without `isPerformance` it also runs ClickEvent.
    // Does nothing without a slider.
    void SliderOnOff(bool OnOff, bool isPerformance);
    void Click();
    // Scales the object to `size` on every axis in 0.16 s; a newer call replaces a running one. Ignored while
    // its button is not interactable.
    void SizeAnime(float size);

    template <class V>
    void Fields(V& v) {
        v("_button", _button);
        v("slider", slider);
        v("items", items);
        v("ClickEvent", ClickEvent);
        v("image", image);
        v("onSprite", onSprite);
        v("offSprite", offSprite);
        v("sign", sign);
        v("value", value);
        v("_OnOff", _OnOff);
    }
};
