#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A sphere of `radius` around the collider's centre; the node's largest scale axis scales the radius.
class SphereCollider : public Collider {
public:
    SphereCollider() = default;
    SphereCollider(const SphereCollider& other) = default;

    float radius() const { return sphereRadius; }
    void SetRadius(float value) {
        sphereRadius = value < 0 ? 0 : value;
        ShapeChanged();
    }

    template <class V>
    void Fields(V& v) {
        Collider::Fields(v);
        v("radius", sphereRadius);
    }

private:
    void MeasureVolume(ColliderVolume& volume) const override;

    float sphereRadius = 0.5f;
};

}  // namespace engine
