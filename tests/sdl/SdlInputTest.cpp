/*
 * Feeds hand-made SDL events to the input adapter and checks what the engine's input then reports;
 * no window is opened. Handle takes the events in, and ReadInput makes them visible as one frame's
 * input, so each check of the state follows a read. Press and release edges belong to a single
 * read, which is why a test reads between a press and its release. The fixture's surface has two
 * pixels to a point, so a position that was not scaled shows up at once.
 */
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "platform/sdl/SdlInput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using engine::KeyCode;
using engine::Vector2;

// x and y are window points counted from the top left. `which` names the mouse; SDL_TOUCH_MOUSEID
// there marks an event SDL made from a touch.
SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    event.button.which = which;
    return event;
}

// x and y are shares of the window from 0 to 1, with y counted from the top, so no window size is
// involved. The touch device is the same for all fingers; only `finger` tells them apart.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

// Only the key code is filled in, not the scancode, so the mapping under test goes by key code. A
// nonzero `repeat` marks the system's auto-repeat of a held key.
SDL_Event Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    event.key.repeat = repeat;
    return event;
}

// A window of 540 x 960 points drawn at twice that many pixels, as on a high-DPI screen.
class SdlInputTest : public ::testing::Test {
protected:
    engine::World world;
    platform::SdlInput sdl{world, 540, 960, 1080, 1920};
    // Refers to the input that `sdl` owns, so it must stay declared after it.
    engine::Input& input = sdl.input();
};

TEST_F(SdlInputTest, IsTheWorldsInputWhileAliveAndStartsAtTheDrawableSize) {
    EXPECT_EQ(world.GetService<engine::Input>(), &input);
    sdl.ReadInput();
    EXPECT_EQ(input.screenSize(), Vector2(1080, 1920));
    {
        // A second world, so that the short-lived adapter does not disturb the service the fixture
        // registered in its own.
        engine::World other;
        { platform::SdlInput passing(other, 10, 10, 10, 10); }
        EXPECT_EQ(other.GetService<engine::Input>(), nullptr);
    }
}

TEST_F(SdlInputTest, MousePositionsAreScaledToPixelsAndCountedFromTheBottom) {
    struct Case {
        int x, y;
        Vector2 expected;
    };
    // Doubled to pixels, then flipped as 1920 - 1 - y: point 959 becomes pixel 1918 and so 1, and
    // point 0 becomes 1919, the topmost row.
    const Case cases[] = {{0, 0, {0, 1919}}, {10, 959, {20, 1}}, {270, 480, {540, 959}}};
    for (const Case& c : cases) {
        sdl.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, c.x, c.y));
        sdl.ReadInput();
        EXPECT_EQ(input.mousePosition(), c.expected) << c.x << ", " << c.y;
        EXPECT_TRUE(input.GetMouseButtonDown(0));
        // Released and read in every round, so that the next case's press is a new one and
        // GetMouseButtonDown sees it.
        sdl.Handle(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, c.x, c.y));
        sdl.ReadInput();
        EXPECT_TRUE(input.GetMouseButtonUp(0));
    }
}

TEST_F(SdlInputTest, ButtonsMapToTheEnginesNumbering) {
    // SDL counts left 1, middle 2, right 3, while the engine has right before middle, so
    // subtracting one would swap the last two.
    const std::pair<Uint8, int> cases[] = {{SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2}};
    for (const auto& [button, expected] : cases) {
        sdl.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, button, 5, 5));
        sdl.ReadInput();
        EXPECT_TRUE(input.GetMouseButton(expected)) << int{button};
        sdl.Handle(MouseButton(SDL_MOUSEBUTTONUP, button, 5, 5));
        sdl.ReadInput();
    }
}

TEST_F(SdlInputTest, TouchesGetFingerIdsInTheOrderTheyGoDown) {
    sdl.Handle(Finger(SDL_FINGERDOWN, 77, 0.25f, 0.75f));
    sdl.Handle(Finger(SDL_FINGERDOWN, 12, 0.5f, 0.5f));
    sdl.ReadInput();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    // Touches have no pixel row to flip, so there is no minus one as with the mouse: 0.25 * 1080 =
    // 270 and (1 - 0.75) * 1920 = 480.
    EXPECT_EQ(input.GetTouch(0).position, Vector2(270, 480));
    EXPECT_EQ(input.GetTouch(1).fingerId, 1);
    EXPECT_EQ(input.GetTouch(1).position, Vector2(540, 960));

    // The first finger lifts; a new one takes the lowest free id.
    sdl.Handle(Finger(SDL_FINGERUP, 77, 0.25f, 0.75f));
    // The lift gets a read of its own, so that the end of the old touch and the start of the new
    // one, which share id 0, do not meet in one frame.
    sdl.ReadInput();
    sdl.Handle(Finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f));
    sdl.Handle(Finger(SDL_FINGERMOTION, 12, 0.5f, 0.25f));
    sdl.ReadInput();
    // Looked up by finger id rather than by index, as the order of the list may differ after a
    // lift. Finger 12 must have kept id 1.
    ASSERT_NE(input.FindTouch(0), nullptr);
    EXPECT_EQ(input.FindTouch(0)->phase, engine::TouchPhase::Began);
    EXPECT_EQ(input.FindTouch(0)->position, Vector2(108, 1728));
    ASSERT_NE(input.FindTouch(1), nullptr);
    EXPECT_EQ(input.FindTouch(1)->position, Vector2(540, 1440));
    EXPECT_EQ(sdl.fingersDown(), 2);
}

