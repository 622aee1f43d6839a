#pragma once

// The one place that picks the GL headers. The renderers keep to the calls that OpenGL 3.3 core and
// OpenGL ES 3.0 share, so the desktop (through epoxy) and the browser (WebGL2) compile the same code.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <cstddef>

namespace platform {

// Vertex attribute calls take an offset into the bound buffer in the place of a pointer.
inline const void* BufferOffset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr): the API's own form
}

// The depth a clear writes: glClearDepth on the desktop, glClearDepthf in ES, which has no double version.
inline void SetClearDepth(float depth) {
#ifdef __EMSCRIPTEN__
    glClearDepthf(depth);
#else
    glClearDepth(static_cast<double>(depth));
#endif
}

}  // namespace platform
