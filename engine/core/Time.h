#pragma once

#include <cstdint>

namespace engine {

// The world's clocks for the frame being run. Only the world writes them.
struct Time {
    float deltaTime = 0;          // scaled by timeScale, capped by maximumDeltaTime
    float unscaledDeltaTime = 0;  // real time since the previous frame
    float time = 0;               // sum of scaled deltas
    float unscaledTime = 0;       // sum of real deltas
    float timeScale = 1;
    float maximumDeltaTime = 0.3333333f;
    int targetFrameRate = -1;  // -1: as fast as the back end allows
    std::int64_t frameCount = 0;
};

}  // namespace engine
