/*
 * Turns living particles into screen squares for the interface. One matrix, built from the canvas
 * layout, places the centres and also gives the scale for sizes.
 */
#include "engine/ui/UiParticles.h"

#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"

#include <glm/ext/matrix_transform.hpp>

namespace engine {

Matrix4 ScreenFromWorld(const Canvas& canvas) {
    const Vector2 origin = canvas.LocalToScreen(Vector3(0));
    const float factor = canvas.scaleFactor();
    // Scales first, then shifts: with origin (960, 540) and factor 2, canvas point (10, 5) lands
    // on (980, 550).
    const Matrix4 screenFromCanvas =
        glm::scale(glm::translate(Matrix4(1.0f), Vector3(origin, 0)), Vector3(factor, factor, 1));
    return screenFromCanvas * canvas.node()->worldToLocalMatrix();
}

void PlaceParticlesOnScreen(const ParticleSystem& system, const Matrix4& screenFromWorld,
                            std::vector<ScreenParticle>& out) {
    const Material* material = system.material.get();
    const Color tint = material ? material->color : Color::White();
    // Sizes are world units like positions; the matrix's scale across the screen turns them into pixels.
    const float pixelsPerUnit = glm::length(Vector2(screenFromWorld[0]));
    for (const Particle& particle : system.particles()) {
        const Color faded = system.ColorOf(particle);
        const Color color{faded.r * tint.r, faded.g * tint.g, faded.b * tint.b, faded.a * tint.a};
        const float size = particle.size * pixelsPerUnit;
        // Tested after tinting, so a material with zero alpha hides them all.
        if (color.a <= 0 || size <= 0) continue;
        const Vector4 at = screenFromWorld * Vector4(particle.position, 1.0f);
        out.push_back({Vector2(at), size, particle.rotation, color});
    }
}

}  // namespace engine
