#pragma once

#include "engine/core/Math.h"

#include <glm/common.hpp>

#include <algorithm>

namespace engine {

// An axis-aligned box given by its centre and its half size on each axis.
struct Bounds {
    Vector3 center{0, 0, 0};
    Vector3 extents{0, 0, 0};

    static Bounds FromMinMax(const Vector3& min, const Vector3& max) {
        return {(min + max) * 0.5f, (max - min) * 0.5f};
    }

    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
    bool Contains(const Vector3& point) const {
        const Vector3 low = min();
        const Vector3 high = max();
        return point.x >= low.x && point.x <= high.x && point.y >= low.y && point.y <= high.y && point.z >= low.z &&
               point.z <= high.z;
    }
    // Grows the box just enough to hold `point`.
    void Encapsulate(const Vector3& point) {
        const Vector3 low = min();
        const Vector3 high = max();
        *this = FromMinMax({std::min(low.x, point.x), std::min(low.y, point.y), std::min(low.z, point.z)},
                           {std::max(high.x, point.x), std::max(high.y, point.y), std::max(high.z, point.z)});
    }
    // True when the boxes share volume; boxes that only touch do not overlap.
    bool Overlaps(const Bounds& other) const {
        const Vector3 gap = glm::abs(center - other.center) - (extents + other.extents);
        return gap.x < 0 && gap.y < 0 && gap.z < 0;
    }
    Bounds Expanded(float margin) const { return {center, extents + Vector3(margin)}; }
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace engine
