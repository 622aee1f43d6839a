#include "engine/physics/BoxCollider.h"

namespace engine {

void BoxCollider::MeasureVolume(ColliderVolume& volume) const { MeasureBox(boxSize, volume); }

}  // namespace engine
