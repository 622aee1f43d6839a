#pragma once

// The one place that picks the GL headers. The renderers keep to the calls that OpenGL 3.3 core and
// OpenGL ES 3.0 share, so the desktop (through epoxy) and the browser (WebGL2) compile the same code.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace platform {

// The depth a clear writes: glClearDepth on the desktop, glClearDepthf in ES, which has no double version.
inline void SetClearDepth(float depth) {
#ifdef __EMSCRIPTEN__
    glClearDepthf(depth);
#else
    glClearDepth(static_cast<double>(depth));
#endif
}

}  // namespace platform
