/*
 * Binds each physics component class to its scene-file name in the shared registry; the strings
 * are separate from the C++ class names, so renaming a string would leave existing scene files
 * unmatched.
 */
#include "engine/physics/RegisterPhysicsComponents.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void RegisterPhysicsComponents() {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    registry.Register<RigidBody>("RigidBody");
    registry.Register<MeshCollider>("MeshCollider");
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
}

}  // namespace engine
