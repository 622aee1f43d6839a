#pragma once

#include "engine/core/Math.h"
#include "engine/render/AmbientMode.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace engine {

class World;

enum class FogMode { Linear = 0, Exponential = 1, ExponentialSquared = 2 };

// The lighting of a scene as a whole: sky, ambient light, fog and how far shadows reach. A scene file carries one
// on any node; from its Awake on it is its world's RenderSettings service, so game code reaches it with
// RenderSettings::Of(world) instead of holding a reference. Its values are written by the game at run time
// (the sky by camera height, the scene's ambient light, the camera's shadow distance).
class RenderSettings : public Component {
public:
    // The settings of `world`; nullptr when its scene has none.
    static RenderSettings* Of(const World* world);

    MaterialRef skybox;  // nullptr: no sky; cameras that clear to the sky use their background colour
    AmbientMode ambientMode = AmbientMode::Skybox;
    Color ambientSkyColor{0.212f, 0.227f, 0.259f, 1};
    Color ambientEquatorColor{0.114f, 0.125f, 0.133f, 1};
    Color ambientGroundColor{0.047f, 0.043f, 0.035f, 1};
    float ambientIntensity = 1;  // scales the sky's light in the sky-box mode

    bool fog = false;
    FogMode fogMode = FogMode::Exponential;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogDensity = 0.01f;    // exponential modes
    float fogStartDistance = 0;  // linear mode
    float fogEndDistance = 300;  // linear mode

    float shadowDistance = 150;  // world units from the camera beyond which no shadow is drawn

    // The ambient light reaching a surface that faces `normal` (world space, need not be unit length):
    // flat and custom modes give the sky colour; the gradient blends ground, equator and sky colours by how
    // far the normal points down or up; the sky-box mode gives the sky material's colour (white without one)
    // times the ambient intensity.
    Color AmbientColor(const Vector3& normal) const;
    // How much of a surface at `distance` from the camera the fog hides, 0..1; 0 with fog off.
    float FogAmount(float distance) const;

    void Awake() override;
    void OnDestroy() override;

    template <class V>
    void Fields(V& v) {
        v("skybox", skybox);
        v("ambientMode", ambientMode);
        v("ambientSkyColor", ambientSkyColor);
        v("ambientEquatorColor", ambientEquatorColor);
        v("ambientGroundColor", ambientGroundColor);
        v("ambientIntensity", ambientIntensity);
        v("fog", fog);
        v("fogMode", fogMode);
        v("fogColor", fogColor);
        v("fogDensity", fogDensity);
        v("fogStartDistance", fogStartDistance);
        v("fogEndDistance", fogEndDistance);
        v("shadowDistance", shadowDistance);
    }
};

}  // namespace engine
