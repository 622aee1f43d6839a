#pragma once

#include "engine/core/Math.h"

#include <array>
#include <vector>

namespace engine {

// Screen positions are in pixels with the origin at the lower-left corner of the screen and y pointing up, the
// same frame the interface lays itself out in. Back ends whose window system counts y downwards flip it.

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen during the current frame.
struct Touch {
    int fingerId = 0;
    Vector2 position{0, 0};
    TouchPhase phase = TouchPhase::Began;
};

// Keys in rows of their kind.
// clang-format off
enum class KeyCode {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadPlus, KeypadMinus,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Space, Return, Escape, Backspace, Tab,
    Count
};
// clang-format on

// What a back end reports. `id` is the finger id, the mouse button (0 left, 1 right, 2 middle) or the KeyCode;
// `position` is in pixels, and for ScreenSize holds the width and the height.
struct InputEvent {
    enum class Kind {
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        MouseMove,
        MouseDown,
        MouseUp,
        KeyDown,
        KeyUp,
        ScreenSize
    };
    Kind kind = Kind::MouseMove;
    int id = 0;
    Vector2 position{0, 0};
};

// The state of touches, mouse and keyboard for the frame being run. A back end calls BeginFrame() once at the
// start of every frame (the world's readInput hook) and then feeds the events that arrived since the last frame;
// the game only reads. Reached through World::GetService<Input>().
//
// Every change is seen for at least one frame: a finger that goes down and up, a button clicked or a key tapped
// between two frames is seen going down in one frame and up in the next. Later events for the same finger,
// button or key wait behind such a deferred one, so their order is kept. Events that contradict the state are
// dropped: a second press of a held button or key (key repeat) silently, a move or an end for a finger that is
// not down with a warning.
class Input {
public:
    static constexpr int kMouseButtons = 3;

    Input();

    // Feed API of the back end.
    void BeginFrame();
    void Feed(const InputEvent& event);
    void TouchDown(int fingerId, Vector2 position) { Feed({InputEvent::Kind::TouchDown, fingerId, position}); }
    void TouchMove(int fingerId, Vector2 position) { Feed({InputEvent::Kind::TouchMove, fingerId, position}); }
    void TouchUp(int fingerId, Vector2 position) { Feed({InputEvent::Kind::TouchUp, fingerId, position}); }
    void TouchCancel(int fingerId) { Feed({InputEvent::Kind::TouchCancel, fingerId, {}}); }
    void MouseMove(Vector2 position) { Feed({InputEvent::Kind::MouseMove, 0, position}); }
    void MouseDown(int button) { Feed({InputEvent::Kind::MouseDown, button, {}}); }
    void MouseUp(int button) { Feed({InputEvent::Kind::MouseUp, button, {}}); }
    void KeyDown(KeyCode key) { Feed({InputEvent::Kind::KeyDown, static_cast<int>(key), {}}); }
    void KeyUp(KeyCode key) { Feed({InputEvent::Kind::KeyUp, static_cast<int>(key), {}}); }
    void SetScreenSize(int width, int height) {
        Feed({InputEvent::Kind::ScreenSize, 0, Vector2(static_cast<float>(width), static_cast<float>(height))});
    }
    // Typed text, as UTF-8 bytes, for the focused input field: the back end appends what its text events carry,
    // and the event system hands it on once per frame and empties it, so text typed with no field focused is lost.
    void FeedText(const char* utf8) {
        for (; utf8 && *utf8; ++utf8) typedText.push_back(*utf8);
    }
    std::vector<char> typedText;

    // Touches, in the order their fingers went down. A finger that ended or was cancelled stays listed, with
    // that phase, for the frame in which it happened.
    int touchCount() const { return static_cast<int>(touches.size()); }
    // `index` must be below touchCount().
    const Touch& GetTouch(int index) const;
    // The touch of `fingerId` this frame, or nullptr.
    const Touch* FindTouch(int fingerId) const;

    // Mouse: held, went down this frame, went up this frame.
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vector2 mousePosition() const { return pointer; }

    // Keyboard: held, pressed this frame, released this frame.
    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;

    // The screen in pixels; a portrait phone screen until the back end reports its own.
    Vector2 screenSize() const { return screen; }
    float screenWidth() const { return screen.x; }
    float screenHeight() const { return screen.y; }

private:
    struct ButtonState {
        bool held = false;
        bool down = false;
        bool up = false;
    };
    static constexpr int kKeyCount = static_cast<int>(KeyCode::Count);

    // False when the event must wait for the next frame.
    bool Apply(const InputEvent& event);
    bool ApplyTouch(const InputEvent& event);
    static bool ApplyButton(ButtonState& state, bool press);
    bool WaitsBehindDeferred(const InputEvent& event) const;
    Touch* FindLiveTouch(int fingerId);

    std::vector<Touch> touches;
    std::array<ButtonState, kMouseButtons> mouseButtons{};
    std::array<ButtonState, kKeyCount> keys{};
    Vector2 pointer{0, 0};
    Vector2 screen{1080, 1920};
    std::vector<InputEvent> deferred;
    std::vector<InputEvent> replaying;
};

}  // namespace engine
