/*
 * Ties a world to the browser page: Open builds the drawing, input, sound and haptics objects on
 * one WebGL2 context, then puts its own functions into the world's input and render hooks.
 * RunFrame drives each frame by measuring the canvas and stepping the world, whose render hook
 * comes back to Draw. The page's visibility callback sets `hidden`, which RunFrame checks before
 * doing anything.
 */
#include "platform/web/WebApp.h"

#include "engine/core/Debug.h"
#include "platform/gl/GlApi.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/GlTextures.h"
#include "platform/gl/UiRenderer.h"
#include "platform/web/CanvasText.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebHaptics.h"
#include "platform/web/WebInput.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

namespace platform {

WebApp::WebApp(engine::World& target) : world(target) {}

WebApp::~WebApp() {
    // The hooks are saved only at the end of a successful Open, so after a failed one there is
    // nothing to put back.
    if (hooksInstalled) {
        world.hooks().readInput = previousHooks.readInput;
        world.hooks().render = previousHooks.render;
    }
    // The callback was registered with `this`, so it must be gone before the members are.
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    // The renderers hold what they were built from, so they go before the text rasterizer and the
    // textures, and the context goes last.
    uiRenderer.reset();
    canvasText.reset();
    sceneRenderer.reset();
    textures.reset();
    webAudio.reset();
    webHaptics.reset();
    webInput.reset();
    if (context > 0) emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context));
}

bool WebApp::Open() {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_TRUE;
    attributes.antialias = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = emscripten_webgl_create_context(kCanvas, &attributes);
    if (handle <= 0) {
        engine::Debug::LogError("this browser gives no WebGL2 context: the game cannot be drawn");
        return false;
    }
    context = handle;
    emscripten_webgl_make_context_current(handle);
    engine::Debug::Log("WebGL2: {} ({})", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                       reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    textures = std::make_unique<GlTextureCache>();
    sceneRenderer = std::make_unique<GlRenderer>(*textures);
    canvasText = std::make_unique<CanvasText>();
    uiRenderer = std::make_unique<UiRenderer>(*textures, *canvasText);
    if (!sceneRenderer->ready() || !uiRenderer->ready()) {
        engine::Debug::LogError("the renderers' shaders do not build in this browser");
        return false;
    }
    webInput = std::make_unique<WebInput>(world, kCanvas);
    webAudio = std::make_unique<WebAudio>(world);
    webHaptics = std::make_unique<WebHaptics>(world);
    // UpdateSurface passes the size on to webInput, so it can run only once that exists.
    UpdateSurface();
    emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibility);

    previousHooks = world.hooks();
    world.hooks().readInput = [this] { webInput->ReadInput(); };
    world.hooks().render = [this] { Draw(); };
    hooksInstalled = true;
    return true;
}

int WebApp::OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* self) {
    static_cast<WebApp*>(self)->SetHidden(event->hidden);
    return EM_FALSE;
}

void WebApp::SetHidden(bool nowHidden) {
    // A repeated event with the same state stops here, so sound is not paused or resumed twice.
    if (nowHidden == hidden) return;
    hidden = nowHidden;
    engine::Debug::Log("the page is {}: the game {}", hidden ? "hidden" : "shown again", hidden ? "pauses" : "goes on");
    if (webAudio) webAudio->SetPaused(hidden);
    if (hidden && webInput) webInput->CancelFingers();
}

void WebApp::UpdateSurface() {
    double cssW = 0;
    double cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double ratio = emscripten_get_device_pixel_ratio();
    // For example, 360 CSS pixels at a ratio of 2.625 give 945 buffer pixels. The minimum of 1
    // keeps a collapsed canvas from giving a zero-sized surface.
    const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    // Setting a canvas's size clears it even when the size is the same, so it is set only on a
    // change.
    if (w != width || h != height) {
        emscripten_set_canvas_element_size(kCanvas, w, h);
        width = w;
        height = h;
    }
    pageWidth = cssW;
    pageHeight = cssH;
    webInput->SetSurface(cssW, cssH, width, height);
}

void WebApp::Draw() {
    if (!drawing) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    sceneRenderer->Render(world, width, height);
    uiRenderer->Render(world, width, height);
}

bool WebApp::RunFrame(float seconds, const std::function<void()>& perFrameHook, bool draw) {
    if (hidden || context <= 0) return false;
    const double start = emscripten_get_now();
    // Must be set before the step, because Draw reads it from inside world.Step.
    drawing = draw;
    UpdateSurface();
    if (perFrameHook) perFrameHook();
    world.Step(seconds);
    ++frameCount;
    workMilliseconds = emscripten_get_now() - start;
    return true;
}

}  // namespace platform
