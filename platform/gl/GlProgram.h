#pragma once

#include "platform/gl/GlApi.h"

#include <string>
#include <string_view>

namespace platform {

// Which GLSL dialect a shader body is compiled as. The bodies are written once in the common subset of
// GLSL 3.30 core and GLSL ES 3.00; only the version line (and the default precision ES needs) differs.
enum class GlslDialect { Core330, Es300 };

// The dialect of the context this build draws with: GLSL 3.30 core on the desktop, GLSL ES 3.00 in the browser.
#ifdef __EMSCRIPTEN__
constexpr GlslDialect kContextDialect = GlslDialect::Es300;
#else
constexpr GlslDialect kContextDialect = GlslDialect::Core330;
#endif

// The complete source of a shader: the dialect's header, then `body`.
std::string ShaderSource(std::string_view body, GlslDialect dialect);

// A linked vertex + fragment program. Owns the GL object; needs a current context from construction to
// destruction. A program that failed to compile or link logs the driver's message once and is invalid: using it
// draws nothing.
class GlProgram {
public:
    GlProgram() = default;
    GlProgram(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody,
              GlslDialect dialect = kContextDialect);
    ~GlProgram();
    GlProgram(GlProgram&& other) noexcept;
    GlProgram& operator=(GlProgram&& other) noexcept;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    bool valid() const { return id != 0; }
    GLuint handle() const { return id; }
    // The driver's message of the failed stage; empty for a valid program.
    const std::string& problem() const { return error; }

    void Use() const { glUseProgram(id); }
    // -1 for a uniform the program lacks (the driver dropped it or it is misspelt); setting -1 is a no-op in GL.
    GLint Uniform(const char* uniformName) const;

private:
    void Release();

    GLuint id = 0;
    std::string error;
};

}  // namespace platform
