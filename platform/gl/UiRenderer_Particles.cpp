#include "platform/gl/UiRenderer.h"

#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"

#include <glm/ext/matrix_transform.hpp>

namespace platform {

void UiRenderer::DrawParticles(const engine::ParticleSystem& system, const engine::Matrix4& screenFromWorld,
                               DrawState state) {
    if (system.particleCount() == 0) return;
    screenParticles.clear();
    engine::PlaceParticlesOnScreen(system, screenFromWorld, screenParticles);
    const engine::Material* material = system.material.get();
    const std::optional<Picture> texture = material ? SpritePicture(material->texture) : std::nullopt;
    for (const engine::ScreenParticle& particle : screenParticles) {
        // Each particle is a square of its own, centred on its place and turned about it.
        const engine::Matrix4 toScreen =
            glm::rotate(glm::translate(engine::Matrix4(1.0f), engine::Vector3(particle.center, 0)),
                        particle.rotation * engine::kDeg2Rad, engine::Vector3(0, 0, 1));
        const float half = particle.size * 0.5f;
        const engine::Rect square{{-half, -half}, {particle.size, particle.size}};
        points.clear();
        ui_geometry::Quad(square, {}, points);
        // Without a picture the rounded shape's corners meet: a soft round dot.
        Emit(points, toScreen, particle.color, texture ? *texture : white, square, texture ? 0.0f : half, state);
    }
    frameStats.particles += static_cast<int>(screenParticles.size());
}

}  // namespace platform
