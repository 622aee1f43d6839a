/*
 * Builds a GL program from two shader bodies. ShaderSource puts the dialect's header in front,
 * Compile makes a shader object of the result, and the constructor links the pair. A failing stage
 * leaves its message in `error` and `id` at 0, which the other methods read as "no program".
 */
#include "platform/gl/GlProgram.h"

#include "engine/core/Debug.h"

#include <utility>
#include <vector>

namespace platform {

namespace {

std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The length GL reports includes the terminating zero, so 1 means an empty log.
    if (length <= 1) return "no message from the driver";
    std::vector<char> text(static_cast<std::size_t>(length));
    if (isProgram) glGetProgramInfoLog(object, length, nullptr, text.data());
    else glGetShaderInfoLog(object, length, nullptr, text.data());
    return std::string(text.data());
}

// 0 with `error` set when the stage does not compile.
GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

std::string ShaderSource(std::string_view body, GlslDialect dialect) {
    // GLSL wants the version directive first, so defines a caller needs must be part of `body`,
    // behind this header.
    std::string source = dialect == GlslDialect::Es300
                             ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                             : "#version 330 core\n";
    source.append(body);
    return source;
}

GlProgram::GlProgram(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody,
                     GlslDialect dialect) {
    const GLuint vertex = Compile(GL_VERTEX_SHADER, ShaderSource(vertexBody, dialect), error);
    // A failed vertex stage skips this one, which keeps the vertex message in `error`.
    const GLuint fragment = vertex ? Compile(GL_FRAGMENT_SHADER, ShaderSource(fragmentBody, dialect), error) : 0;
    if (vertex && fragment) {
        id = glCreateProgram();
        glAttachShader(id, vertex);
        glAttachShader(id, fragment);
        glLinkProgram(id);
        GLint ok = GL_FALSE;
        glGetProgramiv(id, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            error = InfoLog(id, true);
            glDeleteProgram(id);
            id = 0;
        }
    }
    // A shader still attached to a program is just marked here; GL frees it when the program goes.
    // After a failed link the program is already deleted, so the shaders go now.
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    if (!id) engine::Debug::LogError("shader \"{}\" does not build, its objects will not draw: {}", name, error);
}

GlProgram::~GlProgram() { Release(); }

GlProgram::GlProgram(GlProgram&& other) noexcept : id(std::exchange(other.id, 0)), error(std::move(other.error)) {}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    if (this != &other) {
        Release();
        // Release has freed the program held so far. The exchange leaves `other` at 0, so its
        // destructor deletes nothing.
        id = std::exchange(other.id, 0);
        error = std::move(other.error);
    }
    return *this;
}

void GlProgram::Release() {
    if (id) glDeleteProgram(id);
    id = 0;
}

GLint GlProgram::Uniform(const char* uniformName) const { return id ? glGetUniformLocation(id, uniformName) : -1; }

}  // namespace platform
