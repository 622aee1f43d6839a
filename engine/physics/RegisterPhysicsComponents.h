#pragma once

namespace engine {

// Makes the physics components loadable from scene files under the names "RigidBody", "MeshCollider",
// "BoxCollider" and "SphereCollider". Called once at start-up; calling it again changes nothing.
void RegisterPhysicsComponents();

}  // namespace engine
