/*
 * Opens a GL window around a world and drives it frame by frame. Open builds the renderers and
 * devices and puts two hooks into the world, so that during World::Step the world calls back here
 * to read input and to draw. RunFrame wraps that step: events first, then the caller's hook, the
 * step, the buffer swap and the wait for the frame cap. Run repeats it and takes the closing
 * screenshot, which draws once more through Capture. The surface size and pixel ratio are shared
 * by drawing and input, and are refreshed when the window changes size.
 */
#include "platform/sdl/SdlApp.h"

#include "engine/core/Debug.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/GlTextures.h"
#include "platform/gl/UiRenderer.h"
#include "platform/sdl/DevOverlay.h"
#include "platform/sdl/FramePacer.h"
#include "platform/sdl/SampleCounter.h"
#include "platform/sdl/Screenshot.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlHaptics.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/TtfText.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <string_view>

namespace platform {

namespace {

constexpr float kPulseBorderPoints = 6;

double Seconds(Uint64 ticks) { return static_cast<double>(ticks) / static_cast<double>(SDL_GetPerformanceFrequency()); }

}  // namespace

SdlApp::SdlApp(engine::World& target, SdlOptions settings) : world(target), options(std::move(settings)) {}

// Also cleans up after an Open that stopped half way: each handle and flag is checked, and
// resetting an empty pointer does nothing. The hooks go first because they call into the objects
// destroyed below, and the renderers go before the texture cache they were built on.
SdlApp::~SdlApp() {
    if (hooksInstalled) {
        world.hooks().readInput = previousHooks.readInput;
        world.hooks().render = previousHooks.render;
    }
    // GL objects go while their context is still current.
    devOverlay.reset();
    sampleCounter.reset();
    uiRenderer.reset();
    ttfText.reset();
    sceneRenderer.reset();
    textures.reset();
    sdlAudio.reset();
    sdlHaptics.reset();
    sdlInput.reset();
    if (glContext) SDL_GL_DeleteContext(glContext);
    if (sdlWindow) SDL_DestroyWindow(sdlWindow);
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    SDL_Quit();
}

SdlApp::OpenResult SdlApp::Open() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        engine::Debug::LogError("no display for a window: {}", SDL_GetError());
        return OpenResult::NoDisplay;
    }
    // Set as soon as SDL has started, so the destructor undoes it whichever check below returns
    // early.
    videoStarted = true;
    if (const char* name = SDL_GetCurrentVideoDriver()) driverName = name;
    // SDL quietly falls back to drawing off screen when there is no display; a player would see nothing.
    if ((driverName == "offscreen" || driverName == "dummy") && !options.allowOffscreen) {
        engine::Debug::LogError("no display for a window (SDL found only its \"{}\" video driver)", driverName);
        return OpenResult::NoDisplay;
    }

    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    sdlWindow = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 std::max(options.width, 1), std::max(options.height, 1), flags);
    if (!sdlWindow) {
        engine::Debug::LogError("the window cannot be opened: {}", SDL_GetError());
        return OpenResult::Failed;
    }
    glContext = SDL_GL_CreateContext(sdlWindow);
    if (!glContext || SDL_GL_MakeCurrent(sdlWindow, glContext) != 0) {
        engine::Debug::LogError("no OpenGL 3.3 core context: {}", SDL_GetError());
        return OpenResult::Failed;
    }
    // epoxy reports the version as 10 * major + minor, so 3.3 is 33 and 4.6 is 46.
    if (epoxy_gl_version() < 33) {
        engine::Debug::LogError("OpenGL {}.{} is too old; 3.3 is needed", epoxy_gl_version() / 10,
                                epoxy_gl_version() % 10);
        return OpenResult::Failed;
    }
    if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync) {
        engine::Debug::Log("no vsync on this display; the frame cap alone paces the frames");
    }
    engine::Debug::Log("window on \"{}\": {} ({})", driverName, reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                       reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(sdlWindow, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(sdlWindow, &surfaceWidth, &surfaceHeight);
    // Pixels per window point: a 1280 point wide window with a 2560 pixel surface gives 2. A
    // window of zero width falls back to 1 instead of dividing by zero.
    pixelRatio = windowWidth > 0 ? static_cast<float>(surfaceWidth) / static_cast<float>(windowWidth) : 1.0f;

    // The order follows the dependencies: both renderers take the texture cache, and the interface
    // renderer also takes the text object.
    textures = std::make_unique<GlTextureCache>();
    sceneRenderer = std::make_unique<GlRenderer>(*textures);
    ttfText = std::make_unique<TtfText>();
    uiRenderer = std::make_unique<UiRenderer>(*textures, *ttfText);
    sdlInput = std::make_unique<SdlInput>(world, windowWidth, windowHeight, surfaceWidth, surfaceHeight);
    sdlAudio = std::make_unique<SdlAudio>(world);
    sdlHaptics = std::make_unique<SdlHaptics>(world, options.showHapticPulses);
    if (options.countSamples) sampleCounter = std::make_unique<SampleCounter>();
    if (options.developerPanel) {
        devOverlay = std::make_unique<DevOverlay>(sdlWindow, glContext, "#version 330 core");
        devOverlay->SetVisible(options.showDeveloperPanel);
        if (options.addPanels) options.addPanels(*devOverlay);
    }

    // Copied before the two assignments below, because the destructor puts these hooks back.
    previousHooks = world.hooks();
    world.hooks().readInput = [this] { sdlInput->ReadInput(); };
    world.hooks().render = [this] { Draw(); };
    hooksInstalled = true;
    // Taken last, so that the time spent loading does not count as part of the first frame.
    lastFrameStart = SDL_GetPerformanceCounter();
    return OpenResult::Ok;
}

void SdlApp::UpdateSurface() {
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(sdlWindow, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(sdlWindow, &surfaceWidth, &surfaceHeight);
    pixelRatio = windowWidth > 0 ? static_cast<float>(surfaceWidth) / static_cast<float>(windowWidth) : 1.0f;
    sdlInput->SetSurface(windowWidth, windowHeight, surfaceWidth, surfaceHeight);
}

void SdlApp::PollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // The panel sees the event before it is asked below whether it holds the pointer or
        // keyboard, so the answer takes this event into account.
        if (devOverlay) devOverlay->ProcessEvent(event);
        switch (event.type) {
            case SDL_QUIT: quitRequested = true; break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    event.window.event == SDL_WINDOWEVENT_RESIZED) {
                    UpdateSurface();
                }
                break;
            case SDL_KEYDOWN:
                // The panel's key belongs to the panel, never to the game.
                if (event.key.keysym.sym == SDLK_BACKQUOTE) {
                    // Key repeats are ignored; otherwise holding the key down would make the panel
                    // flicker on and off.
                    if (devOverlay && !event.key.repeat) devOverlay->Toggle();
                    continue;
                }
                break;
            default: break;
        }
        const bool pointerTaken = devOverlay && devOverlay->wantsPointer();
        const bool keyboardTaken = devOverlay && devOverlay->wantsKeyboard();
        sdlInput->Handle(event, pointerTaken, keyboardTaken);
    }
}

