#pragma once

#include "platform/sdl/SdlBackend.h"

#include "engine/scene/World.h"

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class DevOverlay;
class GlRenderer;
class GlTextureCache;
class SdlAudio;
class SdlHaptics;
class SampleCounter;
class SdlInput;
class TtfText;
class UiRenderer;

// The desktop window around a world: SDL video with a GL 3.3 core context (through epoxy), the renderers,
// input, audio, haptics and the developer panel, and the frame loop that paces them. RunSdl is the usual way in;
// tests and tools use the class to step frames one by one.
//
// Open makes everything and installs the world's services and readInput/render hooks; destruction removes
// them, restores the hooks that were there before and closes SDL. The world must outlive the app.
class SdlApp {
public:
    enum class OpenResult { Ok, NoDisplay, Failed };

    SdlApp(engine::World& world, SdlOptions options);
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    OpenResult Open();

    // One frame: gathers the window's events, calls `perFrameHook`, steps the world (whose render hook draws),
    // shows the picture and waits out the frame cap. False once the window was asked to close.
    bool RunFrame(const std::function<void()>& perFrameHook = {});
    // Frames until the window closes or the options' frame count is reached, then the screenshot if asked for.
    int Run(const std::function<void()>& perFrameHook = {});

    // Draws the world as it stands now and writes it as a PNG; false (logged) when that fails.
    bool SaveScreenshot(const std::filesystem::path& file);
    // Draws the world as it stands now and reads the picture back: RGBA rows from the bottom up.
    void Capture(std::vector<std::uint8_t>& rgba);

    void RequestQuit() { quitRequested = true; }

    // The frame's own work (events, step, drawing, showing) without the wait for the cap, in seconds.
    double lastWorkSeconds() const { return workSeconds; }
    std::int64_t framesRun() const { return frameCount; }
    int drawableWidth() const { return surfaceWidth; }
    int drawableHeight() const { return surfaceHeight; }
    const std::string& videoDriver() const { return driverName; }

    SDL_Window* window() const { return sdlWindow; }
    GlRenderer* renderer() const { return sceneRenderer.get(); }
    UiRenderer* interfaceRenderer() const { return uiRenderer.get(); }
    SdlInput* input() const { return sdlInput.get(); }
    SdlAudio* audio() const { return sdlAudio.get(); }
    SdlHaptics* haptics() const { return sdlHaptics.get(); }
    DevOverlay* overlay() const { return devOverlay.get(); }
    // The samples the frames write, when the options ask for them; null otherwise.
    const SampleCounter* samples() const { return sampleCounter.get(); }

private:
    void PollEvents();
    void UpdateSurface();
    void Draw();
    void WaitForFrameCap(Uint64 frameStart);
    int FrameCap() const;

    engine::World& world;
    SdlOptions options;
    bool videoStarted = false;
    SDL_Window* sdlWindow = nullptr;
    SDL_GLContext glContext = nullptr;
    std::string driverName;
    int surfaceWidth = 0;
    int surfaceHeight = 0;

    std::unique_ptr<GlTextureCache> textures;
    std::unique_ptr<GlRenderer> sceneRenderer;
    std::unique_ptr<TtfText> ttfText;
    std::unique_ptr<UiRenderer> uiRenderer;
    std::unique_ptr<SdlInput> sdlInput;
    std::unique_ptr<SdlAudio> sdlAudio;
    std::unique_ptr<SdlHaptics> sdlHaptics;
    std::unique_ptr<DevOverlay> devOverlay;
    std::unique_ptr<SampleCounter> sampleCounter;

    engine::FrameHooks previousHooks;
    bool hooksInstalled = false;
    bool quitRequested = false;
    Uint64 lastFrameStart = 0;
    double workSeconds = 0;
    std::int64_t frameCount = 0;
    float pixelRatio = 1;
};

}  // namespace platform
