/*
 * Measures the collider as a box from its size; convex plays no part.
 */
#include "engine/physics/MeshCollider.h"

namespace engine {

void MeshCollider::MeasureVolume(ColliderVolume& volume) const { MeasureBox(boxSize, volume); }

}  // namespace engine
