/*
 * Builds the volume from the authored box, reading no mesh.
 */
#include "engine/physics/MeshCollider.h"

namespace engine {

ColliderVolume MeshCollider::Volume() const { return BoxVolume(boxSize); }

}  // namespace engine
