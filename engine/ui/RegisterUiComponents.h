#pragma once

namespace engine {

// Makes the interface components known to scene files by name: RectTransform, Canvas, CanvasScaler, Graphic,
// EventSystem. Called once at start-up, before any scene loads; calling it again changes nothing.
void RegisterUiComponents();

}  // namespace engine
