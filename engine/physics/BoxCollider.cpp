#include "engine/physics/BoxCollider.h"

namespace engine {

ColliderVolume BoxCollider::MeasureVolume() const { return BoxVolume(boxSize); }

}  // namespace engine
