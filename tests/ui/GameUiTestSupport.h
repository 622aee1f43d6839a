#pragma once

#include "app/RegisterGameComponents.h"
#include "engine/storage/MemoryKeyValueStore.h"
#include "flow/GameManager.h"
#include "flow/Statistics_Ctrl.h"
#include "flow/ZelkorAdsInstance.h"
#include "player/User_Ctrl.h"
#include "tests/support/SceneParts.h"
#include "tests/ui/UiManagerTestSupport.h"
#include "ui/Localization_Ctrl.h"

#include <string>
#include <vector>

namespace ui_test {

// Every shipped panel that the counters, the end-of-level cards and the popups use.
inline std::vector<std::string> GamePanels() {
    return {"Game_Panel", "Top_Panel", "Public_Panel", "Settlement_Panel", "Popup_Panel"};
}

// The interface with the game's singletons around it: the profile (over an in-memory store, optionally holding
// a saved record), the texts in a forced language, the game manager's shared state (not running) with plain coin
// and diamond templates, the services bridge object, the sound manager and the analytics.
class GameUiWorld : public InterfaceWorld {
public:
    explicit GameUiWorld(LanguageType language = LanguageType::English, const std::string& savedProfile = {},
                         engine::Vector2 screen = {1080, 1920})
        : InterfaceWorld(screen, GamePanels()) {
        // Every type by name, with the singletons that controls bound without a node reach.
        RegisterGameComponents();
        world().SetService<engine::KeyValueStore>(&store);
        if (!savedProfile.empty()) store.SetString("userData", savedProfile);
        User_Ctrl::isFirstPlay = false;
        User_Ctrl::continuePlayCount = 0;

        engine::Node* host = world().CreateNode("Game");
        host->SetActive(false);
        localization = host->AddComponent<Localization_Ctrl>();
        localization->_language = language;
        user = host->AddComponent<User_Ctrl>();
        // Only the game manager's shared state: its start-up and frame work stay off.
        game = host->AddComponent<GameManager>();
        game->SetEnabled(false);
        test::AddRewardTemplates(world(), *game);
        statistics = host->AddComponent<Statistics_Ctrl>();
        host->SetActive(true);
        // On its own object, so that a test can take the services away alone.
        services = world().CreateNode("Services")->AddComponent<ZelkorAdsInstance>();
        test::AddAudioManager(world());
        user->Init();
        Step();
    }
    ~GameUiWorld() {
        world().SetService<engine::KeyValueStore>(nullptr);
        User_Ctrl::isFirstPlay = false;
        User_Ctrl::continuePlayCount = 0;
    }

    const std::deque<engine::NativeBridge::Command>& commands() { return services->bridge().commands(); }

    engine::MemoryKeyValueStore store;
    Localization_Ctrl* localization = nullptr;
    User_Ctrl* user = nullptr;
    GameManager* game = nullptr;
    ZelkorAdsInstance* services = nullptr;
    Statistics_Ctrl* statistics = nullptr;
};

// Active in the hierarchy; a missing node counts as hidden.
inline bool Shown(const engine::Node* node) { return node && node->activeInHierarchy(); }

}  // namespace ui_test
