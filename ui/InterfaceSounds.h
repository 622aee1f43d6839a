#pragma once

#include <string_view>

namespace engine {
class Node;
}

// The interface's own sounds, from the voice group "interface" of the game manager's sound table: a click for
// every button press, a chime for each coin or diamond that reaches its counter, a jingle when the settlement
// card shows a won or a lost level, and the city's building wave as a new scene grows. Each plays on a channel named
// after its clip, closed for a moment after each play so that a shower of coins is one run of chimes and not a
// roar. With the sound option off none of them starts.
namespace interface_sounds {

inline constexpr std::string_view kClick = "ui_Click";
inline constexpr std::string_view kCoin = "coin_Pickup";
inline constexpr std::string_view kDiamond = "diamond_Pickup";
inline constexpr std::string_view kWin = "level_Win";
inline constexpr std::string_view kLose = "level_Lose";
inline constexpr std::string_view kBuild = "city_Build";

// Plays the clip of the "interface" group named `clip`; nothing when the table or the sound output is missing.
void Play(std::string_view clip);
// Makes every button under `root`, inactive ones included, click when it is pressed.
void ClickEveryButtonUnder(engine::Node& root);

}  // namespace interface_sounds
