#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Node.h"

// Stand-in for the breakable plate actor, holding only what the level and round queries read. The plate actor
// replaces it in RoundData's plate list when it exists; its fields keep these names and meanings.
struct PlateRecord {
    int fullHp = 1;
    // May go to 0 or below on the final break.
    int hp = 1;
    // True while the plate belongs to the round being played and can still be changed by strikes.
    bool active = false;
    // Index of the round the plate belongs to.
    int round = 0;
    // The lowest point of the plate; rounds sort their plates by its world position. May be absent.
    engine::Node* bottom = nullptr;

    // The world position of `bottom`, or the origin when it is absent.
    engine::Vector3 BottomPosition() const { return bottom ? bottom->position() : engine::Vector3(0, 0, 0); }
};
