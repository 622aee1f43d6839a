#pragma once

#include "actors/Unit_Ctrl.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/scene/Component.h"

// The fighter's tuning holder: which unit is the player's fighter, and the curve that shapes every wind-up and
// every curved swing of its attacks. One per scene; reached through `instance`, which Awake sets and OnDestroy
// clears.
class Player_Data : public engine::Component {
public:
    static inline Player_Data* instance = nullptr;

    // The fighter, set in the scene.
    Unit_Ctrl* player_Ctrl = nullptr;
    // Over [0, 1]: the share of a swing's way done for the share of its time gone.
    engine::AnimationCurve hitCurve;

    void Awake() override;
    void OnDestroy() override;

    template <class V>
    void Fields(V& v) {
        v("player_Ctrl", player_Ctrl);
        v("hitCurve", hitCurve);
    }
};
