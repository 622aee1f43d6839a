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
                              reinterpret_cast<const void*>(a.offset));
    }
    glBindVertexArray(0);
}

GlStreamBuffer::~GlStreamBuffer() {
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertexArray);
}

void GlStreamBuffer::Upload(const void* data, std::size_t bytes) {
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (bytes > capacity) capacity = bytes + bytes / 2;
    // Fresh storage of the same size each time lets the driver keep drawing from the old while we write the new.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace platform
