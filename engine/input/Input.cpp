#include "engine/input/Input.h"

#include "engine/core/Debug.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {

namespace {

bool IsTouchEvent(InputEvent::Kind kind) {
    return kind == InputEvent::Kind::TouchDown || kind == InputEvent::Kind::TouchMove ||
           kind == InputEvent::Kind::TouchUp || kind == InputEvent::Kind::TouchCancel;
}

bool IsMouseButtonEvent(InputEvent::Kind kind) {
    return kind == InputEvent::Kind::MouseDown || kind == InputEvent::Kind::MouseUp;
}

bool IsKeyEvent(InputEvent::Kind kind) { return kind == InputEvent::Kind::KeyDown || kind == InputEvent::Kind::KeyUp; }

bool IsFinished(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }

}  // namespace

Input::Input() {
    // Room for every finger a phone reports, so that a frame never allocates.
    touches.reserve(16);
    deferred.reserve(16);
    replaying.reserve(16);
}

// Must run before the frame's new events are fed. The clearing comes before the replay because the
// one-frame flags and phases are what made Apply postpone those events; left set, they would
// postpone them again.
void Input::BeginFrame() {
    // Fingers that ended last frame leave; the others hold still until an event says otherwise.
    touches.erase(std::remove_if(touches.begin(), touches.end(), [](const Touch& t) { return IsFinished(t.phase); }),
                  touches.end());
    for (Touch& touch : touches) touch.phase = TouchPhase::Stationary;
    for (ButtonState& button : mouseButtons) button.down = button.up = false;
    for (ButtonState& key : keys) key.down = key.up = false;

    // Events held back last frame come first, in their order.
    replaying.swap(deferred);
    // replaying was emptied last frame, so the swap already leaves deferred empty and both lists
    // keep their capacity. Using two lists lets Feed postpone an event again without growing the
    // one being walked.
    deferred.clear();
    for (const InputEvent& event : replaying) Feed(event);
    replaying.clear();
}

// Four events for one key in a single frame (down, up, down, up) spread over four frames. The
// first down applies, the up is deferred because the key went down this frame, and the other two
// wait behind it. Each following frame then applies one more.
void Input::Feed(const InputEvent& event) {
    if (WaitsBehindDeferred(event) || !Apply(event)) deferred.push_back(event);
}

// Ids are compared only within one family, so finger 0, mouse button 0 and a key with the same
// number do not hold each other up. Mouse moves and screen sizes never wait.
bool Input::WaitsBehindDeferred(const InputEvent& event) const {
    for (const InputEvent& waiting : deferred) {
        if (waiting.id != event.id) continue;
        if (IsTouchEvent(waiting.kind) && IsTouchEvent(event.kind)) return true;
        if (IsMouseButtonEvent(waiting.kind) && IsMouseButtonEvent(event.kind)) return true;
        if (IsKeyEvent(waiting.kind) && IsKeyEvent(event.kind)) return true;
    }
    return false;
}

bool Input::Apply(const InputEvent& event) {
    switch (event.kind) {
        case InputEvent::Kind::TouchDown:
        case InputEvent::Kind::TouchMove:
        case InputEvent::Kind::TouchUp:
        case InputEvent::Kind::TouchCancel: return ApplyTouch(event);
        case InputEvent::Kind::MouseMove: pointer = event.position; return true;
        case InputEvent::Kind::MouseDown:
        case InputEvent::Kind::MouseUp:
            if (event.id < 0 || event.id >= kMouseButtons) {
                Debug::LogWarning("Input: mouse button {} is not one of 0..{}; the event is dropped", event.id,
                                  kMouseButtons - 1);
                return true;
            }
            return ApplyButton(mouseButtons[static_cast<std::size_t>(event.id)],
                               event.kind == InputEvent::Kind::MouseDown);
        case InputEvent::Kind::KeyDown:
        case InputEvent::Kind::KeyUp:
            if (event.id <= static_cast<int>(KeyCode::None) || event.id >= kKeyCount) {
                Debug::LogWarning("Input: key code {} is unknown; the event is dropped", event.id);
                return true;
            }
            return ApplyButton(keys[static_cast<std::size_t>(event.id)], event.kind == InputEvent::Kind::KeyDown);
        case InputEvent::Kind::ScreenSize:
            if (!(event.position.x >= 1 && event.position.y >= 1) || !std::isfinite(event.position.x) ||
                !std::isfinite(event.position.y)) {
                Debug::LogWarning("Input: screen size {}x{} is not a size; {}x{} is kept", event.position.x,
                                  event.position.y, screen.x, screen.y);
                return true;
            }
            screen = event.position;
            return true;
    }
    return true;
}

