#pragma once

namespace engine {

// Makes the render components known to scene files by name: "Camera", "Light", "RenderSettings",
// "MeshRenderer", "SkinnedMeshRenderer", "TrailRenderer", "ParticleSystem" and "SpriteRenderer", with the
// operations that interface events and animation events may call ("ParticleSystem.Play", "Stop", "Clear";
// "TrailRenderer.Clear"). Called once at start-up, before the first scene is loaded; calling it again is harmless.
void RegisterRenderComponents();

}  // namespace engine
