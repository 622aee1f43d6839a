/*
 * Handle and SetSurface append engine events to one pending list and typed bytes go to a second;
 * ReadInput drains both into the engine's Input once per frame. The finger table is different:
 * Handle changes it at once, so fingersDown can be ahead of what the engine has been fed.
 * Positions are converted as they are queued, with the sizes held at that moment, so a resize has
 * to reach SetSurface before the pointer events that follow it.
 */
#include "platform/sdl/SdlInput.h"

#include "engine/scene/World.h"

#include <algorithm>

namespace platform {

namespace {

using engine::InputEvent;
using engine::KeyCode;

// SDL's buttons to the engine's: 0 left, 1 right, 2 middle; -1 for the rest.
int TranslateButton(Uint8 button) {
    // SDL numbers left, middle and right 1, 2 and 3, so subtracting one would swap the middle and
    // right buttons.
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

SdlInput::SdlInput(engine::World& owner, int windowW, int windowH, int drawableW, int drawableH)
    : world(owner), windowWidth(windowW), windowHeight(windowH), drawableWidth(drawableW), drawableHeight(drawableH) {
    pending.reserve(64);
    pendingText.reserve(64);
    // Set directly rather than queued, so that the size is known before the first ReadInput.
    state.SetScreenSize(std::max(drawableWidth, 1), std::max(drawableHeight, 1));
    world.SetService<engine::Input>(&state);
}

SdlInput::~SdlInput() {
    // An Input registered by someone else in the meantime is left in place.
    if (world.GetService<engine::Input>() == &state) world.SetService<engine::Input>(nullptr);
}

void SdlInput::SetSurface(int windowW, int windowH, int drawableW, int drawableH) {
    // Compared before the members are overwritten. A change of the window's points alone queues
    // nothing but still alters FromWindow's scale.
    const bool resized = drawableW != drawableWidth || drawableH != drawableHeight;
    windowWidth = windowW;
    windowHeight = windowH;
    drawableWidth = drawableW;
    drawableHeight = drawableH;
    if (resized) Queue(InputEvent::Kind::ScreenSize, 0, engine::Vector2(drawableW, drawableH));
}

// With a 540 x 960 window on a 1080 x 1920 drawable both scales are 2: the point (10, 0) becomes
// (20, 1919) and (10, 959) becomes (20, 1). A window size of 0 scales by 1 instead of dividing by
// zero.
engine::Vector2 SdlInput::FromWindow(float x, float y) const {
    const float scaleX = windowWidth > 0 ? static_cast<float>(drawableWidth) / static_cast<float>(windowWidth) : 1.0f;
    const float scaleY =
        windowHeight > 0 ? static_cast<float>(drawableHeight) / static_cast<float>(windowHeight) : 1.0f;
    // The top row of points is the top row of pixels: drawableHeight - 1 from the bottom.
    return {x * scaleX, static_cast<float>(drawableHeight) - 1.0f - y * scaleY};
}

// On a 1080 x 1920 drawable the touch (0.5, 0.25) becomes (540, 1440).
engine::Vector2 SdlInput::FromTouch(float x, float y) const {
    // Touch positions are fractions of the window, top down.
    return {x * static_cast<float>(drawableWidth), (1.0f - y) * static_cast<float>(drawableHeight)};
}

int SdlInput::FindFinger(SDL_TouchID touch, SDL_FingerID finger) const {
    for (int i = 0; i < kMaxFingers; ++i) {
        const Finger& f = fingers[static_cast<std::size_t>(i)];
        // A released slot keeps its old ids, so `down` has to be tested as well.
        if (f.down && f.touch == touch && f.finger == finger) return i;
    }
    return -1;
}

int SdlInput::fingersDown() const {
    return static_cast<int>(std::count_if(fingers.begin(), fingers.end(), [](const Finger& f) { return f.down; }));
}

void SdlInput::Queue(InputEvent::Kind kind, int id, engine::Vector2 position) {
    pending.push_back({kind, id, position});
}

void SdlInput::Handle(const SDL_Event& event, bool pointerTaken, bool keyboardTaken) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || pointerTaken) return;
            Queue(InputEvent::Kind::MouseMove, 0,
                  FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) return;
            const bool press = event.type == SDL_MOUSEBUTTONDOWN;
            const int button = TranslateButton(event.button.button);
            // Only presses are held back by pointerTaken: a button pressed in the game and let go
            // over the overlay still gets its move and its release.
            if (button < 0 || (press && pointerTaken)) return;
            // The press lands where the pointer is, even if no motion came before it.
            Queue(InputEvent::Kind::MouseMove, 0,
                  FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            Queue(press ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp, button, {});
            return;
        }
        case SDL_FINGERDOWN: {
            // A second down for a finger already held is ignored, so one finger cannot take two
            // slots.
            if (pointerTaken || FindFinger(event.tfinger.touchId, event.tfinger.fingerId) >= 0) return;
            auto free = std::find_if(fingers.begin(), fingers.end(), [](const Finger& f) { return !f.down; });
            // With all ten slots taken the new finger is ignored; its later motion and up find no
            // slot and are dropped too.
            if (free == fingers.end()) return;
            *free = Finger{event.tfinger.touchId, event.tfinger.fingerId, true};
            Queue(InputEvent::Kind::TouchDown, static_cast<int>(free - fingers.begin()),
                  FromTouch(event.tfinger.x, event.tfinger.y));
            return;
        }
        case SDL_FINGERMOTION: {
            const int id = FindFinger(event.tfinger.touchId, event.tfinger.fingerId);
            if (id >= 0) Queue(InputEvent::Kind::TouchMove, id, FromTouch(event.tfinger.x, event.tfinger.y));
            return;
        }
        case SDL_FINGERUP: {
            const int id = FindFinger(event.tfinger.touchId, event.tfinger.fingerId);
            if (id < 0) return;
            // The slot is free at once, so a touch later in the same frame can reuse the id. The
            // queue's order keeps this TouchUp ahead of that TouchDown.
            fingers[static_cast<std::size_t>(id)].down = false;
            Queue(InputEvent::Kind::TouchUp, id, FromTouch(event.tfinger.x, event.tfinger.y));
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool press = event.type == SDL_KEYDOWN;
            // Key repeats are dropped, so holding a key gives one KeyDown. A release passes even
            // while keyboardTaken is set.
            if (press && (event.key.repeat || keyboardTaken)) return;
            const KeyCode key = TranslateKey(event.key.keysym.sym);
            if (key == KeyCode::None) return;
            Queue(press ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, static_cast<int>(key), {});
            return;
        }
        case SDL_TEXTINPUT:
            if (keyboardTaken) return;
            for (const char* c = event.text.text; *c; ++c) pendingText.push_back(*c);
            return;
        case SDL_WINDOWEVENT:
            // A lost focus would leave fingers down for ever: SDL sends no ups for them.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                for (int i = 0; i < kMaxFingers; ++i) {
                    Finger& f = fingers[static_cast<std::size_t>(i)];
                    if (!f.down) continue;
                    // Freed here as well, so an up that does arrive later finds no slot and cannot
                    // end the same touch twice.
                    f.down = false;
                    Queue(InputEvent::Kind::TouchCancel, i, {});
                }
            }
            return;
        default: return;
    }
}

