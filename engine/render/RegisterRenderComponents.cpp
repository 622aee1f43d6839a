/*
 * Binds each render component type to the name scene files use for it, and attaches the methods
 * that can be called by name. The strings are matched against authored data, so changing one here
 * breaks the files that use the old name.
 */
#include "engine/render/RegisterRenderComponents.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void RegisterRenderComponents() {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    registry.Register<Camera>("Camera");
    registry.Register<Light>("Light");
    registry.Register<RenderSettings>("RenderSettings");
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    registry.Register<TrailRenderer>("TrailRenderer").Method("Clear", &TrailRenderer::Clear);
    // Only these three operations are registered for particle systems; Emit and Simulate, which
    // take arguments, are not.
    registry.Register<ParticleSystem>("ParticleSystem")
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", &ParticleSystem::Stop)
        .Method("Clear", &ParticleSystem::Clear);
    registry.Register<SpriteRenderer>("SpriteRenderer");
}

}  // namespace engine
