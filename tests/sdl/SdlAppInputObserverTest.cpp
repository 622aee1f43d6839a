#include "tests/sdl/SdlTestSupport.h"

#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "platform/sdl/SdlApp.h"
#include "platform/sdl/SdlInput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using engine::InputEvent;
using engine::KeyCode;
using Kind = engine::InputEvent::Kind;

struct Stamped {
    std::int64_t frame;
    InputEvent event;
};

// SDL_PushEvent returns 1 only when the event was really queued; 0 means that a filter dropped it.
// The event is zeroed first, so fields not set here hold no chance values.
void PushKey(Uint32 type, SDL_Keycode key) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// Events that come through the window's own queue reach the observer in the frame that feeds them, as a
// recording of a person's session needs.
TEST(SdlAppInputObserver, EventsFromTheWindowsQueueAreObservedInTheFrameThatFeedsThem) {
    sdltest::KeepGlDriverLoaded();
    engine::World world;
    platform::SdlOptions options = sdltest::OffscreenOptions();
    platform::SdlApp app(world, options);
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    // Whatever the window said about itself on opening is not part of this check.
    app.RunFrame();

    std::int64_t frame = 0;
    std::vector<Stamped> seen;
    app.input()->SetObserver([&](const InputEvent& event) { seen.push_back({frame, event}); });
    PushKey(SDL_KEYDOWN, SDLK_SPACE);
    app.RunFrame();
    EXPECT_TRUE(world.GetService<engine::Input>()->GetKeyDown(KeyCode::Space));
    frame = 1;
    app.RunFrame();
    frame = 2;
    PushKey(SDL_KEYUP, SDLK_SPACE);
    PushKey(SDL_KEYDOWN, SDLK_a);
    app.RunFrame();

    ASSERT_EQ(seen.size(), 3u);
    const Stamped expected[] = {{0, {Kind::KeyDown, static_cast<int>(KeyCode::Space), {}}},
                                {2, {Kind::KeyUp, static_cast<int>(KeyCode::Space), {}}},
                                {2, {Kind::KeyDown, static_cast<int>(KeyCode::A), {}}}};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].frame, expected[i].frame) << "event " << i;
        EXPECT_EQ(seen[i].event.kind, expected[i].event.kind) << "event " << i;
        EXPECT_EQ(seen[i].event.id, expected[i].event.id) << "event " << i;
    }
    app.input()->SetObserver(nullptr);
}

}  // namespace
