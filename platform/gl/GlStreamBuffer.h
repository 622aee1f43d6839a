#pragma once

#include "platform/gl/GlApi.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace platform {

// One float attribute of an interleaved vertex: its shader location, its float count, its byte offset.
struct VertexAttribute {
    GLuint location;
    GLint components;
    std::size_t offset;
};

// A vertex array whose buffers are refilled every frame (meshes placed in the world, shadows, particles, trails,
// interface quads), with 32-bit triangle indices where a caller gives them. Each buffer grows to the largest
// upload seen and is then only overwritten, so steady frames make no new GL storage. Needs a current GL context
// for its whole life.
class GlStreamBuffer {
public:
    GlStreamBuffer(std::size_t stride, std::initializer_list<VertexAttribute> attributes);
    ~GlStreamBuffer();
    GlStreamBuffer(const GlStreamBuffer&) = delete;
    GlStreamBuffer& operator=(const GlStreamBuffer&) = delete;

    // Replaces the buffer's contents and leaves its vertex array bound.
    void Upload(const void* data, std::size_t bytes);
    // Replaces the indices that glDrawElements reads (from byte offset 0 of the bound element buffer).
    void UploadIndices(const std::uint32_t* indices, std::size_t count);
    void Bind() const { glBindVertexArray(vertexArray); }

private:
    GLuint vertexArray = 0;
    GLuint buffer = 0;
    GLuint indexBuffer = 0;
    std::size_t capacity = 0;
    std::size_t indexCapacity = 0;
};

}  // namespace platform
