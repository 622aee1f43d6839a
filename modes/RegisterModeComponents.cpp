#include "modes/RegisterModeComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "modes/Mode_0.h"

void RegisterModeComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<Mode_0>("Mode_0");
}
