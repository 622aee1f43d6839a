#pragma once

#include "platform/gl/GlApi.h"

#include <cstddef>
#include <initializer_list>

namespace platform {

// One float attribute of an interleaved vertex: its shader location, its float count, its byte offset.
struct VertexAttribute {
    GLuint location;
    GLint components;
    std::size_t offset;
};

// A vertex array whose buffer is refilled every frame (particles, trails, interface quads). The buffer grows to
// the largest upload seen and is then only overwritten, so steady frames make no new GL storage. Needs a current
// GL context for its whole life.
class GlStreamBuffer {
public:
    GlStreamBuffer(std::size_t stride, std::initializer_list<VertexAttribute> attributes);
    ~GlStreamBuffer();
    GlStreamBuffer(const GlStreamBuffer&) = delete;
    GlStreamBuffer& operator=(const GlStreamBuffer&) = delete;

    // Replaces the buffer's contents and leaves its vertex array bound.
    void Upload(const void* data, std::size_t bytes);
    void Bind() const { glBindVertexArray(vertexArray); }

private:
    GLuint vertexArray = 0;
    GLuint buffer = 0;
    std::size_t capacity = 0;
};

}  // namespace platform
