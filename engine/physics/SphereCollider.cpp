#include "engine/physics/SphereCollider.h"

#include "engine/core/Lanes.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace engine {

ColliderVolume SphereCollider::MeasureVolume() const {
    const Matrix4 toWorld = node()->localToWorldMatrix();
    const float scale = std::max(
        {glm::length(Vector3(toWorld[0])), glm::length(Vector3(toWorld[1])), glm::length(Vector3(toWorld[2]))});
    ColliderVolume volume;
    volume.sphere = true;
    volume.center = TransformPoint(toWorld, center());
    volume.radius = std::abs(sphereRadius) * scale;
    return volume;
}

}  // namespace engine
