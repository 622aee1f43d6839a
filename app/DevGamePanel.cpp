#include "app/DevGamePanel.h"

#ifdef BREAKSTACK_HAVE_SDL

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/EventSystem.h"
#include "flow/GameManager.h"
#include "modes/Mode_Base.h"
#include "platform/sdl/DevOverlay.h"
#include "player/User_Ctrl.h"
#include "ui/UiManager.h"

#include <imgui.h>

#include <array>
#include <string>

namespace {

const char* StateName(GameState state) {
    switch (state) {
        case GameState::None: return "None";
        case GameState::Gaming: return "Gaming";
        case GameState::Pause: return "Pause";
    }
    return "?";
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

void DrawProfile() {
    if (!ImGui::CollapsingHeader("Profile", ImGuiTreeNodeFlags_DefaultOpen)) return;
    const User_Ctrl* user = User_Ctrl::instance;
    if (!user) {
        ImGui::TextUnformatted("no profile loaded");
        return;
    }
    struct Lines {
        void operator()(const char* name, int value, int) const { ImGui::Text("%s  %d", name, value); }
        void operator()(const char* name, bool value) const { ImGui::Text("%s  %s", name, value ? "yes" : "no"); }
    } lines;
    user->userData.Fields(lines);
}

void DrawActions(GameManager& game) {
    if (!ImGui::CollapsingHeader("Actions", ImGuiTreeNodeFlags_DefaultOpen)) return;
    Mode_Base* mode = game.mode;
    User_Ctrl* user = User_Ctrl::instance;
    UiManager* ui = UiManager::instance;
    engine::World* world = game.world();

    if (mode && ImGui::Button("Revive")) mode->Revive();
    if (ImGui::Button("+100 money")) game.GetSkyMoney(100);
    ImGui::SameLine();
    if (ImGui::Button("+100 diamonds")) game.GetSkyDiamond(100);
    if (mode) {
        ImGui::TextUnformatted("Round data");
        static constexpr std::array<int, 7> kRoundLevels = {-3, -2, -1, 0, 1, 2, 3};
        for (const int roundLevel : kRoundLevels) {
            ImGui::SameLine();
            const std::string label = std::to_string(roundLevel);
            if (ImGui::Button(label.c_str())) mode->SetRoundData(roundLevel);
        }
        if (ImGui::Button("End level as lost")) {
            if (auto* events = world ? world->GetService<engine::EventSystem>() : nullptr) events->SetSelected(nullptr);
            mode->GameFinish(false);
        }
    }
    if (user && ImGui::Button("Experience to the limit")) {
        user->ChangeExp(user->currentExperienceLimit());
        if (ui) ui->RefreshLevelAndExperience();
    }
    // The game keeps running on the profile it holds; the next save writes it back.
    if (ImGui::Button("Delete stored profile")) {
        if (auto* store = world ? world->GetService<engine::KeyValueStore>() : nullptr) store->DeleteKey("userData");
    }
    ImGui::TextUnformatted("Scene");
    static constexpr std::array<const char*, 3> kScenes = {"inDoor", "outDoor", "Galaxy"};
    for (const char* scene : kScenes) {
        ImGui::SameLine();
        if (ImGui::Button(scene)) game.SetScene(scene);
    }
}

}  // namespace

void DevGamePanel::AddTo(platform::DevOverlay& overlay) { overlay.AddPanel("Game", &DevGamePanel::Draw); }

void DevGamePanel::Draw(engine::World&) {
    GameManager* game = GameManager::instance;
    if (!game) {
        ImGui::TextUnformatted("no game manager in this scene");
        return;
    }
    ImGui::Text("state  %s", StateName(game->gameState));
    if (game->mode) {
        ImGui::Text("mode  %s, round %d", game->mode->type().name.c_str(), game->levelGameData.currentRoundIndex);
    } else {
        ImGui::Text("no mode, round %d", game->levelGameData.currentRoundIndex);
    }
    DrawBands(*game);
    DrawProfile();
    DrawActions(*game);
}

#endif
