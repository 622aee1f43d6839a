#pragma once

#include "modes/ChopMode.h"

// The chop mode, the reference mode of the game: ChopMode's sequence as it stands. The fighter stands before a
// stack of plates on a platform, one platform and stack per round, the platforms in a row that slides past him.
// The power meter swings; a tap judges the meter value: "perfect" is one charged head-butt that breaks the whole
// round, "good" a quick series of chops dealing the meter value times the player's force from the top plate
// down, anything else one chop that stops on the top plate and loses the level. A round without live plates
// slides on to the next; clearing the last round wins the level. A lost level offers a revive after more than
// one successful tap.
//
// The kick and tower modes derive from this one and replace the hooks of ChopMode that their rules change.
class Mode_0 : public ChopMode {
public:
    Mode_0() = default;
    Mode_0(const Mode_0& other) = default;

    // One or two "good" bands and one "perfect" band, drawn anew for every tap.
    void SetRoundData(int roundLevel) override;
};
