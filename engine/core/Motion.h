#pragma once

#include "engine/core/Math.h"

namespace engine {

// A step of at most `maxStep` from `from` straight toward `to`; never past it.
Vector3 MoveTowards(const Vector3& from, const Vector3& to, float maxStep);

// One step of a critically damped spring from `current` toward `target`: it reaches the target in about
// `smoothTime` seconds and never overshoots it. `velocity` carries the rate between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime, float deltaTime);

}  // namespace engine
