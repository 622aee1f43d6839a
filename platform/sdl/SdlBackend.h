#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace engine {
class World;
}

namespace platform {

class DevOverlay;

// How the desktop window runs a world.
struct SdlOptions {
    // The window's size in points; portrait like a phone. High-DPI screens draw at their full pixel size.
    int width = 540;
    int height = 960;
    std::string title = "Breakstack";
    // Quit after this many frames; 0 runs until the window is closed.
    int frames = 0;
    // A PNG of the last frame, written when the run ends; empty: none.
    std::filesystem::path screenshotPath;
    // Above 0, every frame advances the world by exactly this many seconds (recordings, tests); otherwise by the
    // real time measured with SDL's performance counter.
    float fixedFrameSeconds = 0;
    // Frames per second at most, unless the world's target frame rate asks for fewer; 0: no cap of our own.
    int maxFramesPerSecond = 60;
    bool vsync = true;
    // Whether to run when SDL finds no display and only its offscreen or dummy video driver (tests, screenshots);
    // otherwise RunSdl reports kSdlNoDisplay and the caller can fall back to the headless back end.
    bool allowOffscreen = false;
    // The developer panel (backquote toggles it) and whether it is shown from the start.
    bool developerPanel = true;
    bool showDeveloperPanel = false;
    // Light impacts flash the window's border (development builds; the log line is written in every build).
#ifdef NDEBUG
    bool showHapticPulses = false;
#else
    bool showHapticPulses = true;
#endif
    // Count the samples each frame writes (SdlApp::samples), where the driver can.
    bool countSamples = false;
    // Called once the developer panel exists, to add the game's own panels (DevOverlay::AddPanel).
    std::function<void(DevOverlay&)> addPanels;
};

// What RunSdl returns.
constexpr int kSdlOk = 0;
constexpr int kSdlFailed = 1;     // a window or GL 3.3 context could not be made, or the screenshot not written
constexpr int kSdlNoDisplay = 2;  // no display to open a window on (see allowOffscreen)

// Opens a window on `world` and runs it until the window closes or `options.frames` have run: SDL input feeds
// the world's Input, OpenGL draws its cameras and interface, SDL2_mixer plays its sounds, and the clocks follow
// the performance counter. Installs the world's Input, AudioBackend and Haptics services and its readInput and
// render hooks for the run and puts the previous hooks back afterwards (the services are removed). The world's
// physics and task hooks are the game's and stay as they are.
//
// `perFrameHook` runs once per frame after the window's events were gathered and before World::Step.
// Logs one line on every failure; writes the screenshot, if asked for, after the last frame.
int RunSdl(engine::World& world, const SdlOptions& options, const std::function<void()>& perFrameHook = {});

}  // namespace platform
