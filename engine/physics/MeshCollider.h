#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// The collider of a mesh. Meshes are render data, so the shape is the mesh's bounding box, authored as
// `center` and `size` in the node's local space; whoever adds one to a mesh in code sizes it from the mesh.
// `convex` is kept for the assets that set it: every collider is convex to this physics.
class MeshCollider : public Collider {
public:
    MeshCollider() = default;
    MeshCollider(const MeshCollider& other) = default;

    bool convex() const { return isConvex; }
    void SetConvex(bool value) { isConvex = value; }
    const Vector3& size() const { return boxSize; }
    void SetSize(const Vector3& value) {
        boxSize = value;
        ShapeChanged();
    }

    template <class V>
    void Fields(V& v) {
        Collider::Fields(v);
        v("convex", isConvex);
        v("size", boxSize);
    }

private:
    void MeasureVolume(ColliderVolume& volume) const override;

    bool isConvex = false;
    Vector3 boxSize{1, 1, 1};
};

}  // namespace engine
