#pragma once

namespace engine {

// Makes the interface components known to scene files by name: RectTransform, Canvas, CanvasScaler, Graphic,
// EventSystem, Image, Text, Mask, ReverseMask, Button, Slider, ScrollRect and InputField. Called once at
// start-up, before any scene loads; calling it again changes nothing.
void RegisterUiComponents();

}  // namespace engine
