/*
 * Ties each actor component class to the text name that scene files use for it, all in one pass
 * over the engine's shared registry. Player_Data and Camera_Ctrl also hand over their static
 * `instance` pointer as singletons, and Anime_Ctrl_0 publishes five of its methods so that they
 * can be called by name.
 */
#include "actors/RegisterActorComponents.h"

#include "actors/Anime_Ctrl_0.h"
#include "actors/Camera_Ctrl.h"
#include "actors/Fly_Ctrl.h"
#include "actors/Flys_Ctrl.h"
#include "actors/PathFinding_Manager.h"
#include "actors/Path_Ctrl.h"
#include "actors/Plate_Ctrl.h"
#include "actors/Player_Data.h"
#include "actors/UnitPathFinding_Ctrl.h"
#include "actors/Unit_Base.h"
#include "actors/Unit_Ctrl.h"
#include "engine/scene/ComponentRegistry.h"

void RegisterActorComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<Plate_Ctrl>("Plate_Ctrl");
    registry.Register<Unit_Ctrl>("Unit_Ctrl");
    registry.Register<Unit_Base>("Unit_Base");
    registry.Register<Player_Data>("Player_Data").Singleton(Player_Data::instance);
    // The compiler checks only the method pointers. A renamed method keeps its old string here,
    // and data that calls it by name depends on that string.
    registry.Register<Anime_Ctrl_0>("Anime_Ctrl_0")
        .Method("AttackReadyEvent", &Anime_Ctrl_0::AttackReadyEvent)
        .Method("AttackTopEvent", &Anime_Ctrl_0::AttackTopEvent)
        .Method("AttackFallEvent", &Anime_Ctrl_0::AttackFallEvent)
        .Method("AttackBottomEvent", &Anime_Ctrl_0::AttackBottomEvent)
        .Method("AttackFinishEvent", &Anime_Ctrl_0::AttackFinishEvent);
    registry.Register<PathFinding_Manager>("PathFinding_Manager");
    registry.Register<Path_Ctrl>("Path_Ctrl");
    registry.Register<UnitPathFinding_Ctrl>("UnitPathFinding_Ctrl");
    registry.Register<Camera_Ctrl>("Camera_Ctrl").Singleton(Camera_Ctrl::instance);
    registry.Register<Flys_Ctrl>("Flys_Ctrl");
    registry.Register<Fly_Ctrl>("Fly_Ctrl");
}
