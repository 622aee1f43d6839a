/*
 * Bridges the browser's touch and mouse callbacks on one canvas to the engine's input state. The
 * static handlers reach the object through the callback's user pointer, scale positions by the
 * sizes last given to SetSurface and append to one pending list, which ReadInput drains. The
 * finger slots and the mouse flag remember what is held, so that presses and releases come in
 * pairs. SetSurface belongs before the first event, since until then both sizes are 1 and nothing
 * is scaled.
 */
#include "platform/web/WebInput.h"

#include "engine/scene/World.h"

#include <emscripten/html5.h>

#include <algorithm>

namespace platform {

using engine::InputEvent;

// The selector pointer is stored, not its text, and the destructor uses it again through Listen,
// so the string must live as long as this object.
WebInput::WebInput(engine::World& owner, const char* canvasSelector) : world(owner), canvas(canvasSelector) {
    pending.reserve(64);
    world.SetService<engine::Input>(&state);
    Listen(true);
}

// The callbacks go first, so that the page can no longer reach a dying object. A different Input
// service set in the meantime is left in place.
WebInput::~WebInput() {
    Listen(false);
    if (world.GetService<engine::Input>() == &state) world.SetService<engine::Input>(nullptr);
}

// The canvas's touch and mouse callbacks, set to this object or cleared. A button let go outside the canvas still
// ends the press, hence the mouse leaving.
void WebInput::Listen(bool on) {
    void* self = on ? this : nullptr;
    const em_touch_callback_func touch = on ? OnTouch : nullptr;
    const em_mouse_callback_func mouse = on ? OnMouse : nullptr;
    emscripten_set_touchstart_callback(canvas, self, EM_TRUE, touch);
    emscripten_set_touchmove_callback(canvas, self, EM_TRUE, touch);
    emscripten_set_touchend_callback(canvas, self, EM_TRUE, touch);
    emscripten_set_touchcancel_callback(canvas, self, EM_TRUE, touch);
    emscripten_set_mousedown_callback(canvas, self, EM_TRUE, mouse);
    emscripten_set_mousemove_callback(canvas, self, EM_TRUE, mouse);
    emscripten_set_mouseup_callback(canvas, self, EM_TRUE, mouse);
    emscripten_set_mouseleave_callback(canvas, self, EM_TRUE, mouse);
}

// The floor of 1 keeps FromPage from dividing by zero. A change of the CSS size alone queues no
// event but changes the scale of later positions.
void WebInput::SetSurface(double cssW, double cssH, int bufferW, int bufferH) {
    const bool resized = bufferW != bufferWidth || bufferH != bufferHeight;
    cssWidth = std::max(cssW, 1.0);
    cssHeight = std::max(cssH, 1.0);
    bufferWidth = std::max(bufferW, 1);
    bufferHeight = std::max(bufferH, 1);
    if (resized) Queue(InputEvent::Kind::ScreenSize, 0, engine::Vector2(bufferWidth, bufferHeight));
}

// With a 400 × 300 CSS canvas and an 800 × 600 buffer both scales are 2, so the page's (100, 50)
// becomes (200, 600 - 100) = (200, 500).
engine::Vector2 WebInput::FromPage(long x, long y) const {
    const double scaleX = bufferWidth / cssWidth;
    const double scaleY = bufferHeight / cssHeight;
    return {static_cast<float>(static_cast<double>(x) * scaleX),
            static_cast<float>(bufferHeight - static_cast<double>(y) * scaleY)};
}

int WebInput::FindFinger(long identifier) const {
    for (int i = 0; i < kMaxFingers; ++i) {
        const Finger& f = fingers[static_cast<std::size_t>(i)];
        // A lifted finger's slot keeps its old identifier, so the identifier alone would match
        // stale slots.
        if (f.down && f.identifier == identifier) return i;
    }
    return -1;
}

void WebInput::Queue(InputEvent::Kind kind, int id, engine::Vector2 position) {
    pending.push_back({kind, id, position});
}

int WebInput::OnTouch(int type, const EmscriptenTouchEvent* event, void* self) {
    static_cast<WebInput*>(self)->Touch(type, *event);
    return EM_TRUE;
}

int WebInput::OnMouse(int type, const EmscriptenMouseEvent* event, void* self) {
    static_cast<WebInput*>(self)->Mouse(type, *event);
    return EM_TRUE;
}

void WebInput::Touch(int type, const EmscriptenTouchEvent& event) {
    for (int t = 0; t < event.numTouches; ++t) {
        const EmscriptenTouchPoint& point = event.touches[t];
        // The list also holds fingers that did not change; they would be reported again without
        // this.
        if (!point.isChanged) continue;
        const engine::Vector2 position = FromPage(point.targetX, point.targetY);
        const int id = FindFinger(point.identifier);
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART: {
                if (id >= 0) break;
                // The slot index becomes the finger id: with slots 0 and 2 down, a new touch gets
                // 1. With all slots taken the touch is dropped, and so are its moves and its lift,
                // as FindFinger never finds it.
                auto free = std::find_if(fingers.begin(), fingers.end(), [](const Finger& f) { return !f.down; });
                if (free == fingers.end()) break;
                *free = Finger{point.identifier, true};
                Queue(InputEvent::Kind::TouchDown, static_cast<int>(free - fingers.begin()), position);
                break;
            }
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                if (id >= 0) Queue(InputEvent::Kind::TouchMove, id, position);
                break;
            case EMSCRIPTEN_EVENT_TOUCHEND:
            case EMSCRIPTEN_EVENT_TOUCHCANCEL:
                if (id < 0) break;
                fingers[static_cast<std::size_t>(id)].down = false;
                if (type == EMSCRIPTEN_EVENT_TOUCHEND) Queue(InputEvent::Kind::TouchUp, id, position);
                else Queue(InputEvent::Kind::TouchCancel, id, position);
                break;
            default: break;
        }
    }
}

