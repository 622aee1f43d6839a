/*
 * Enters component classes in the engine's shared registry under fixed names; scene files refer to
 * these strings, so changing one cuts the link to the scenes that use it.
 */
#include "levels/RegisterLevelComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "flow/GameManager.h"
#include "foundation/GraphicGroup.h"
#include "foundation/MiniDataPack.h"
#include "levels/Game_Data.h"
#include "levels/LevelDataConfig.h"

void RegisterLevelComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<LevelDataConfig>("LevelDataConfig");
    registry.Register<Game_Data>("Game_Data");
    registry.Register<GameManager>("GameManager");
    registry.Register<MiniDataPack>("MiniDataPack");
    registry.Register<GraphicGroup>("GraphicGroup");
}
