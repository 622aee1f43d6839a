#pragma once

namespace engine {
class World;
}  // namespace engine

namespace platform {
class DevOverlay;
}  // namespace platform

// The game's window in the developer panel: where the game stands (state, live bands, mode and round, the
// profile) and buttons for the developer keys' actions, so that they can be reached without a keyboard.
// Everything it reads may be missing (before start-up, between scenes); it then says so and offers nothing.
class DevGamePanel {
public:
    static void AddTo(platform::DevOverlay& overlay);

    static void Draw(engine::World& world);
};
