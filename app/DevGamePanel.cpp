/*
 * Draws the game's state, its action buttons, the live bands and the profile into the current
 * ImGui window. Draw clears the stored button rectangles first, DrawActions stores one for each
 * button it submits, and LastButtonRect answers from them until the next Draw. The rectangles
 * share their index with DeveloperActions::All(), so both must keep the same order and length. The
 * game and the profile are reached through static instance pointers, tested for null on each draw.
 */
#include "app/DevGamePanel.h"

#ifdef BREAKSTACK_HAVE_SDL

#include "devtools/DeveloperActions.h"
#include "engine/scene/ComponentRegistry.h"
#include "flow/GameManager.h"
#include "modes/Mode_Base.h"
#include "platform/sdl/DevOverlay.h"
#include "player/User_Ctrl.h"

#include <imgui.h>

#include <cstddef>
#include <vector>

namespace {

// One place per action of the table, in its order; empty for an action the last draw did not offer.
std::vector<std::optional<DevGamePanel::ButtonRect>>& LastRects() {
    // Sized once, on the first call. Callers index it without a bounds check, so the table must
    // not grow later.
    static std::vector<std::optional<DevGamePanel::ButtonRect>> rects(DeveloperActions::All().size());
    return rects;
}

// Draw calls this before any early return; otherwise a closed header or a missing game manager
// would leave rectangles of buttons that are no longer drawn.
void ForgetButtons() {
    for (auto& rect : LastRects()) rect.reset();
}

const char* StateName(GameState state) {
    switch (state) {
        case GameState::None: return "None";
        case GameState::Gaming: return "Gaming";
        case GameState::Pause: return "Pause";
    }
    // Reached only by a value without a case above. With no default label, compilers can warn
    // about an unlisted state.
    return "?";
}

// The offered actions in rows as wide as the window. The press runs after the loop, so that every button of a
// frame is drawn for the same state of the game.
void DrawActions(GameManager& game) {
    if (!ImGui::CollapsingHeader("Actions", ImGuiTreeNodeFlags_DefaultOpen)) return;
    // The same target filters the buttons and runs the pressed one.
    const DeveloperTarget target = DeveloperActions::TargetOf(game);
    const auto actions = DeveloperActions::All();
    const ImGuiStyle& style = ImGui::GetStyle();
    // The content region is relative to the window, while item rectangles are in screen
    // coordinates, so the window position is added.
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    const DeveloperAction* pressed = nullptr;
    bool first = true;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const DeveloperAction& action = actions[i];
        if (!target.Has(action.needs)) continue;
        const float width = ImGui::CalcTextSize(action.label).x + style.FramePadding.x * 2;
        // The last item is the previous button here. If it ends at 300, with spacing 8 and width
        // 88, the next would end at 396: it stays on the row when right is 400 and wraps when it
        // is 390.
        if (!first && ImGui::GetItemRectMax().x + style.ItemSpacing.x + width <= right) ImGui::SameLine();
        first = false;
        if (ImGui::Button(action.label)) pressed = &action;
        // ImGui reports the rectangle of the last item, so it must be read before another is
        // submitted.
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 max = ImGui::GetItemRectMax();
        LastRects()[i] = DevGamePanel::ButtonRect{min.x, min.y, max.x, max.y};
    }
    if (first) ImGui::TextUnformatted("nothing to offer now");
    if (pressed) DeveloperActions::Run(*pressed, target);
}

void DrawBands(const GameManager& game) {
    if (!ImGui::CollapsingHeader("Bands", ImGuiTreeNodeFlags_DefaultOpen)) return;
    if (game.progressGroup.progressPacks.empty()) {
        ImGui::TextUnformatted("no live bands");
        return;
    }
    for (const ProgressPack& pack : game.progressGroup.progressPacks) {
        ImGui::Text("%s  %.3f .. %.3f", pack.name.c_str(), static_cast<double>(pack.minValue),
                    static_cast<double>(pack.maxValue));
    }
}

// Closed at first: it is long, and the actions above it matter more.
void DrawProfile() {
    if (!ImGui::CollapsingHeader("Profile")) return;
    const User_Ctrl* user = User_Ctrl::instance;
    if (!user) {
        ImGui::TextUnformatted("no profile loaded");
        return;
    }
    // A visitor that Fields calls with each value. The int overload needs a third argument, which
    // it ignores; a call with two arguments can only reach the bool one.
    struct Lines {
        void operator()(const char* name, int value, int) const { ImGui::Text("%s  %d", name, value); }
        void operator()(const char* name, bool value) const { ImGui::Text("%s  %s", name, value ? "yes" : "no"); }
    } lines;
    user->userData.Fields(lines);
}

}  // namespace

void DevGamePanel::AddTo(platform::DevOverlay& overlay) { overlay.AddPanel("Game", &DevGamePanel::Draw); }

void DevGamePanel::Draw(engine::World&) {
    ForgetButtons();
    GameManager* game = GameManager::instance;
    if (!game) {
        ImGui::TextUnformatted("no game manager in this scene");
        return;
    }
    ImGui::Text("state  %s", StateName(game->gameState));
    // A manager can be without a mode; the round comes from levelGameData, so it is shown either
    // way.
    if (game->mode) {
        ImGui::Text("mode  %s, round %d", game->mode->type().name.c_str(), game->levelGameData.currentRoundIndex);
    } else {
        ImGui::Text("no mode, round %d", game->levelGameData.currentRoundIndex);
    }
    DrawActions(*game);
    DrawBands(*game);
    DrawProfile();
}

std::optional<DevGamePanel::ButtonRect> DevGamePanel::LastButtonRect(std::string_view label) {
    const auto actions = DeveloperActions::All();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (label == actions[i].label) return LastRects()[i];
    }
    return std::nullopt;
}

#endif
