/*
 * Counts the samples a frame writes with two alternating GL queries, reading each result one frame
 * late.
 */
#include "platform/sdl/SampleCounter.h"

namespace platform {

SampleCounter::SampleCounter() {
    if (epoxy_is_desktop_gl() && epoxy_gl_version() >= 33) glGenQueries(2, queries.data());
}

SampleCounter::~SampleCounter() {
    if (available()) glDeleteQueries(2, queries.data());
}

void SampleCounter::Begin() {
    if (available()) glBeginQuery(GL_SAMPLES_PASSED, queries[static_cast<std::size_t>(current)]);
}

void SampleCounter::End() {
    if (!available()) return;
    glEndQuery(GL_SAMPLES_PASSED);
    ++ended;
    // After frame 1 `ended` is 1 and nothing is read; after frame 2 `current` is back at 0, so
    // query 0 yields frame 1's count.
    current = 1 - current;
    // The query that takes its turn next holds the frame before this one.
    if (ended < 2) return;
    GLuint64 samples = 0;
    glGetQueryObjectui64v(queries[static_cast<std::size_t>(current)], GL_QUERY_RESULT, &samples);
    last = static_cast<std::int64_t>(samples);
    lastReady = true;
}

}  // namespace platform
