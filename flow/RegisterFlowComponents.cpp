#include "flow/RegisterFlowComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "flow/Statistics_Ctrl.h"
#include "flow/ZelkorAdsInstance.h"

void RegisterFlowComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<Statistics_Ctrl>("Statistics_Ctrl").Method("TripleMoney", &Statistics_Ctrl::TripleMoney);
    registry.Register<ZelkorAdsInstance>("ZelkorAdsInstance");
}