// Each layer covers the one before: scene, interface, haptic pulse border, developer panel. The
// render hook calls this within a step and Capture calls it outside one, so it must not rely on a
// step being under way.
void SdlApp::Draw() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    sceneRenderer->Render(world, surfaceWidth, surfaceHeight);
    uiRenderer->Render(world, surfaceWidth, surfaceHeight);
    if (const float pulse = sdlHaptics->PulseStrength(); pulse > 0) {
        engine::Color color = SdlHaptics::kPulseColor;
        color.a *= pulse;
        // The border is given in points and scaled to pixels: 6 points at a pixel ratio of 2 are
        // 12 pixels.
        uiRenderer->DrawScreenBorder(surfaceWidth, surfaceHeight, color, kPulseBorderPoints * pixelRatio);
    }
    if (devOverlay) devOverlay->Draw(world);
}

// The lower of the world's target and the options' limit, where zero or less means no limit: 60
// and 30 give 30, -1 and 60 give 60, -1 and 0 give 0, which WaitForFrameCap takes as no cap.
int SdlApp::FrameCap() const {
    const int target = world.time().targetFrameRate;
    const int own = options.maxFramesPerSecond;
    if (target > 0 && own > 0) return std::min(target, own);
    return target > 0 ? target : std::max(own, 0);
}

