/*
 * Computes the box's world volume afresh from its size per call.
 */
#include "engine/physics/BoxCollider.h"

namespace engine {

ColliderVolume BoxCollider::Volume() const { return BoxVolume(boxSize); }

}  // namespace engine
