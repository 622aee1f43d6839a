#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A box of `size` around the collider's centre, in the node's local space.
class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    BoxCollider(const BoxCollider& other) = default;

    const Vector3& size() const { return boxSize; }
    void SetSize(const Vector3& value) {
        boxSize = value;
        ShapeChanged();
    }

    template <class V>
    void Fields(V& v) {
        Collider::Fields(v);
        v("size", boxSize);
    }

private:
    void MeasureVolume(ColliderVolume& volume) const override;

    Vector3 boxSize{1, 1, 1};
};

}  // namespace engine
