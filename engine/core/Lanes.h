#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <cstring>

namespace engine {

// Four floats worked as one through the compiler's vector extension (one instruction where the machine has
// them, four float operations where it has not). Each lane rounds as the same float operation alone would, so
// a sum or product taken in lanes has the same bits as the one taken float by float in the same order.
using Lanes = float __attribute__((vector_size(16)));
using LaneMasks = std::int32_t __attribute__((vector_size(16)));

inline Lanes ToLanes(const Vector3& value, float fourth) { return Lanes{value.x, value.y, value.z, fourth}; }

inline Lanes ToLanes(const Vector4& value) {
    Lanes lanes;
    std::memcpy(&lanes, &value, sizeof lanes);
    return lanes;
}

inline Vector4 ToVector4(Lanes lanes) {
    Vector4 value;
    std::memcpy(&value, &lanes, sizeof value);
    return value;
}

// `matrix` × (`point`, 1), summed as the matrix product sums it: (c0 x + c1 y) + (c2 z + c3).
inline Vector3 TransformPoint(const Matrix4& matrix, const Vector3& point) {
    const Lanes sum = (ToLanes(matrix[0]) * point.x + ToLanes(matrix[1]) * point.y) +
                      (ToLanes(matrix[2]) * point.z + ToLanes(matrix[3]));
    return Vector3(sum[0], sum[1], sum[2]);
}

}  // namespace engine
