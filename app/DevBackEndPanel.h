#pragma once

#include <optional>
#include <string_view>

namespace engine {
class World;
}  // namespace engine

namespace platform {
class DevOverlay;
}  // namespace platform

// The back-end panel of the main scene (BackEnd_Ctrl) in the developer overlay: its level field with the two
// step buttons and the button that makes it the level played next, the money and experience fields with the
// buttons that add them, and the reset of the profile with a reload of the game. The fields are the panel's own
// text fields, so the overlay and the component always show the same text. Without a back-end panel in the
// scene it says so and offers nothing.
class DevBackEndPanel {
public:
    // A rectangle in the panel's screen pixels.
    struct Rect {
        float minX = 0;
        float minY = 0;
        float maxX = 0;
        float maxY = 0;
    };

    // The labels of the panel's controls, for whatever drives it by pointer.
    static constexpr std::string_view kLevelField = "level";
    static constexpr std::string_view kLevelDown = "-";
    static constexpr std::string_view kLevelUp = "+";
    static constexpr std::string_view kSetLevel = "Set level";
    static constexpr std::string_view kMoneyField = "money";
    static constexpr std::string_view kAddMoney = "Add money";
    static constexpr std::string_view kExperienceField = "experience";
    static constexpr std::string_view kAddExperience = "Add experience";
    static constexpr std::string_view kReset = "Reset profile and reload";

    static void AddTo(platform::DevOverlay& overlay);

    // Draws into the current ImGui window. A press runs after the panel is drawn.
    static void Draw(engine::World& world);

    // Where the last Draw put the control with that label; nothing when it was not drawn.
    static std::optional<Rect> LastRect(std::string_view label);
};
