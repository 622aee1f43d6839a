#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

// RGBA in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// Linear interpolation from `from` (t = 0) to `to` (t = 1), the factor clamped to 0..1.
inline float Lerp(float from, float to, float t) { return from + (to - from) * std::clamp(t, 0.0f, 1.0f); }
inline Vector2 Lerp(const Vector2& from, const Vector2& to, float t) {
    return from + (to - from) * std::clamp(t, 0.0f, 1.0f);
}
inline Vector3 Lerp(const Vector3& from, const Vector3& to, float t) {
    return from + (to - from) * std::clamp(t, 0.0f, 1.0f);
}
inline Color Lerp(const Color& from, const Color& to, float t) {
    return {Lerp(from.r, to.r, t), Lerp(from.g, to.g, t), Lerp(from.b, to.b, t), Lerp(from.a, to.a, t)};
}

// Euler angles are in degrees and applied Z first, then X, then Y (the order scene files are authored in).
Quaternion QuaternionFromEuler(const Vector3& eulerDegrees);
// Each angle in [0, 360).
Vector3 EulerFromQuaternion(const Quaternion& rotation);

constexpr float kDeg2Rad = 0.017453292f;
constexpr float kRad2Deg = 57.29578f;

// A turn of `degrees` about the z axis, for what only shows it: a dial's needle turns so every frame, within 60
// degrees either way. Up to 60 degrees the half angle's sine and cosine come from the Taylor series to the terms
// in half^7 and half^8 (what they leave out is below 1e-8), inline and summed in pairs so that few steps wait
// on one another; they lie within a unit in the last place of the library's. Larger turns take the library's.
// Scene placements, which the physics reads, are built by QuaternionFromEuler.
inline Quaternion TurnAboutZ(float degrees) {
    const float half = degrees * (kDeg2Rad * 0.5f);
    if (!(std::fabs(degrees) <= 60)) return {std::cos(half), 0, 0, std::sin(half)};
    const float h2 = half * half;
    const float h4 = h2 * h2;
    const float cosine = (1 + h2 * (-1 / 2.0f)) + h4 * ((1 / 24.0f + h2 * (-1 / 720.0f)) + h4 * (1 / 40320.0f));
    const float sine = half + half * h2 * ((-1 / 6.0f + h2 * (1 / 120.0f)) + h4 * (-1 / 5040.0f));
    return {cosine, 0, 0, sine};
}

}  // namespace engine