// SDL can send a mouse event alongside a touch; letting both through would count one tap twice.
TEST_F(SdlInputTest, MouseEventsMadeUpFromTouchesAreDropped) {
    sdl.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100, SDL_TOUCH_MOUSEID));
    sdl.ReadInput();
    EXPECT_FALSE(input.GetMouseButton(0));
}

TEST_F(SdlInputTest, LosingFocusCancelsTheFingersStillDown) {
    sdl.Handle(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    sdl.ReadInput();
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    sdl.Handle(lost);
    sdl.ReadInput();
    // The cancelled touch stays listed for this read so that the game can see it end, though the
    // adapter already counts no finger as down.
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, engine::TouchPhase::Canceled);
    EXPECT_EQ(sdl.fingersDown(), 0);
}

TEST_F(SdlInputTest, KeysMapToEngineKeysAndRepeatsAreNotNewPresses) {
    const std::pair<SDL_Keycode, KeyCode> cases[] = {
        {SDLK_a, KeyCode::A},
        {SDLK_z, KeyCode::Z},
        {SDLK_0, KeyCode::Alpha0},
        {SDLK_9, KeyCode::Alpha9},
        {SDLK_F1, KeyCode::F1},
        {SDLK_F12, KeyCode::F12},
        {SDLK_KP_7, KeyCode::Keypad7},
        {SDLK_SPACE, KeyCode::Space},
        {SDLK_ESCAPE, KeyCode::Escape},
        {SDLK_RETURN, KeyCode::Return},
        {SDLK_LEFT, KeyCode::LeftArrow},
        {SDLK_BACKQUOTE, KeyCode::None},
    };
    // The last case has no engine key and must come out as None, not as some neighbouring key.
    for (const auto& [sdlKey, key] : cases) EXPECT_EQ(platform::SdlInput::TranslateKey(sdlKey), key) << sdlKey;

    sdl.Handle(Key(SDL_KEYDOWN, SDLK_SPACE));
    sdl.ReadInput();
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Space));
    // No key-up came in between, so the key is still held, but a repeat must not raise a second
    // press edge.
    sdl.Handle(Key(SDL_KEYDOWN, SDLK_SPACE, 1));
    sdl.ReadInput();
    EXPECT_TRUE(input.GetKey(KeyCode::Space));
    EXPECT_FALSE(input.GetKeyDown(KeyCode::Space));
    sdl.Handle(Key(SDL_KEYUP, SDLK_SPACE));
    sdl.ReadInput();
    EXPECT_TRUE(input.GetKeyUp(KeyCode::Space));
}

TEST_F(SdlInputTest, WhatThePanelHoldsIsNotPressedButIsAlwaysReleased) {
    // The second argument of Handle says the panel holds the pointer, mouse and touch alike; the
    // third, used for the key below, says it holds the keyboard.
    sdl.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5), true);
    sdl.Handle(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), true);
    sdl.Handle(Key(SDL_KEYDOWN, SDLK_a), false, true);
    sdl.ReadInput();
    EXPECT_FALSE(input.GetMouseButton(0));
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_FALSE(input.GetKey(KeyCode::A));

    // This press reaches the game, but the panel holds the mouse by the time of the release. Were
    // the release dropped too, the button would stay down for the game.
    sdl.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5));
    sdl.ReadInput();
    sdl.Handle(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 5), true);
    sdl.ReadInput();
    EXPECT_TRUE(input.GetMouseButtonUp(0));
}

TEST_F(SdlInputTest, TypedTextReachesTheInput) {
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::snprintf(typed.text.text, sizeof(typed.text.text), "%s", "ab");
    sdl.Handle(typed);
    // A character of three bytes in UTF-8. Both events come before one read, so their text must be
    // joined in order with no byte lost.
    std::snprintf(typed.text.text, sizeof(typed.text.text), "%s", "ไ");
    sdl.Handle(typed);
    sdl.ReadInput();
    EXPECT_EQ(std::string(input.typedText.begin(), input.typedText.end()), "abไ");
}

TEST_F(SdlInputTest, ANewSurfaceSizeBecomesTheScreenAndTheCanvasScale) {
    // Here world.Step does the reading through this hook, so input and canvas are updated in the
    // same step, as in a running game.
    world.hooks().readInput = [this] { sdl.ReadInput(); };
    engine::Node* node = world.CreateNode("Canvas");
    node->SetActive(false);
    node->AddComponent<engine::CanvasScaler>()->referenceResolution = Vector2(1080, 1920);
    auto* canvas = node->AddComponent<engine::Canvas>();
    node->SetActive(true);
    world.Step(0.016f);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);

    // Still two pixels to a point, but a smaller screen: the canvas scale falls to 720 / 1080, two
    // thirds.
    sdl.SetSurface(360, 640, 720, 1280);
    world.Step(0.016f);
    EXPECT_EQ(input.screenSize(), Vector2(720, 1280));
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 720.0f / 1080.0f);
    // Positions follow the new scale as well.
    sdl.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 180, 0));
    world.Step(0.016f);
    // 180 * 2 = 360, and the top row is 1280 - 1 = 1279; the old height would give 1919.
    EXPECT_EQ(input.mousePosition(), Vector2(360, 1279));
}

}  // namespace
