// The simplest SDL2 + OpenGL 3.3 program that draws a picture, timed the way the game's window times its frames:
// each frame gathers the window's events, clears, draws one textured quad over the whole surface and shows it,
// then sleeps until the next 60th of a second. It prints the same report as the game's replay (work per frame,
// frames over the budget, samples passed, heap allocations), so that the two can be compared in one run on the
// same display and cores.
//
//   window_reference [--frames N] [--size WIDTHxHEIGHT]

#include "app/FrameCounts.h"
#include "app/FrameTimes.h"
#include "bench/window/CountingMalloc.h"
#include "platform/sdl/FramePacer.h"
#include "platform/sdl/SampleCounter.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <fmt/core.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kTextureSize = 256;
// As the game's report: from this frame on, the program is in steady play.
constexpr std::int64_t kSteadyFromFrame = 60;

const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
out vec2 vUv;
void main() {
    vUv = aPosition * 0.5 + 0.5;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

const char* const kFragment = R"(#version 330 core
in vec2 vUv;
layout(location = 0) out vec4 outColor;
uniform sampler2D uTexture;
void main() { outColor = texture(uTexture, vUv); }
)";

// The values used when a flag is absent; 600 frames are ten seconds at 60 a second.
struct Settings {
    int frames = 600;
    int width = 540;
    int height = 960;
};

// A flag takes its value by stepping `i` past it. A flag that comes last without a value falls
// through to the final branch and is refused, as an unknown word is. Text that atoi cannot read
// becomes 0 frames, which the range check at the end rejects.
bool ParseArguments(int argc, char** argv, Settings& settings) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--frames" && i + 1 < argc) {
            settings.frames = std::atoi(argv[++i]);
        } else if (argument == "--size" && i + 1 < argc) {
            // Both numbers must be read: "540x960" yields 2 and passes, "540" yields 1 and ends
            // the parse.
            if (std::sscanf(argv[++i], "%dx%d", &settings.width, &settings.height) != 2) return false;
        } else {
            return false;
        }
    }
    return settings.frames > 0 && settings.width > 0 && settings.height > 0;
}

GLuint Compile(GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::array<char, 1024> log{};
        // GL cuts a longer log to the array's size, terminator included, so printing it as a C
        // string stays in bounds.
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        fmt::print(stderr, "window_reference: shader: {}\n", log.data());
    }
    return shader;
}

GLuint Program() {
    const GLuint program = glCreateProgram();
    const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertex);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragment);
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Deleting an attached shader just marks it; GL keeps it until the program lets go of it.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

// A checkerboard with a colour ramp, so the quad samples a real picture.
GLuint Texture() {
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(kTextureSize * kTextureSize * 4));
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            // Rows lie one after another at four bytes a texel: x = 1, y = 2 starts at (2 * 256 +
            // 1) * 4 = 2052.
            std::uint8_t* t = &texels[(static_cast<std::size_t>(y) * kTextureSize + x) * 4];
            // Squares are 32 texels wide, eight to a side. At x = 40, y = 10 the sum is 1 + 0,
            // which is odd, so the square is dark.
            const bool light = ((x / 32) + (y / 32)) % 2 == 0;
            // The ramp fits a byte because coordinates end at 255; a larger kTextureSize would
            // make it wrap.
            t[0] = static_cast<std::uint8_t>(x);
            t[1] = static_cast<std::uint8_t>(y);
            t[2] = light ? 220 : 60;
            t[3] = 255;
        }
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSize, kTextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // GL's default minifying filter needs mipmaps, and just level 0 is uploaded. Without this line
    // the texture would be incomplete and would not sample as the picture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

GLuint Quad() {
    // Two triangles that share the diagonal from (-1, -1) to (1, 1) and cover all of clip space.
    // Their six vertices are the count that Measure draws.
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    GLuint vertexArray = 0;
    GLuint buffer = 0;
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &buffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // This call records the bound buffer in the vertex array, so binding the array is enough to
    // draw later.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    return vertexArray;
}

double Seconds(Uint64 ticks) { return static_cast<double>(ticks) / static_cast<double>(SDL_GetPerformanceFrequency()); }

// Runs the frames and prints their report.
void Measure(SDL_Window* window, int width, int height, int frames) {
    platform::SampleCounter samples;
    FrameTimes times;
    FrameCounts samplesPerFrame(frames);
    FrameCounts allocationsPerFrame(frames);
    bool quit = false;
    // A quit event lets the current frame finish and be counted before the loop ends.
    for (int frame = 0; frame < frames && !quit; ++frame) {
        const Uint64 start = SDL_GetPerformanceCounter();
        const std::int64_t allocationsBefore = bench::ProcessAllocations();
        SDL_Event event;
        while (SDL_PollEvent(&event)) quit = quit || event.type == SDL_QUIT;
        samples.Begin();
        glViewport(0, 0, width, height);
        glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        samples.End();
        SDL_GL_SwapWindow(window);
        // Taken after the swap and before the sleep: waiting inside the swap counts as work, the
        // pause that fills up the frame does not.
        times.Add(Seconds(SDL_GetPerformanceCounter() - start));
        // The counter covers the process, so allocations that other threads or the driver make
        // during the frame are included.
        allocationsPerFrame.Add(bench::ProcessAllocations() - allocationsBefore);
        // A frame without a query result to hand adds nothing, so this series can be shorter than
        // the other two.
        if (samples.HasLast()) samplesPerFrame.Add(samples.Last());
        // The wait is measured from the frame's start, so work already done shortens it: 5 ms of
        // work leaves about 11.7 ms of a 60th of a second.
        platform::SleepUntilNextFrame(start, FrameTimes::kBudgetSeconds);
    }
    fmt::print(stderr, "{}\n", FrameTimesLine(times, width, height));
    fmt::print(stderr, "{}\n", CountsLine("samples passed", samplesPerFrame, kSteadyFromFrame));
    fmt::print(stderr, "{}\n", CountsLine("heap allocations", allocationsPerFrame, kSteadyFromFrame));
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!ParseArguments(argc, argv, settings)) {
        fmt::print(stderr, "usage: window_reference [--frames N] [--size WIDTHxHEIGHT]\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        fmt::print(stderr, "window_reference: no display: {}\n", SDL_GetError());
        return 1;
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                                          settings.height, SDL_WINDOW_OPENGL);
    // A failed window leaves the context null too, so one check covers both failures.
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        fmt::print(stderr, "window_reference: no OpenGL 3.3 context: {}\n", SDL_GetError());
        return 1;
    }
    // Acts on the current context, which SDL_GL_CreateContext has just made current.
    SDL_GL_SetSwapInterval(1);
    int width = 0;
    int height = 0;
    // The viewport and the report use the pixels the window really has, which can differ from the
    // size asked for.
    SDL_GL_GetDrawableSize(window, &width, &height);

    const GLuint program = Program();
    const GLuint texture = Texture();
    const GLuint quad = Quad();
    glUseProgram(program);
    // glUniform1i writes to the program in use, hence the order. The 0 names texture unit 0, where
    // the texture is bound below.
    glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Measure binds nothing itself; its draws rely on the program, texture and vertex array left
    // bound here.
    glBindVertexArray(quad);

    // The queries go before their context does.
    Measure(window, width, height, settings.frames);

    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
