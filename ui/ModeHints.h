#pragma once

#include "engine/scene/Component.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class Graphic;
}

// A first-time hint for each mode whose input or rounds differ from the chop: one localized line over the meter
// when a level of that mode starts for the first time for this profile, shown for a few seconds of real time and
// faded out. It listens to the game manager's levelStartEvent; nothing of the level waits for it or depends on it.
//
// Which hints were shown is kept in the key-value store, one key per mode ("hintShown.<mode>", kept out of the
// profile's record). A store that cannot say whether a hint was shown shows nothing and writes nothing.
//
// Interface elements: "Game_Panel"/"ModeHint_Case" (its graphics fade) with its descendant "ModeHint_Text".
class ModeHints : public engine::Component {
public:
    static inline ModeHints* instance = nullptr;

    static constexpr float kShowSeconds = 3.5f;
    static constexpr float kFadeInSeconds = 0.25f;
    static constexpr float kFadeOutSeconds = 0.5f;

    // The localization id of the hint of a mode, by its mode object's name; empty for a mode without one.
    static std::string_view HintOf(std::string_view mode);
    // The store key that remembers the hint of a mode was shown.
    static std::string KeyOf(std::string_view mode);

    // Shows the hint of `mode` (a mode object's name) if this profile has not seen it.
    void OnLevelStart(const std::string& mode);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Show(const std::string& text);

    // The hint's graphics with their authored opacity, gathered when it first shows.
    std::vector<std::pair<engine::Graphic*, float>> graphics;
};
