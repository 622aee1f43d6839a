/*
 * Derives world bounds from the mesh's local box and the node's matrix without visiting vertices,
 * so a rotated mesh can get a looser box than its vertices need.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/scene/Node.h"

namespace engine {

Bounds MeshRenderer::worldBounds() const {
    if (!mesh) return {node()->position(), {0, 0, 0}};
    // The box around the eight placed corners of the local box.
    const Bounds& local = mesh->bounds();
    const Matrix4 toWorld = node()->localToWorldMatrix();
    Bounds result{Vector3(toWorld * Vector4(local.min(), 1.0f)), {0, 0, 0}};
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of corner picks max or min on one axis: 5 (binary 101) takes max x, min y, max
        // z.
        const Vector3 pick((corner & 1) ? local.max().x : local.min().x, (corner & 2) ? local.max().y : local.min().y,
                           (corner & 4) ? local.max().z : local.min().z);
        result.Encapsulate(Vector3(toWorld * Vector4(pick, 1.0f)));
    }
    return result;
}

}  // namespace engine
