/*
 * Fills the component registry in two passes. The module functions run first and enter their
 * components; RegisterSingletons then goes over thirteen components by name and ties each to its
 * class's static instance, which lets an interface call without a target node find its receiver.
 * Nothing here creates a component, so registration can run before any scene exists.
 */
#include "flow/RegisterGameComponents.h"

#include "actors/Camera_Ctrl.h"
#include "actors/Player_Data.h"
#include "actors/RegisterActorComponents.h"
#include "audio/AudioManager.h"
#include "audio/RegisterSoundComponents.h"
#include "city/RegisterCityComponents.h"
#include "devtools/RegisterDevtoolsComponents.h"
#include "engine/RegisterEngineComponents.h"
#include "engine/scene/ComponentRegistry.h"
#include "flow/GameManager.h"
#include "flow/RegisterFlowComponents.h"
#include "flow/Shop_Ctrl.h"
#include "flow/Statistics_Ctrl.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/RegisterFoundationComponents.h"
#include "foundation/Touch_Ctrl.h"
#include "levels/Game_Data.h"
#include "levels/LevelDataConfig.h"
#include "levels/RegisterLevelComponents.h"
#include "modes/RegisterModeComponents.h"
#include "player/User_Ctrl.h"
#include "ui/Localization_Ctrl.h"
#include "ui/RegisterUiGameComponents.h"
#include "ui/UiManager.h"

namespace {

// The components that exist once per scene: interface calls with no target node reach these.
void RegisterSingletons() {
    auto& registry = engine::ComponentRegistry::Instance();
    // GameManager, User_Ctrl and Statistics_Ctrl were already entered under these names by
    // RegisterFlowComponents, the first two with no instance attached there. The name and type
    // given here must match that earlier registration, so that the singleton belongs to the same
    // component as its methods.
    registry.Register<GameManager>("GameManager").Singleton(GameManager::instance);
    registry.Register<UiManager>("UiManager").Singleton(UiManager::instance);
    registry.Register<User_Ctrl>("User_Ctrl").Singleton(User_Ctrl::instance);
    registry.Register<Shop_Ctrl>("Shop_Ctrl").Singleton(Shop_Ctrl::instance);
    registry.Register<Statistics_Ctrl>("Statistics_Ctrl").Singleton(Statistics_Ctrl::instance);
    registry.Register<Localization_Ctrl>("Localization_Ctrl").Singleton(Localization_Ctrl::instance);
    registry.Register<Camera_Ctrl>("Camera_Ctrl").Singleton(Camera_Ctrl::instance);
    registry.Register<Player_Data>("Player_Data").Singleton(Player_Data::instance);
    registry.Register<AudioManager>("AudioManager").Singleton(AudioManager::instance);
    registry.Register<Game_Data>("Game_Data").Singleton(Game_Data::instance);
    registry.Register<LevelDataConfig>("LevelDataConfig").Singleton(LevelDataConfig::instance);
    // This class spells its static member with a capital, unlike the others in the list.
    registry.Register<Public_Ctrl>("Public_Ctrl").Singleton(Public_Ctrl::Instance);
    registry.Register<Touch_Ctrl>("Touch_Ctrl").Singleton(Touch_Ctrl::instance);
}

}  // namespace

void RegisterGameComponents() {
    engine::RegisterEngineComponents();
    RegisterFoundationComponents();
    RegisterLevelComponents();
    RegisterSoundComponents();
    RegisterActorComponents();
    RegisterFlowComponents();
    RegisterModeComponents();
    RegisterUiGameComponents();
    RegisterCityComponents();
    RegisterDevtoolsComponents();
    // Kept last so that the singleton pass follows the modules' own registrations.
    RegisterSingletons();
}
