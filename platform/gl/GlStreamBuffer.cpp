#include "platform/gl/GlStreamBuffer.h"

namespace platform {

GlStreamBuffer::GlStreamBuffer(std::size_t stride, std::initializer_list<VertexAttribute> attributes) {
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &buffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    for (const VertexAttribute& a : attributes) {
        glEnableVertexAttribArray(a.location);
        glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                              BufferOffset(a.offset));
    }
    glBindVertexArray(0);
}

GlStreamBuffer::~GlStreamBuffer() {
    if (indexBuffer) glDeleteBuffers(1, &indexBuffer);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertexArray);
}

namespace {

// Fresh storage of the same size each time lets the driver keep drawing from the old while we write the new.
void Refill(GLenum target, std::size_t& capacity, const void* data, std::size_t bytes) {
    if (bytes > capacity) capacity = bytes + bytes / 2;
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    if (bytes > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace

void GlStreamBuffer::Upload(const void* data, std::size_t bytes) {
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    Refill(GL_ARRAY_BUFFER, capacity, data, bytes);
}

void GlStreamBuffer::UploadIndices(const std::uint32_t* indices, std::size_t count) {
    glBindVertexArray(vertexArray);
    // The vertex array keeps the element buffer bound to it.
    if (!indexBuffer) glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    Refill(GL_ELEMENT_ARRAY_BUFFER, indexCapacity, indices, count * sizeof(std::uint32_t));
}

}  // namespace platform
