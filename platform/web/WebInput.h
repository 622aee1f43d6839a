#pragma once

#include "engine/input/Input.h"

#include <array>
#include <vector>

struct EmscriptenTouchEvent;
struct EmscriptenMouseEvent;

namespace engine {
class World;
}

namespace platform {

// Turns the page's touch and mouse events on the game's canvas into the engine's input. Events arrive between
// frames and are held until the world's readInput hook (ReadInput), which starts the input frame and feeds them
// in the order they came.
//
// Positions: the page reports CSS pixels from the canvas's top left; the engine wants pixels of the drawing
// buffer from the lower left, so positions are scaled by buffer / CSS size (the device pixel ratio) and turned
// upside down. Touches get the engine's finger ids 0, 1, 2, ... in the order they touch, the lowest free id first;
// touch handlers take the event from the page (no scrolling, zooming or made-up mouse events follow). A hidden
// page cancels the fingers that are down, since it never hears them lift. A new buffer size is fed as the screen
// size, which the canvases follow in the same frame.
//
// While alive it is the world's Input service; the world must outlive it.
class WebInput {
public:
    static constexpr int kMaxFingers = 10;

    // `canvas` is the CSS selector of the game's canvas.
    WebInput(engine::World& world, const char* canvas);
    ~WebInput();
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    // The canvas's size in CSS pixels and its drawing buffer's in device pixels.
    void SetSurface(double cssWidth, double cssHeight, int bufferWidth, int bufferHeight);
    void CancelFingers();

    // The readInput hook.
    void ReadInput();

    engine::Input& input() { return state; }

private:
    struct Finger {
        long identifier = 0;
        bool down = false;
    };

    void Listen(bool on);
    static int OnTouch(int type, const EmscriptenTouchEvent* event, void* self);
    static int OnMouse(int type, const EmscriptenMouseEvent* event, void* self);
    void Touch(int type, const EmscriptenTouchEvent& event);
    void Mouse(int type, const EmscriptenMouseEvent& event);
    engine::Vector2 FromPage(long x, long y) const;
    int FindFinger(long identifier) const;
    void Queue(engine::InputEvent::Kind kind, int id, engine::Vector2 position);

    engine::World& world;
    const char* canvas;
    engine::Input state;
    std::array<Finger, kMaxFingers> fingers{};
    std::vector<engine::InputEvent> pending;
    bool mouseDown = false;
    double cssWidth = 1;
    double cssHeight = 1;
    int bufferWidth = 1;
    int bufferHeight = 1;
};

}  // namespace platform
