/*
 * Registers one component as its world's lighting settings and answers two shading questions from
 * its fields: the ambient colour for a surface direction and the fog share at a distance. Both
 * answers are computed afresh on each call, so a changed field counts from the next call on.
 */
#include "engine/render/RenderSettings.h"

#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>

namespace engine {

RenderSettings* RenderSettings::Of(const World* world) { return world ? world->GetService<RenderSettings>() : nullptr; }

void RenderSettings::Awake() { world()->SetService<RenderSettings>(this); }

void RenderSettings::OnDestroy() {
    // A later scene's settings may have taken over already; only the current service lets go.
    if (world()->GetService<RenderSettings>() == this) world()->SetService<RenderSettings>(nullptr);
}

Color RenderSettings::AmbientColor(const Vector3& normal) const {
    switch (ambientMode) {
        case AmbientMode::Gradient: {
            // A zero normal has no direction and gets the equator colour instead of a division by
            // zero; (3, 4, 0) gives up = 0.8, four fifths of the way to the sky colour.
            const float length = std::sqrt(glm::dot(normal, normal));
            const float up = length > 0 ? normal.y / length : 0.0f;
            return up >= 0 ? Lerp(ambientEquatorColor, ambientSkyColor, up)
                           : Lerp(ambientEquatorColor, ambientGroundColor, -up);
        }
        case AmbientMode::Skybox: {
            const Color sky = skybox ? skybox->color : Color::White();
            return {sky.r * ambientIntensity, sky.g * ambientIntensity, sky.b * ambientIntensity, sky.a};
        }
        case AmbientMode::Flat:
        case AmbientMode::Custom: break;
    }
    return ambientSkyColor;
}

float RenderSettings::FogAmount(float distance) const {
    if (!fog) return 0;
    distance = std::max(distance, 0.0f);
    switch (fogMode) {
        case FogMode::Linear: {
            const float span = fogEndDistance - fogStartDistance;
            // Without a positive span the ramp would divide by zero or run backwards, so fog
            // becomes a hard step at the end distance.
            if (span <= 0) return distance >= fogEndDistance ? 1.0f : 0.0f;
            return std::clamp((distance - fogStartDistance) / span, 0.0f, 1.0f);
        }
        case FogMode::Exponential: return 1 - std::exp(-fogDensity * distance);
        case FogMode::ExponentialSquared: {
            // Squaring keeps near things clearer: at density 0.01 and distance 50 this hides about
            // 0.22, the plain exponential about 0.39.
            const float d = fogDensity * distance;
            return 1 - std::exp(-d * d);
        }
    }
    return 0;
}

}  // namespace engine
