#pragma once

#include <glm/vec3.hpp>

#include <cstdint>

namespace engine {

// A seedable generator that yields the same sequence for a seed on every platform and standard library:
// the bits come from PCG32 (XSH RR) and every mapping to a range is our own integer or IEEE arithmetic,
// never a std:: distribution and never a libm function whose last bit may differ between libraries.
class Random {
public:
    // Seeded with 0 until Seed is called.
    Random();
    explicit Random(std::uint64_t seed);

    // Restarts the sequence; equal seeds give equal sequences.
    void Seed(std::uint64_t seed);

    // The next 32 raw bits.
    std::uint32_t NextUInt();
    // In [min, max): max is never returned. Returns min without drawing when max <= min.
    int Range(int min, int max);
    // In [min, max], both ends included. With max < min the ends swap roles; equal ends return min.
    float Range(float min, float max);
    // In [0, 1], both ends included, in steps of 1 / (2^24 - 1).
    float Value();
    // True with probability `probability`: never at 0 or below, always at 1 or above.
    bool Bool(float probability = 0.5f);
    // A point in the ball of radius 1, uniform over its volume.
    glm::vec3 InsideUnitSphere();
    // A point on the sphere of radius 1, uniform over its surface.
    glm::vec3 OnUnitSphere();

private:
    std::uint64_t state = 0;
};

}  // namespace engine
