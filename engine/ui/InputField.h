#pragma once

#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

#include <string>
#include <string_view>

namespace engine {

// A one-line text field. A press on it takes the keyboard focus (when it is interactable); while focused it
// takes the typed text from the input (control characters dropped, at most `characterLimit` characters when that
// is above 0), Backspace removes the last character, and Return or a press elsewhere ends the edit, which runs
// `onEndEdit` with the text. Every change of the text runs `onValueChanged`. The text shows in `textComponent`;
// `placeholder` shows while the text is empty.
class InputField : public Selectable, public ISelectHandler {
public:
    Text* textComponent = nullptr;
    Graphic* placeholder = nullptr;
    int characterLimit = 0;
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    const std::string& text() const { return content; }
    // Sets the text (cut to the limit) and runs onValueChanged when it changed.
    void SetText(std::string_view value);
    void SetTextWithoutNotify(std::string_view value);
    bool isFocused() const { return focused; }

    // Takes or gives up the keyboard focus through the world's event system.
    void ActivateInputField();
    void DeactivateInputField();

    void Awake() override;
    void OnDisable() override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnUpdateSelected(Input& input) override;

    template <class V>
    void Fields(V& v) {
        Selectable::Fields(v);
        v("textComponent", textComponent);
        v("placeholder", placeholder);
        v("characterLimit", characterLimit);
        v("text", content);
        v("onValueChanged", onValueChanged);
        v("onEndEdit", onEndEdit);
    }

private:
    void Assign(std::string_view value, bool notify);
    void Show();

    std::string content;
    bool focused = false;
};

}  // namespace engine
