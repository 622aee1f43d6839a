/*
 * Registers four component types in the engine's registry under their string names; two of them
 * also pass their static instance as a singleton, while MiniDataPack and GraphicGroup are
 * registered without one.
 */
#include "levels/RegisterLevelComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "foundation/GraphicGroup.h"
#include "foundation/MiniDataPack.h"
#include "levels/Game_Data.h"
#include "levels/LevelDataConfig.h"

void RegisterLevelComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<LevelDataConfig>("LevelDataConfig").Singleton(LevelDataConfig::instance);
    registry.Register<Game_Data>("Game_Data").Singleton(Game_Data::instance);
    registry.Register<MiniDataPack>("MiniDataPack");
    registry.Register<GraphicGroup>("GraphicGroup");
}
