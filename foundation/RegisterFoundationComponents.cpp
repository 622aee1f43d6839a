/*
 * Registers the two foundation components by name and ties each to its static instance pointer
 * through the registry's singleton setting.
 */
#include "foundation/RegisterFoundationComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/Touch_Ctrl.h"

void RegisterFoundationComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<Public_Ctrl>("Public_Ctrl").Singleton(Public_Ctrl::Instance);
    registry.Register<Touch_Ctrl>("Touch_Ctrl").Singleton(Touch_Ctrl::instance);
}
