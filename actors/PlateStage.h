#pragma once

#include "engine/audio/AudioClip.h"

#include <optional>
#include <string_view>

// What a plate asks of the stage it is broken on: the clips of its voices and whether its debris falls in the
// scene being played. The game manager implements it and stores itself in `instance` while it is awake, so the
// plates need nothing above their own folder; without one a plate plays silence and its debris keeps the
// gravity it was authored with.
class PlateStage {
public:
    static inline PlateStage* instance = nullptr;

    virtual ~PlateStage() = default;

    // The clip `name` of the voice group `group`, or nullptr when the voice table lacks it.
    virtual engine::AudioClipRef PlateVoice(std::string_view group, std::string_view name) const = 0;
    // Whether freed debris falls in the current scene; none while no scene is set.
    virtual std::optional<bool> DebrisGravity() const = 0;
};
