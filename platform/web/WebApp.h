#pragma once

#include "engine/scene/World.h"

#include <cstdint>
#include <functional>
#include <memory>

struct EmscriptenVisibilityChangeEvent;

namespace platform {

class CanvasText;
class GlRenderer;
class GlTextureCache;
class UiRenderer;
class WebAudio;
class WebHaptics;
class WebInput;

// The page around a world: a WebGL2 context on the game's canvas, the renderers the desktop draws with, the
// page's touch and mouse input, Web Audio, vibration, and the canvas's size kept at the CSS size the page gives
// it times the device pixel ratio, so the picture is sharp and follows rotation and resizing. A hidden page is
// paused: RunFrame does nothing, its sound is held and its fingers are let go; on showing again the clock goes
// on from where it stopped, as if no time had passed.
//
// Open makes everything and installs the world's services and readInput/render hooks; destruction removes
// them. The world must outlive the app.
class WebApp {
public:
    static constexpr const char* kCanvas = "#canvas";

    explicit WebApp(engine::World& world);
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    // False, logged, when the page gives no WebGL2 context or the renderers cannot build their shaders.
    bool Open();

    // One frame of `seconds` of game time: follows the canvas's size, calls `perFrameHook`, steps the world
    // (whose render hook draws, unless `draw` is false: a frame the page will never show, when several run
    // before the page presents one). False, doing nothing, while the page is hidden.
    bool RunFrame(float seconds, const std::function<void()>& perFrameHook = {}, bool draw = true);

    bool paused() const { return hidden; }
    // The frame's own work (size, step, drawing) in milliseconds.
    double lastWorkMilliseconds() const { return workMilliseconds; }
    std::int64_t framesRun() const { return frameCount; }
    int bufferWidth() const { return width; }
    int bufferHeight() const { return height; }
    double cssWidth() const { return pageWidth; }
    double cssHeight() const { return pageHeight; }

    WebAudio* audio() const { return webAudio.get(); }
    WebHaptics* haptics() const { return webHaptics.get(); }

private:
    static int OnVisibility(int type, const EmscriptenVisibilityChangeEvent* event, void* self);
    void SetHidden(bool nowHidden);
    void UpdateSurface();
    void Draw();

    engine::World& world;
    std::intptr_t context = 0;
    int width = 0;
    int height = 0;
    double pageWidth = 0;
    double pageHeight = 0;
    bool hidden = false;
    bool drawing = true;
    double workMilliseconds = 0;
    std::int64_t frameCount = 0;

    std::unique_ptr<GlTextureCache> textures;
    std::unique_ptr<GlRenderer> sceneRenderer;
    std::unique_ptr<CanvasText> canvasText;
    std::unique_ptr<UiRenderer> uiRenderer;
    std::unique_ptr<WebInput> webInput;
    std::unique_ptr<WebAudio> webAudio;
    std::unique_ptr<WebHaptics> webHaptics;

    engine::FrameHooks previousHooks;
    bool hooksInstalled = false;
};

}  // namespace platform
