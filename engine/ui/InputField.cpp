/*
 * Keeps a text field's content, its display and its focus in step. Every text change, typed or set
 * by code, goes through Assign, which cleans the text, stores it, shows it and then notifies.
 * Focus is requested from the world's event system, and `focused` changes only in the select,
 * deselect and disable callbacks.
 */
#include "engine/ui/InputField.h"

#include "engine/input/Input.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

#include <string_view>

namespace engine {

namespace {

// `text` without control characters, cut after `limit` characters when the limit is above 0.
std::string Cleaned(std::string_view text, int limit) {
    std::string out;
    int count = 0;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = utf8::Next(text, at);
        // Skipped before the limit is checked, so control characters use up none of it.
        if (utf8::IsControl(c)) continue;
        if (limit > 0 && count >= limit) break;
        utf8::Append(out, c);
        ++count;
    }
    return out;
}

// `text` without its last character.
void DropLast(std::string& text) {
    std::size_t end = text.size();
    while (end > 0) {
        --end;
        // UTF-8 continuation bytes have the form 10xxxxxx; the loop steps back over them to the
        // lead byte, so a two-byte character goes as a whole.
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80) break;
    }
    text.erase(end);
}

}  // namespace

void InputField::Assign(std::string_view value, bool notify) {
    // The cleaned copy is complete before `content` is replaced, so `value` may be a view of
    // `content` itself, as in Awake.
    std::string next = Cleaned(value, characterLimit);
    const bool changed = next != content;
    content = std::move(next);
    Show();
    if (changed && notify) onValueChanged.Invoke(content);
}

void InputField::SetText(std::string_view value) { Assign(value, true); }

void InputField::SetTextWithoutNotify(std::string_view value) { Assign(value, false); }

void InputField::Show() {
    if (textComponent) textComponent->text = content;
    if (placeholder && placeholder->node()) placeholder->node()->SetActive(content.empty());
}

// Text loaded through Fields has not been cleaned or shown yet; this does both without running
// onValueChanged.
void InputField::Awake() { SetTextWithoutNotify(content); }

void InputField::ActivateInputField() {
    EventSystem* events = world()->GetService<EventSystem>();
    if (events && IsInteractable()) events->SetSelected(this);
}

void InputField::DeactivateInputField() {
    EventSystem* events = world()->GetService<EventSystem>();
    // Checked so that a field without the selection cannot take it from another element.
    if (events && events->currentSelected() == this) events->SetSelected(nullptr);
}

void InputField::OnDisable() {
    // A field switched off while focused ends its edit; the event system no longer counts it as focused.
    if (!focused) return;
    focused = false;
    onEndEdit.Invoke(content);
}

void InputField::OnSelect() { focused = IsInteractable(); }

void InputField::OnDeselect() {
    if (!focused) return;
    // Cleared before the listeners run, so a disable or deselect that follows finds no edit to end
    // and onEndEdit runs once.
    focused = false;
    onEndEdit.Invoke(content);
}

void InputField::OnUpdateSelected(Input& input) {
    if (!focused) return;
    const bool typed = !input.typedText.empty();
    const bool erased = input.GetKeyDown(KeyCode::Backspace) && !content.empty();
    if (typed || erased) {
        std::string next = content;
        next.append(input.typedText.data(), input.typedText.size());
        if (erased) DropLast(next);
        SetText(next);
    }
    // Handled after the typed text, so the edit ends with this frame's characters included.
    if (input.GetKeyDown(KeyCode::Return)) DeactivateInputField();
}

}  // namespace engine
