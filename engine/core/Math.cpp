#include "engine/core/Math.h"

#include <cmath>

namespace engine {

Quaternion QuaternionFromEuler(const Vector3& eulerDegrees) {
    const Vector3 r = eulerDegrees * kDeg2Rad;
    // An axis without a turn adds nothing but two sines: most callers turn about one axis (a dial's needle).
    if (r.x == 0 && r.y == 0) return r.z != 0 ? glm::angleAxis(r.z, Vector3(0, 0, 1)) : Quaternion(1, 0, 0, 0);
    Quaternion turn = r.y != 0 ? glm::angleAxis(r.y, Vector3(0, 1, 0)) : Quaternion(1, 0, 0, 0);
    if (r.x != 0) turn = turn * glm::angleAxis(r.x, Vector3(1, 0, 0));
    if (r.z != 0) turn = turn * glm::angleAxis(r.z, Vector3(0, 0, 1));
    return turn;
}

namespace {
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    // Angles a hair below 360 read as 0 so that round trips of whole angles stay whole.
    if (d >= 359.9995f) d = 0;
    return d;
}
}  // namespace

Vector3 EulerFromQuaternion(const Quaternion& rotation) {
    // Inverse of qy * qx * qz: read X from the rotated forward axis, then Y and Z from the matrix entries.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    const float sinX = -m[2][1];
    float x, y, z;
    if (std::fabs(sinX) > 0.99999f) {
        x = std::copysign(1.5707964f, sinX);
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    } else {
        x = std::asin(sinX);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

}  // namespace engine
