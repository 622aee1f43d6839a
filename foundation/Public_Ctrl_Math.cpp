// The curves and the projection of Public_Ctrl. Every step is a separate single-precision statement, in the order
// the game has always evaluated it, so the compiler cannot fuse or reorder the operations and the values (meter
// ends, economy steps) stay identical on every platform.

#include "foundation/Public_Ctrl.h"

#include "foundation/WholePart.h"

#include <cmath>

float Public_Ctrl::SinFunctionGetY(float X, float intX, float initY, float palstance, float lengthY) {
    // The phase term is -pi/2 up to rounding: the curve starts at its bottom, initY - lengthY.
    const float phaseShift = (-6.2831855f / palstance) * 0.25f * palstance;
    const float scaledX = X * palstance;
    const float shifted = scaledX + intX;
    const float angle = shifted + phaseShift;
    const float wave = std::sin(angle) * lengthY;
    return wave + initY;
}

float Public_Ctrl::QuadraticFunctionGetY(float X, float TopValue, float XRightValue) {
    const float middle = XRightValue * 0.5f;
    const float fromMiddle = X - middle;
    const float halfWidth = XRightValue - middle;
    const float factor = (0.0f - TopValue) / (halfWidth * halfWidth);
    const float drop = (fromMiddle * fromMiddle) * factor;
    return drop + TopValue;
}

float Public_Ctrl::QuadraticFunction(float x, float a, float axle, float c) {
    // The square is cut to a whole number before the factor; for whole x that changes nothing, for 2.5 it
    // turns 6.25 into 6.
    const float linear = (axle * -2.0f * a) * x;
    const float square = static_cast<float>(WholePart(x * x)) * a;
    const float sum = linear + square;
    return sum + c;
}

engine::Vector3 Public_Ctrl::GetPoont(engine::Vector3 point, engine::Vector3 startPoint, engine::Vector3 endPoint) {
    const engine::Vector3 direction = startPoint - endPoint;
    // A line through one point has no direction: the start is the nearest point there is.
    if (std::fabs(direction.x) < 1e-8f && std::fabs(direction.y) < 1e-8f && std::fabs(direction.z) < 1e-8f)
        return startPoint;
    const engine::Vector3 offset = point - startPoint;
    const float alongX = offset.x * direction.x;
    const float alongY = offset.y * direction.y;
    const float alongZ = offset.z * direction.z;
    const float along = (alongX + alongY) + alongZ;
    const float lengthX = direction.x * direction.x;
    const float lengthY = direction.y * direction.y;
    const float lengthZ = direction.z * direction.z;
    const float lengthSquared = (lengthX + lengthY) + lengthZ;
    const float t = along / lengthSquared;
    return startPoint + direction * t;
}
