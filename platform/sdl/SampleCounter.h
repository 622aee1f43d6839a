#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>

namespace platform {

// Counts the samples that pass the depth and stencil tests between Begin and End: how many pixels a frame
// writes, one screen's worth for a picture without overdraw. Two queries take turns, so a frame's count is read
// while the next frame draws and reading never waits for the driver.
//
// The count needs desktop OpenGL's GL_SAMPLES_PASSED (OpenGL ES and WebGL only tell whether any sample
// passed): where it is missing, the counter counts nothing. Needs a current GL context for its whole life.
class SampleCounter {
public:
    SampleCounter();
    ~SampleCounter();
    SampleCounter(const SampleCounter&) = delete;
    SampleCounter& operator=(const SampleCounter&) = delete;

    bool available() const { return queries[0] != 0; }
    void Begin();
    void End();
    // Whether a frame before the one just ended has been counted, and its count.
    bool HasLast() const { return lastReady; }
    std::int64_t Last() const { return last; }

private:
    std::array<GLuint, 2> queries{};
    int current = 0;
    int ended = 0;
    bool lastReady = false;
    std::int64_t last = 0;
};

}  // namespace platform
