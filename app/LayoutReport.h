#pragma once

#include "engine/ui/RectTransform.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Where things are on the screen in one frame, in pixels from the lower-left corner: the fighter and the
// current target (the stack, the tower, the ring or the kick plates) as the game camera projects them, and the
// interface elements the player reads over the play (the meter, the bars, the counters) or the menu's blocks.
// The screenshot tests read it to check that what the player plays with is in view and clear of the interface.
struct LayoutReport {
    int screenWidth = 0;
    int screenHeight = 0;
    // "None", "Gaming" or "Pause".
    std::string state;
    // The class of the mode being shown or played; empty before the first menu.
    std::string mode;
    // A level is being played and has not ended.
    bool inPlay = false;
    // The play stand of the game camera ("Gaming", "GamingFar", "GamingLeft") the camera rests at; empty while
    // it glides or looks elsewhere.
    std::string stand;
    // No camera glide runs and no round slides in or waits to: the view the player plays in.
    bool settled = false;
    // Whether the menu panel is up.
    bool menu = false;
    // Absent when nothing of it is drawn.
    std::optional<engine::Rect> fighter;
    std::optional<engine::Rect> target;
    // Every visible interface element of the list, by name.
    std::vector<std::pair<std::string, engine::Rect>> interface;

    // The report of the current frame of the running game.
    static LayoutReport Of();
    // One JSON object; rectangles as [left, bottom, right, top].
    std::string ToJson() const;
};