void SdlApp::WaitForFrameCap(Uint64 frameStart) {
    const int cap = FrameCap();
    // The period runs from the frame's start, so work counts towards it: at a cap of 60 a frame
    // lasts about 16.7 ms, and after 5 ms of work about 11.7 ms are slept.
    if (cap > 0) SleepUntilNextFrame(frameStart, 1.0 / cap);
}

bool SdlApp::RunFrame(const std::function<void()>& perFrameHook) {
    if (!sdlWindow || !glContext) return false;
    const Uint64 frameStart = SDL_GetPerformanceCounter();
    // Measured from start to start, so it includes the previous frame's wait. A fixed length
    // replaces the clock, and the world then advances by the same amount per frame however long
    // the frame really took.
    const float elapsed = options.fixedFrameSeconds > 0 ? options.fixedFrameSeconds
                                                        : static_cast<float>(Seconds(frameStart - lastFrameStart));
    lastFrameStart = frameStart;

    PollEvents();
    if (perFrameHook) perFrameHook();
    // The query has to enclose the whole step, because the drawing happens inside it through the
    // render hook.
    if (sampleCounter) sampleCounter->Begin();
    world.Step(elapsed);
    if (sampleCounter) sampleCounter->End();
    SDL_GL_SwapWindow(sdlWindow);
    ++frameCount;

    workSeconds = Seconds(SDL_GetPerformanceCounter() - frameStart);
    if (devOverlay) devOverlay->RecordFrame(static_cast<float>(workSeconds));
    WaitForFrameCap(frameStart);
    // A quit request, whether from an event or from the hook, still lets the current frame finish.
    return !quitRequested;
}

int SdlApp::Run(const std::function<void()>& perFrameHook) {
    double totalWork = 0;
    while (options.frames <= 0 || frameCount < options.frames) {
        const bool goOn = RunFrame(perFrameHook);
        totalWork += workSeconds;
        if (!goOn) break;
    }
    // No frame is counted when there is no window, and the average would then divide by zero.
    if (frameCount > 0) {
        engine::Debug::Log("{} frames at {}x{}, {:.2f} ms of work per frame", frameCount, surfaceWidth, surfaceHeight,
                           totalWork * 1000.0 / static_cast<double>(frameCount));
    }
    if (!options.screenshotPath.empty() && !SaveScreenshot(options.screenshotPath)) return kSdlFailed;
    return kSdlOk;
}

void SdlApp::Capture(std::vector<std::uint8_t>& rgba) {
    // Drawn anew because the back buffer's contents are undefined after a swap. Nothing is swapped
    // here, so this picture is read back without being shown.
    Draw();
    glFinish();
    screenshot::ReadFramebuffer(surfaceWidth, surfaceHeight, rgba);
}

bool SdlApp::SaveScreenshot(const std::filesystem::path& file) {
    if (!sdlWindow || !glContext) return false;
    std::vector<std::uint8_t> pixels;
    Capture(pixels);
    std::string problem;
    if (!screenshot::WritePng(file, surfaceWidth, surfaceHeight, pixels, problem)) {
        engine::Debug::LogError("screenshot not saved: {}", problem);
        return false;
    }
    engine::Debug::Log("screenshot saved to {}", file.string());
    return true;
}

}  // namespace platform
