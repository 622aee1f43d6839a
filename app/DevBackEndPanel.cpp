/*
 * Draws the developer panel with ImGui over the scene's own BackEnd_Ctrl, which does the real
 * work. Each Draw looks the panel up again, mirrors its text fields in ImGui boxes and turns a
 * button press into one call on it after the last widget. The rectangle of each control is kept by
 * label in a shared table, so LastRect can tell where a control was last drawn. Without
 * BREAKSTACK_HAVE_SDL nothing here is compiled.
 */
#include "app/DevBackEndPanel.h"

#ifdef BREAKSTACK_HAVE_SDL

#include "devtools/BackEnd_Ctrl.h"
#include "devtools/InputFieldNumb_Ctrl.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/InputField.h"
#include "levels/LevelDataConfig.h"
#include "platform/sdl/DevOverlay.h"
#include "player/User_Ctrl.h"

#include <imgui.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A control's place in this list is also its slot in the rectangle table. A label missing here
// would still be drawn, but its rectangle would be dropped.
constexpr std::string_view kLabels[] = {
    DevBackEndPanel::kLevelField,      DevBackEndPanel::kLevelDown,     DevBackEndPanel::kLevelUp,
    DevBackEndPanel::kSetLevel,        DevBackEndPanel::kMoneyField,    DevBackEndPanel::kAddMoney,
    DevBackEndPanel::kExperienceField, DevBackEndPanel::kAddExperience, DevBackEndPanel::kReset,
};
constexpr std::size_t kControls = std::size(kLabels);

std::array<std::optional<DevBackEndPanel::Rect>, kControls>& LastRects() {
    static std::array<std::optional<DevBackEndPanel::Rect>, kControls> rects;
    return rects;
}

// Must run directly after the widget it names, because ImGui reports the rectangle of the last
// item submitted.
void Remember(std::string_view label) {
    for (std::size_t i = 0; i < kControls; ++i) {
        if (kLabels[i] != label) continue;
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 max = ImGui::GetItemRectMax();
        LastRects()[i] = DevBackEndPanel::Rect{min.x, min.y, max.x, max.y};
    }
}

bool Button(std::string_view label) {
    // Copied into a string because ImGui needs a terminated text, which a string_view does not
    // promise.
    const bool pressed = ImGui::Button(std::string(label).c_str());
    Remember(label);
    return pressed;
}

// An ImGui text box over a text field of the panel.
struct TextBoxState {
    std::array<char, 32> buffer{};
    bool editing = false;
};

// While the box is being edited it keeps what is typed and hands every change to the field; otherwise it shows
// the field's text.
void TextBox(std::string_view label, engine::InputField& field, TextBoxState& box) {
    if (!box.editing) {
        // strncpy adds no terminator when the text fills the space, hence the next line. A text of
        // 40 characters shows its first 31.
        std::strncpy(box.buffer.data(), field.text().c_str(), box.buffer.size() - 1);
        box.buffer.back() = '\0';
    }
    ImGui::SetNextItemWidth(90);
    // ImGui does not show what follows "##" but still uses it for the id, so the boxes stay
    // distinct without a visible label.
    const std::string id = "##" + std::string(label);
    if (ImGui::InputText(id.c_str(), box.buffer.data(), box.buffer.size(),
                         ImGuiInputTextFlags_CharsDecimal | ImGuiInputTextFlags_AutoSelectAll)) {
        field.SetText(box.buffer.data());
    }
    // Asked while the box is still the last item; the answer decides in the next frame whether the
    // field's text is copied in.
    box.editing = ImGui::IsItemActive();
    Remember(label);
}

BackEnd_Ctrl* FindPanel(engine::World& world) {
    return world.root() ? world.root()->GetComponentInChildren<BackEnd_Ctrl>(true) : nullptr;
}

// The level the player plays next and its mode, as the level table has it.
void DrawNextLevel() {
    const User_Ctrl* user = User_Ctrl::instance;
    const LevelDataConfig* table = LevelDataConfig::instance;
    if (!user || !table) return;
    const int level = user->userData.gameLevel;
    // Levels count from 0 but are shown from 1: with 50 entries, 49 shows as level 50 and 50 as
    // level 51, past the table.
    if (level >= 0 && level < static_cast<int>(table->levelDatas.size())) {
        ImGui::Text("next: level %d, %s", level + 1,
                    table->levelDatas[static_cast<std::size_t>(level)].modeName.c_str());
    } else {
        ImGui::Text("next: level %d, past the table", level + 1);
    }
}

}  // namespace

void DevBackEndPanel::AddTo(platform::DevOverlay& overlay) { overlay.AddPanel("Back end", &DevBackEndPanel::Draw); }

void DevBackEndPanel::Draw(engine::World& world) {
    // Cleared before the early return below, so a control not drawn this time has no stale
    // rectangle.
    for (auto& rect : LastRects()) rect.reset();
    BackEnd_Ctrl* panel = FindPanel(world);
    InputFieldNumb_Ctrl* steps = panel ? panel->levelNumb_Ctrl : nullptr;
    if (!panel || !steps || !steps->inputField || !panel->money_InputField || !panel->Exp_InputField) {
        ImGui::TextUnformatted("no back-end panel in this scene");
        return;
    }
    // Static, so that the typed text and the editing state last from one frame to the next.
    static TextBoxState level;
    static TextBoxState money;
    static TextBoxState experience;
    // Holds the chosen action until every widget is drawn, so no action can change the panel while
    // its fields are still in use.
    std::function<void()> pressed;

    DrawNextLevel();
    TextBox(kLevelField, *steps->inputField, level);
    ImGui::SameLine();
    if (Button(kLevelDown)) pressed = [steps] { steps->SubtractNumb(); };
    ImGui::SameLine();
    if (Button(kLevelUp)) pressed = [steps] { steps->AddNumb(); };
    if (Button(kSetLevel)) pressed = [panel] { panel->LevelNumbChange(); };

    ImGui::Separator();
    TextBox(kMoneyField, *panel->money_InputField, money);
    ImGui::SameLine();
    if (Button(kAddMoney)) pressed = [panel] { panel->GetMoney(); };
    TextBox(kExperienceField, *panel->Exp_InputField, experience);
    ImGui::SameLine();
    if (Button(kAddExperience)) pressed = [panel] { panel->GetExp(); };

    ImGui::Separator();
    if (Button(kReset)) pressed = [panel] { panel->ResetAllDataAndReloadGame(); };
    if (pressed) pressed();
}

// Empty both for an unknown label and for a control the last Draw did not reach.
std::optional<DevBackEndPanel::Rect> DevBackEndPanel::LastRect(std::string_view label) {
    for (std::size_t i = 0; i < kControls; ++i) {
        if (kLabels[i] == label) return LastRects()[i];
    }
    return std::nullopt;
}

#endif
