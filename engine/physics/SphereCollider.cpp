/*
 * Measures a sphere collider's world-space volume from its node's matrix, taking the longest
 * transformed axis as the scale.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/core/Lanes.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace engine {

void SphereCollider::MeasureVolume(ColliderVolume& volume) const {
    const Matrix4 toWorld = node()->localToWorldMatrix();
    const float scale = std::max(
        {glm::length(Vector3(toWorld[0])), glm::length(Vector3(toWorld[1])), glm::length(Vector3(toWorld[2]))});
    volume.sphere = true;
    volume.center = TransformPoint(toWorld, center());
    for (Vector3& halfAxis : volume.halfAxes) halfAxis = Vector3(0);
    // Loaded fields bypass SetRadius and its clamp, so the sign is dropped here.
    volume.radius = std::abs(sphereRadius) * scale;
}

}  // namespace engine
