#include "engine/core/Random.h"

#include <cmath>

namespace engine {

namespace {

// PCG32's multiplier, and the stream of its reference demo so the raw output can be checked against it.
constexpr std::uint64_t kMultiplier = 6364136223846793005ull;
constexpr std::uint64_t kIncrement = (54ull << 1u) | 1u;

constexpr std::uint32_t kValueSteps = (1u << 24) - 1;  // A float holds every integer up to 2^24 exactly.

}  // namespace

Random::Random() { Seed(0); }

Random::Random(std::uint64_t seed) { Seed(seed); }

void Random::Seed(std::uint64_t seed) {
    state = 0;
    NextUInt();
    state += seed;
    NextUInt();
}

std::uint32_t Random::NextUInt() {
    const std::uint64_t old = state;
    state = old * kMultiplier + kIncrement;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<std::uint32_t>(old >> 59u);
    return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const auto bound = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    // Multiply-and-shift with rejection of the few low products that would favour some results.
    std::uint64_t product = static_cast<std::uint64_t>(NextUInt()) * bound;
    auto low = static_cast<std::uint32_t>(product);
    if (low < bound) {
        const std::uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(NextUInt()) * bound;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(min + static_cast<std::int64_t>(product >> 32u));
}

float Random::Range(float min, float max) {
    const float t = Value();
    // Separate statements keep compilers from fusing the multiply and add, which would change the last
    // bit on machines with fused multiply-add.
    const float span = max - min;
    const float offset = span * t;
    const float result = min + offset;
    // Rounding may step just past an end; the ends themselves are reachable and must stay the limits.
    const float low = min < max ? min : max;
    const float high = min < max ? max : min;
    return result < low ? low : (result > high ? high : result);
}

float Random::Value() {
    // A division, not a multiplication by the reciprocal: it is exact at both ends.
    return static_cast<float>(NextUInt() >> 8u) / static_cast<float>(kValueSteps);
}

bool Random::Bool(float probability) {
    // Compares in 2^24 steps so that probability 1 is always and 0 never.
    const float draw = static_cast<float>(NextUInt() >> 8u);
    const float limit = probability * static_cast<float>(kValueSteps + 1u);
    return draw < limit;
}

glm::vec3 Random::InsideUnitSphere() {
    // Rejection from the enclosing cube: uniform, and it needs no trigonometry.
    for (;;) {
        const glm::vec3 point(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        const float xx = point.x * point.x;
        const float yy = point.y * point.y;
        const float zz = point.z * point.z;
        const float lengthSquared = xx + yy + zz;
        if (lengthSquared <= 1.0f) return point;
    }
}

glm::vec3 Random::OnUnitSphere() {
    // Points too near the centre have no reliable direction. std::sqrt is correctly rounded everywhere.
    for (;;) {
        const glm::vec3 point = InsideUnitSphere();
        const float xx = point.x * point.x;
        const float yy = point.y * point.y;
        const float zz = point.z * point.z;
        const float lengthSquared = xx + yy + zz;
        if (lengthSquared > 1e-6f) return point / std::sqrt(lengthSquared);
    }
}

}  // namespace engine