// Keeps down and up from both being set in one frame: whichever change comes second is postponed.
// A release of a button that is not held is ignored.
bool Input::ApplyButton(ButtonState& state, bool press) {
    if (press) {
        if (state.held) return true;  // key repeat, or a press the back end reported twice
        if (state.up) return false;   // released this frame: the new press shows next frame
        state.held = true;
        state.down = true;
        return true;
    }
    if (!state.held) return true;
    if (state.down) return false;  // pressed this frame: the release shows next frame
    state.held = false;
    state.up = true;
    return true;
}

// A finger has at most one entry in touches. An ended entry stays until the next BeginFrame so
// that its last phase can be read, which is why live and ended entries are told apart here.
bool Input::ApplyTouch(const InputEvent& event) {
    Touch* live = FindLiveTouch(event.id);
    switch (event.kind) {
        case InputEvent::Kind::TouchDown:
            if (live) {
                Debug::LogWarning("Input: finger {} went down while it was down; taken as a move", event.id);
                // Only a stationary touch becomes Moved; one that began this frame keeps Began, so
                // its start is not lost, and just takes the new position.
                if (live->phase == TouchPhase::Stationary && live->position != event.position)
                    live->phase = TouchPhase::Moved;
                live->position = event.position;
                return true;
            }
            if (FindTouch(event.id)) return false;  // the same finger ended this frame: its new touch starts next frame
            touches.push_back({event.id, event.position, TouchPhase::Began});
            return true;
        case InputEvent::Kind::TouchMove:
            if (!live) {
                Debug::LogWarning("Input: finger {} moved but is not down; the event is dropped", event.id);
                return true;
            }
            // A move to the same position changes nothing, so the touch can stay Stationary.
            if (live->position != event.position) {
                live->position = event.position;
                if (live->phase == TouchPhase::Stationary) live->phase = TouchPhase::Moved;
            }
            return true;
        // TouchUp and TouchCancel end up here.
        default:
            if (!live) {
                Debug::LogWarning("Input: finger {} ended but is not down; the event is dropped", event.id);
                return true;
            }
            if (live->phase == TouchPhase::Began) return false;  // went down this frame: the end shows next frame
            if (event.kind == InputEvent::Kind::TouchUp) {
                live->position = event.position;
                live->phase = TouchPhase::Ended;
            } else {
                // The event's position is not used, so a cancelled touch keeps its last known one.
                live->phase = TouchPhase::Canceled;
            }
            return true;
    }
}

const Touch& Input::GetTouch(int index) const {
    assert(index >= 0 && index < touchCount());
    // Returned for a bad index when asserts are compiled out, so the caller still gets a valid
    // reference.
    static const Touch none{};
    if (index < 0 || index >= touchCount()) return none;
    return touches[static_cast<std::size_t>(index)];
}

// Also finds a touch that ended this frame. The pointer leads into touches, so do not keep it past
// the next Feed or BeginFrame, which may move or erase entries.
const Touch* Input::FindTouch(int fingerId) const {
    for (const Touch& touch : touches) {
        if (touch.fingerId == fingerId) return &touch;
    }
    return nullptr;
}

// Skips ended touches, so further events for a finger that has lifted cannot alter its final
// state.
Touch* Input::FindLiveTouch(int fingerId) {
    for (Touch& touch : touches) {
        if (touch.fingerId == fingerId && !IsFinished(touch.phase)) return &touch;
    }
    return nullptr;
}

// An out-of-range button reads as not pressed. The same holds for the other button and key
// getters.
bool Input::GetMouseButton(int button) const {
    return button >= 0 && button < kMouseButtons && mouseButtons[static_cast<std::size_t>(button)].held;
}

bool Input::GetMouseButtonDown(int button) const {
    return button >= 0 && button < kMouseButtons && mouseButtons[static_cast<std::size_t>(button)].down;
}

bool Input::GetMouseButtonUp(int button) const {
    return button >= 0 && button < kMouseButtons && mouseButtons[static_cast<std::size_t>(button)].up;
}

// Index 0 is refused along with negative ones, so it never reads as pressed.
bool Input::GetKey(KeyCode key) const {
    const int index = static_cast<int>(key);
    return index > 0 && index < kKeyCount && keys[static_cast<std::size_t>(index)].held;
}

bool Input::GetKeyDown(KeyCode key) const {
    const int index = static_cast<int>(key);
    return index > 0 && index < kKeyCount && keys[static_cast<std::size_t>(index)].down;
}

bool Input::GetKeyUp(KeyCode key) const {
    const int index = static_cast<int>(key);
    return index > 0 && index < kKeyCount && keys[static_cast<std::size_t>(index)].up;
}

}  // namespace engine
