#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

enum class LightType {
    Directional = 0,  // parallel rays along the node's forward, like the sun
    Point = 1,        // from the node's position, fading out at `range`
};

enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

// Render data of a light source. The game changes its colour and intensity (the city's light levels); the back
// end lights every renderer with the enabled lights of the world, casting shadows up to
// RenderSettings::shadowDistance.
class Light : public Component {
public:
    LightType lightType = LightType::Directional;
    Color color = Color::White();
    float intensity = 1;
    float range = 10;  // point lights only, in world units
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1;  // 0 (no darkening) .. 1

    // The direction the light travels in world space (directional lights).
    Vector3 direction() const;
    bool castsShadows() const { return shadows != LightShadows::None && shadowStrength > 0; }

    template <class V>
    void Fields(V& v) {
        v("type", lightType);
        v("color", color);
        v("intensity", intensity);
        v("range", range);
        v("shadows", shadows);
        v("shadowStrength", shadowStrength);
    }
};

}  // namespace engine
