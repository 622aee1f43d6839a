/*
 * Checks what an observer of SdlInput hears, and when. Small builders make SDL events, Handle or
 * SetSurface takes them in, and ReadInput applies them to the engine's input and passes the
 * translated events to the observer. The fixture's Watch records those in a list, which
 * ExpectEvents compares with the expected one. An observer therefore has to be set before
 * ReadInput, and nothing is recorded until that call.
 */
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "platform/sdl/SdlInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::InputEvent;
using engine::KeyCode;
using engine::Vector2;
using Kind = engine::InputEvent::Kind;

SDL_Event Event(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    return event;
}

SDL_Event MouseButton(Uint32 type, int x, int y) {
    SDL_Event event = Event(type);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// SDL gives finger positions as fractions of the window, from 0 to 1 with y growing downwards, not
// in points.
SDL_Event Finger(Uint32 type, float x, float y) {
    SDL_Event event = Event(type);
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = 7;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

SDL_Event Key(Uint32 type, SDL_Keycode key) {
    SDL_Event event = Event(type);
    event.key.keysym.sym = key;
    return event;
}

// A window of 100 x 200 points drawn at the same size in pixels.
class SdlInputObserverTest : public ::testing::Test {
protected:
    // Declared before the input built on it, so the world is destroyed after it.
    engine::World world;
    platform::SdlInput sdl{world, 100, 200, 100, 200};
    std::vector<InputEvent> seen;

    void Watch() {
        sdl.SetObserver([this](const InputEvent& event) {
            // The engine's input already holds the event when the observer hears of it.
            if (event.kind == Kind::MouseDown) {
                EXPECT_TRUE(sdl.input().GetMouseButtonDown(event.id));
            }
            seen.push_back(event);
        });
    }
};

// The size check guards the indexing below. A failed ASSERT leaves only this helper, so the
// calling test goes on.
void ExpectEvents(const std::vector<InputEvent>& seen, const std::vector<InputEvent>& expected) {
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen[i].kind, expected[i].kind) << "event " << i;
        EXPECT_EQ(seen[i].id, expected[i].id) << "event " << i;
        EXPECT_EQ(seen[i].position, expected[i].position) << "event " << i;
    }
}

TEST_F(SdlInputObserverTest, SeesEveryFedEventTranslatedAndInFeedingOrder) {
    Watch();
    SDL_Event move = Event(SDL_MOUSEMOTION);
    move.motion.x = 10;
    move.motion.y = 20;
    sdl.Handle(move);
    sdl.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 30, 40));
    sdl.Handle(Finger(SDL_FINGERDOWN, 0.5f, 0.25f));
    sdl.Handle(Key(SDL_KEYDOWN, SDLK_SPACE));
    sdl.Handle(Key(SDL_KEYDOWN, SDLK_CAPSLOCK));
    sdl.SetSurface(100, 200, 300, 400);
    EXPECT_TRUE(seen.empty()) << "events are held until the frame reads them";

    sdl.ReadInput();
    // Mouse y is flipped as 200 - 1 - y, so 20 becomes 179 and 40 becomes 159. A press gives two
    // events, a move to its position and then the press without one. The touch lands at 0.5 * 100
    // and (1 - 0.25) * 200, and SDL's finger 7 becomes id 0. Caps Lock has no engine key here and
    // gives nothing.
    ExpectEvents(seen, {
                           {Kind::MouseMove, 0, Vector2(10, 179)},
                           {Kind::MouseMove, 0, Vector2(30, 159)},
                           {Kind::MouseDown, 0, {}},
                           {Kind::TouchDown, 0, Vector2(50, 150)},
                           {Kind::KeyDown, static_cast<int>(KeyCode::Space), {}},
                           {Kind::ScreenSize, 0, Vector2(300, 400)},
                       });
}

TEST_F(SdlInputObserverTest, SeesEachEventOnceAndNothingThatWasDropped) {
    Watch();
    // The extra argument marks the mouse as held by something else. Even the move that goes with a
    // press is dropped.
    sdl.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1), true);
    SDL_Event madeUp = MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1);
    madeUp.button.which = SDL_TOUCH_MOUSEID;
    sdl.Handle(madeUp);
    sdl.ReadInput();
    EXPECT_TRUE(seen.empty());

    sdl.Handle(Key(SDL_KEYUP, SDLK_a));
    sdl.ReadInput();
    // A second read without new events must not repeat the first one's.
    sdl.ReadInput();
    ExpectEvents(seen, {{Kind::KeyUp, static_cast<int>(KeyCode::A), {}}});
}

TEST_F(SdlInputObserverTest, AClearedObserverHearsNoMore) {
    Watch();
    sdl.SetObserver(nullptr);
    sdl.Handle(Key(SDL_KEYDOWN, SDLK_a));
    sdl.ReadInput();
    EXPECT_TRUE(seen.empty());
    // Removing the observer does not stop the input itself from taking the key.
    EXPECT_TRUE(sdl.input().GetKeyDown(KeyCode::A));
}

}  // namespace
