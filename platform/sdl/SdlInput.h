#pragma once

#include "engine/input/Input.h"

#include <SDL.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace engine {
class World;
}

namespace platform {

// Turns SDL's events into the engine's input. Events arrive at any time between frames and are held until the
// world's readInput hook (ReadInput), which starts the input frame and feeds them in the order they came.
//
// Positions: SDL counts window points from the top left; the engine wants pixels of the drawable surface from
// the lower left, so positions are scaled by drawable / window (high-DPI screens) and turned upside down.
// Touches: SDL's fingers get the engine's finger ids 0, 1, 2, ... in the order they touch, the lowest free id
// first, so the first finger down is finger 0. Mouse events that SDL makes up from touches are dropped: the
// touches themselves are fed. A change of the surface's size is fed as the new screen size, which the canvases
// follow (their scale factor included) in the same frame.
//
// While alive it is the world's Input service; the world must outlive it.
class SdlInput {
public:
    static constexpr int kMaxFingers = 10;

    SdlInput(engine::World& world, int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // The window's size in points and its drawable's in pixels; a new drawable size is fed as the screen size.
    void SetSurface(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

    // Takes one SDL event for the next frame. With `pointerTaken` (the developer overlay holds the pointer) new
    // presses and touches are not passed on; releases still are, so that nothing stays held.
    void Handle(const SDL_Event& event, bool pointerTaken = false, bool keyboardTaken = false);

    // The readInput hook: begins the engine's input frame and feeds the events held since the last one.
    void ReadInput();

    // Called with every event ReadInput feeds, in feeding order, right after the engine's input has it, so that
    // a person's session can be recorded exactly as the game saw it. Typed text is not passed on. The observer must
    // not call Handle. Empty for none.
    void SetObserver(std::function<void(const engine::InputEvent&)> watcher) { observer = std::move(watcher); }

    engine::Input& input() { return state; }
    int fingersDown() const;

    // The engine's key for an SDL key; KeyCode::None for keys the engine does not know.
    static engine::KeyCode TranslateKey(SDL_Keycode key);

private:
    struct Finger {
        SDL_TouchID touch = 0;
        SDL_FingerID finger = 0;
        bool down = false;
    };

    engine::Vector2 FromWindow(float x, float y) const;
    engine::Vector2 FromTouch(float x, float y) const;
    int FindFinger(SDL_TouchID touch, SDL_FingerID finger) const;
    void Queue(engine::InputEvent::Kind kind, int id, engine::Vector2 position);

    engine::World& world;
    engine::Input state;
    std::array<Finger, kMaxFingers> fingers{};
    std::vector<engine::InputEvent> pending;
    std::vector<char> pendingText;
    std::function<void(const engine::InputEvent&)> observer;
    int windowWidth;
    int windowHeight;
    int drawableWidth;
    int drawableHeight;
};

}  // namespace platform
