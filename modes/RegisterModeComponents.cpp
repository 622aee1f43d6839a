/*
 * Binds nine component classes to the text names under which the engine's shared registry knows
 * them, each name spelled like its class.
 */
#include "modes/RegisterModeComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "modes/Mode_0.h"
#include "modes/Mode_0_1.h"
#include "modes/Mode_0_2.h"
#include "modes/Mode_0_2_Plus.h"
#include "modes/Mode_0_Plus.h"
#include "modes/Mode_1.h"
#include "modes/Mode_1_1.h"
#include "modes/Mode_1_Attack_Ctrl.h"
#include "modes/Mode_2.h"

void RegisterModeComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    // Scene files refer to these strings, so renaming a class must leave its string unchanged or
    // existing scenes no longer match it.
    registry.Register<Mode_0>("Mode_0");
    registry.Register<Mode_0_1>("Mode_0_1");
    registry.Register<Mode_0_2>("Mode_0_2");
    registry.Register<Mode_0_2_Plus>("Mode_0_2_Plus");
    registry.Register<Mode_0_Plus>("Mode_0_Plus");
    registry.Register<Mode_1>("Mode_1");
    registry.Register<Mode_1_1>("Mode_1_1");
    registry.Register<Mode_1_Attack_Ctrl>("Mode_1_Attack_Ctrl");
    registry.Register<Mode_2>("Mode_2");
}
