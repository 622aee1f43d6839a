#include "engine/ui/RegisterUiComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void RegisterUiComponents() {
    auto& registry = ComponentRegistry::Instance();
    registry.Register<RectTransform>("RectTransform");
    registry.Register<Canvas>("Canvas");
    registry.Register<CanvasScaler>("CanvasScaler");
    registry.Register<Graphic>("Graphic");
    registry.Register<EventSystem>("EventSystem");
}

}  // namespace engine