void WebInput::Mouse(int type, const EmscriptenMouseEvent& event) {
    // Only the main button plays; the others have no use in the game.
    if (type != EMSCRIPTEN_EVENT_MOUSEMOVE && type != EMSCRIPTEN_EVENT_MOUSELEAVE && event.button != 0) return;
    const engine::Vector2 position = FromPage(event.targetX, event.targetY);
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            if (mouseDown) break;
            mouseDown = true;
            // The button event carries no position, so a move to the press point goes ahead of it.
            Queue(InputEvent::Kind::MouseMove, 0, position);
            Queue(InputEvent::Kind::MouseDown, 0, {});
            break;
        case EMSCRIPTEN_EVENT_MOUSEMOVE: Queue(InputEvent::Kind::MouseMove, 0, position); break;
        case EMSCRIPTEN_EVENT_MOUSEUP:
        case EMSCRIPTEN_EVENT_MOUSELEAVE:
            // Hovering out with no button held must not send a MouseUp that had no MouseDown.
            if (!mouseDown) break;
            mouseDown = false;
            Queue(InputEvent::Kind::MouseMove, 0, position);
            Queue(InputEvent::Kind::MouseUp, 0, {});
            break;
        default: break;
    }
}

void WebInput::CancelFingers() {
    for (int i = 0; i < kMaxFingers; ++i) {
        Finger& f = fingers[static_cast<std::size_t>(i)];
        if (!f.down) continue;
        f.down = false;
        Queue(InputEvent::Kind::TouchCancel, i, {});
    }
    // A held button ends with an ordinary MouseUp. As the flag is cleared, a late release from the
    // page queues nothing more.
    if (mouseDown) {
        mouseDown = false;
        Queue(InputEvent::Kind::MouseUp, 0, {});
    }
}

void WebInput::ReadInput() {
    state.BeginFrame();
    for (const InputEvent& event : pending) state.Feed(event);
    pending.clear();
}

}  // namespace platform
