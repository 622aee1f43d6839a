#pragma once

#include <optional>
#include <string_view>

namespace engine {
class World;
}  // namespace engine

namespace platform {
class DevOverlay;
}  // namespace platform

// The game's window in the developer panel: where the game stands (state, mode and round), a button for each
// developer action the game can take now (the same table the developer keys run, so the two never disagree),
// the live bands and the profile. The actions come first, so they are in reach without scrolling.
// Everything it reads may be missing (before start-up, between scenes); it then says so and offers nothing.
class DevGamePanel {
public:
    // A rectangle in the panel's screen pixels.
    struct ButtonRect {
        float minX = 0;
        float minY = 0;
        float maxX = 0;
        float maxY = 0;
    };

    static void AddTo(platform::DevOverlay& overlay);

    // Draws into the current ImGui window. An action pressed here runs after the panel is drawn.
    static void Draw(engine::World& world);

    // Where the last Draw put the button of the action with that label; nothing when it did not offer it. Lets a
    // test, or anything that drives the panel by pointer, find a button by its label.
    static std::optional<ButtonRect> LastButtonRect(std::string_view label);
};