void SdlInput::ReadInput() {
    state.BeginFrame();
    for (const InputEvent& event : pending) {
        state.Feed(event);
        // Runs inside the loop over `pending`: an observer that called Handle could grow the
        // vector and invalidate the iteration.
        if (observer) observer(event);
    }
    pending.clear();
    if (!pendingText.empty()) {
        // FeedText gets a bare pointer, so the bytes need a terminator; clear() removes it again.
        // All of a frame's text is fed as one string after the events, so its order relative to
        // key presses is not kept.
        pendingText.push_back('\0');
        state.FeedText(pendingText.data());
        pendingText.clear();
    }
}

KeyCode SdlInput::TranslateKey(SDL_Keycode key) {
    // The three ranges are mapped by offset, which needs KeyCode to number its letters, digits and
    // F keys without gaps, as SDL does. SDLK_d is 3 past SDLK_a and so gives A + 3.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    // The keypad digits are listed singly because SDL places KP_0 after KP_9, so an offset from
    // KP_0 would not work.
    switch (key) {
        case SDLK_KP_0: return KeyCode::Keypad0;
        case SDLK_KP_1: return KeyCode::Keypad1;
        case SDLK_KP_2: return KeyCode::Keypad2;
        case SDLK_KP_3: return KeyCode::Keypad3;
        case SDLK_KP_4: return KeyCode::Keypad4;
        case SDLK_KP_5: return KeyCode::Keypad5;
        case SDLK_KP_6: return KeyCode::Keypad6;
        case SDLK_KP_7: return KeyCode::Keypad7;
        case SDLK_KP_8: return KeyCode::Keypad8;
        case SDLK_KP_9: return KeyCode::Keypad9;
        case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
        case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        default: return KeyCode::None;
    }
}

}  // namespace platform
