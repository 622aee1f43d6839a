/*
 * Enters the interface component classes in the shared component registry under fixed names, and
 * gives some of them methods that can be looked up by name.
 */
#include "engine/ui/RegisterUiComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterUiComponents() {
    auto& registry = ComponentRegistry::Instance();
    // The quoted names are what scene files refer to, so they must stay the same even if a C++
    // class is renamed.
    registry.Register<RectTransform>("RectTransform");
    registry.Register<Canvas>("Canvas");
    registry.Register<CanvasScaler>("CanvasScaler");
    registry.Register<Graphic>("Graphic");
    registry.Register<EventSystem>("EventSystem");
    registry.Register<Image>("Image");
    registry.Register<Text>("Text");
    registry.Register<Mask>("Mask");
    // Registered under its own name although it derives from Mask, so a scene can ask for either.
    registry.Register<ReverseMask>("ReverseMask");
    // Method is chained onto the registration it belongs to, so the name "Press" is tied to
    // Button.
    registry.Register<Button>("Button").Method("Press", &Button::Press);
    registry.Register<Slider>("Slider");
    registry.Register<ScrollRect>("ScrollRect").Method("StopMovement", &ScrollRect::StopMovement);
    registry.Register<InputField>("InputField")
        .Method("ActivateInputField", &InputField::ActivateInputField)
        .Method("DeactivateInputField", &InputField::DeactivateInputField);
}

}  // namespace engine
