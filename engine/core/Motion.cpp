#include "engine/core/Motion.h"

#include <algorithm>

namespace engine {

namespace {

// The spring's decay over one step, by the usual rational approximation of exp(-omega dt).
float Decay(float omega, float deltaTime) {
    const float x = omega * deltaTime;
    return 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
}

constexpr float kShortestSmoothTime = 0.0001f;

}  // namespace

Vector3 MoveTowards(const Vector3& from, const Vector3& to, float maxStep) {
    const Vector3 gap = to - from;
    const float distance = glm::length(gap);
    if (distance <= maxStep || distance == 0) return to;
    return from + gap * (maxStep / distance);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    const float omega = 2 / std::max(kShortestSmoothTime, smoothTime);
    const float decay = Decay(omega, deltaTime);
    const float change = current - target;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float result = target + (change + temp) * decay;
    // Past the target the spring would swing back: stop on it.
    if ((target - current > 0) == (result > target)) {
        result = target;
        velocity = deltaTime > 0 ? (result - target) / deltaTime : 0;
    }
    return result;
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime) {
    return {SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime),
            SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime),
            SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime)};
}

}  // namespace engine
