#include "engine/physics/MeshCollider.h"

namespace engine {

ColliderVolume MeshCollider::MeasureVolume() const { return BoxVolume(boxSize); }

}  // namespace engine
