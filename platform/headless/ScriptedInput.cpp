/*
 * Plays queued events into the input state, one frame per call of the world's readInput hook.
 * `script` is kept sorted by frame and `next` divides it into played events and waiting ones. The
 * named helpers all go through Add, which keeps that order, and ReadInput moves `next` forward.
 */
#include "platform/headless/ScriptedInput.h"

#include "engine/core/Debug.h"
#include "engine/scene/World.h"

#include <algorithm>

namespace headless {

using engine::InputEvent;

namespace {
constexpr std::size_t kPlayedKept = 64;
}  // namespace

ScriptedInput::ScriptedInput(engine::World& target, engine::Vector2 screenSize) : world(target) {
    state.SetScreenSize(static_cast<int>(screenSize.x), static_cast<int>(screenSize.y));
    world.SetService<engine::Input>(&state);
    // The hook holds a bare `this`, so the destructor has to clear it.
    world.hooks().readInput = [this] { ReadInput(); };
}

ScriptedInput::~ScriptedInput() {
    if (world.GetService<engine::Input>() == &state) world.SetService<engine::Input>(nullptr);
    world.hooks().readInput = nullptr;
}

void ScriptedInput::Add(int eventFrame, const InputEvent& event) {
    // `frame` is -1 until the first ReadInput, so events for frame 0 can be queued before the
    // world runs.
    if (eventFrame <= frame) {
        engine::Debug::LogWarning("ScriptedInput: frame {} has already begun (now {}); the event is dropped",
                                  eventFrame, frame);
        return;
    }
    // After every queued event of the same frame, so that a frame's events keep the order they were added in.
    auto at = std::upper_bound(script.begin() + static_cast<std::ptrdiff_t>(next), script.end(), eventFrame,
                               [](int f, const Stamped& s) { return f < s.frame; });
    // The search starts at `next`, so an insert cannot land among played events. With frames 3, 5,
    // 5, 8 waiting, a new 5 goes just before the 8.
    script.insert(at, Stamped{eventFrame, event});
}

void ScriptedInput::TouchDown(int f, int fingerId, engine::Vector2 position) {
    Add(f, {InputEvent::Kind::TouchDown, fingerId, position});
}
void ScriptedInput::TouchMove(int f, int fingerId, engine::Vector2 position) {
    Add(f, {InputEvent::Kind::TouchMove, fingerId, position});
}
void ScriptedInput::TouchUp(int f, int fingerId, engine::Vector2 position) {
    Add(f, {InputEvent::Kind::TouchUp, fingerId, position});
}
void ScriptedInput::TouchCancel(int f, int fingerId) { Add(f, {InputEvent::Kind::TouchCancel, fingerId, {}}); }
void ScriptedInput::MouseMove(int f, engine::Vector2 position) { Add(f, {InputEvent::Kind::MouseMove, 0, position}); }
void ScriptedInput::MouseDown(int f, int button, engine::Vector2 position) {
    // The button event carries no position, so a move is queued first, and Add keeps it ahead of
    // the press.
    MouseMove(f, position);
    Add(f, {InputEvent::Kind::MouseDown, button, {}});
}
void ScriptedInput::MouseUp(int f, int button, engine::Vector2 position) {
    MouseMove(f, position);
    Add(f, {InputEvent::Kind::MouseUp, button, {}});
}
void ScriptedInput::KeyDown(int f, engine::KeyCode key) {
    // The key code travels in the field that holds the finger or button number for other kinds.
    Add(f, {InputEvent::Kind::KeyDown, static_cast<int>(key), {}});
}
void ScriptedInput::KeyUp(int f, engine::KeyCode key) { Add(f, {InputEvent::Kind::KeyUp, static_cast<int>(key), {}}); }
void ScriptedInput::SetScreenSize(int f, int width, int height) {
    Add(f, {InputEvent::Kind::ScreenSize, 0, engine::Vector2(static_cast<float>(width), static_cast<float>(height))});
}

void ScriptedInput::ReadInput() {
    // Counted before feeding, so the first run is frame 0 and an Add for the current frame is
    // refused from here on.
    ++frame;
    state.BeginFrame();
    while (next < script.size() && script[next].frame == frame) state.Feed(script[next++].event);
    // Played events go once they are the larger part, which keeps the cost of letting them go per event small.
    if (next > kPlayedKept && next * 2 > script.size()) {
        // Fewer events are moved down than are removed: of 200 held, the erase comes at 101 played
        // and shifts 99. Resetting `next` must go with it, as the waiting events now start at 0.
        script.erase(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(next));
        next = 0;
    }
}

}  // namespace headless
