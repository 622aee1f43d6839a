#pragma once

#include "engine/core/Math.h"
#include "platform/gl/GlTextures.h"
#include "platform/sdl/SdlApp.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace sdltest {

// A window for a test: offscreen allowed, frames as fast as they come, no developer panel.
inline platform::SdlOptions OffscreenOptions() {
    platform::SdlOptions options;
    options.allowOffscreen = true;
    options.vsync = false;
    options.maxFramesPerSecond = 0;
    options.developerPanel = false;
    return options;
}

// Windows and sound without a display or a sound card: SDL's offscreen video (Mesa's software GL) and its
// dummy audio, chosen before SDL starts.
inline void UseHeadlessDrivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Mesa loads its GL driver when the first context is made and unloads it when SDL closes video; what the driver
// allocated once for itself then looks leaked to LeakSanitizer, whose reports fail the sanitizer runs. Keeping
// the driver's libraries loaded for the whole process (as a game process does) leaves those blocks reachable.
// Call before the first window of a test; later calls do nothing.
inline void KeepGlDriverLoaded() {
    static bool pinned = false;
    if (pinned) return;
    pinned = true;
    UseHeadlessDrivers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    if (SDL_Window* window = SDL_CreateWindow("pin", 0, 0, 8, 8, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN)) {
        if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
            dl_iterate_phdr(
                [](dl_phdr_info* info, std::size_t, void*) {
                    const std::string name = info->dlpi_name ? info->dlpi_name : "";
                    for (const char* part : {"/dri/", "libLLVM", "libEGL", "libGL", "libglapi", "libgallium"}) {
                        if (name.find(part) != std::string::npos) {
                            dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
                            break;
                        }
                    }
                    return 0;
                },
                nullptr);
            SDL_GL_DeleteContext(context);
        }
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// build/screenshots of the checkout, kept as the artefacts of a CI run.
inline std::filesystem::path ScreenshotFolder() { return std::filesystem::path(BREAKSTACK_SCREENSHOT_DIR); }

struct Rgb {
    float r, g, b;
};

// A picture read back from a PNG, addressed like the screen: pixels from the lower-left corner.
struct Picture {
    platform::DecodedImage image;

    int width() const { return image.width; }
    int height() const { return image.height; }
    // The mean colour (0..255) of the square of `radius` pixels around (x, y).
    Rgb Around(float x, float y, int radius = 2) const {
        Rgb sum{0, 0, 0};
        int count = 0;
        const int cx = static_cast<int>(std::lround(x));
        const int cy = static_cast<int>(std::lround(y));
        for (int py = cy - radius; py <= cy + radius; ++py) {
            for (int px = cx - radius; px <= cx + radius; ++px) {
                if (px < 0 || py < 0 || px >= width() || py >= height()) continue;
                const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(py) * width() + px) * 4];
                sum.r += static_cast<float>(p[0]);
                sum.g += static_cast<float>(p[1]);
                sum.b += static_cast<float>(p[2]);
                ++count;
            }
        }
        if (count == 0) return sum;
        const auto n = static_cast<float>(count);
        return {sum.r / n, sum.g / n, sum.b / n};
    }
};

inline std::optional<Picture> LoadPicture(const std::filesystem::path& file) {
    std::string problem;
    std::optional<platform::DecodedImage> image = platform::DecodeImageFile(file, problem);
    if (!image) return std::nullopt;
    return Picture{std::move(*image)};
}

// Whether `actual` (0..255) is within `tolerance` of `expected` (0..1) on every channel.
inline ::testing::AssertionResult Near(const Rgb& actual, const engine::Color& expected, float tolerance = 24) {
    const float dr = std::fabs(actual.r - expected.r * 255);
    const float dg = std::fabs(actual.g - expected.g * 255);
    const float db = std::fabs(actual.b - expected.b * 255);
    if (dr <= tolerance && dg <= tolerance && db <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour (" << actual.r << ", " << actual.g << ", " << actual.b
                                         << ") is not near (" << expected.r * 255 << ", " << expected.g * 255 << ", "
                                         << expected.b * 255 << ")";
}

}  // namespace sdltest
