/*
 * Fills a text element from the localization table, whichever wakes first: with a controller
 * present the element registers and fills itself, otherwise that is left to the controller.
 */
#include "ui/Localization_Text.h"

#include "engine/core/Require.h"
#include "engine/scene/Node.h"
#include "engine/ui/Text.h"
#include "ui/Localization_Ctrl.h"

void Localization_Text::Init() {
    if (!_text) _text = node()->GetComponent<engine::Text>();
    Localization_Ctrl* localization = Localization_Ctrl::instance;
    REQUIRE_OR_RETURN(_text);
    // Comes after the element lookup, so `_text` is already resolved for a later call.
    if (!localization) return;
    if (std::optional<std::string> text = localization->GetText(id)) _text->text = std::move(*text);
}

void Localization_Text::Awake() {
    if (!Localization_Ctrl::instance) return;  // registered by the controller when it wakes
    Localization_Ctrl::instance->Register(*this);
    Init();
}

void Localization_Text::OnDestroy() {
    if (Localization_Ctrl::instance) Localization_Ctrl::instance->Unregister(*this);
}
