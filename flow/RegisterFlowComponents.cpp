/*
 * Fills the engine's component registry with the game-flow types, so that scene data can create
 * them and controls can call their operations by text name. Each type is registered under a string
 * key, some with their static instance pointer and a table of named methods. The strings are the
 * link to the scenes, so renaming a C++ method is harmless while changing its key breaks the
 * controls bound to it.
 */
#include "flow/RegisterFlowComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "flow/GameManager.h"
#include "flow/Shop_Ctrl.h"
#include "flow/Statistics_Ctrl.h"
#include "flow/ZelkorAdsInstance.h"

void RegisterFlowComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<Statistics_Ctrl>("Statistics_Ctrl")
        .Singleton(Statistics_Ctrl::instance)
        .Method("TripleMoney", &Statistics_Ctrl::TripleMoney);
    registry.Register<ZelkorAdsInstance>("ZelkorAdsInstance");
    registry.Register<Shop_Ctrl>("Shop_Ctrl").Singleton(Shop_Ctrl::instance);
    // The game manager's operations that interface controls call; the menu's city button opens the city by hand.
    engine::ComponentType& game = registry.Register<GameManager>("GameManager")
                                      .Singleton(GameManager::instance)
                                      .Method("StartGame", &GameManager::StartGame)
                                      .Method("OnContinue", &GameManager::OnContinue)
                                      .Method("Revive", &GameManager::Revive)
                                      .Method("SkipRevive", &GameManager::SkipRevive)
                                      .Method("ReturnToMenu", &GameManager::ReturnToMenu)
                                      .Method("ChangeToCityScene", &GameManager::ChangeToCityScene)
                                      .Method("ChangeVoice", &GameManager::ChangeVoice)
                                      .Method("ChangeShake", &GameManager::ChangeShake);
    // Replaces the entry the chain above made under the same key, so it has to come after that
    // chain. A control bound to this name supplies no argument, and the lambda fixes it to false.
    // The cast is unchecked and relies on the registry passing a GameManager.
    game.methods["ChangeToCityScene"] = [](engine::Component& c) {
        static_cast<GameManager&>(c).ChangeToCityScene(false);
    };
    // The menu's upgrade buttons, the dismissal of their focus view, and the experience operations the scene may
    // bind to its controls.
    game.Method("PayMoneyUpLevel", &GameManager::PayMoneyUpLevel)
        .Method("PayMoneyHelmetUpLevel", &GameManager::PayMoneyHelmetUpLevel)
        .Method("PayMoneyGloveUpLevel", &GameManager::PayMoneyGloveUpLevel)
        .Method("ShopButtonForcusHoming", &GameManager::ShopButtonForcusHoming)
        .Method("GetViceExperience", &GameManager::GetViceExperience)
        .Method("GetRealExperience", &GameManager::GetRealExperience);
}
