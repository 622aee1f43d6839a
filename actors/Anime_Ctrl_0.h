#pragma once

#include "engine/scene/Component.h"

class Unit_Ctrl;

// Receives the events of the figure's animation clips (the kick raises them) and passes them on as the fighter's
// attack events. Sits on the figure's root object, beside its animator; the fighter is the first Unit_Ctrl found
// on this object or above it, looked up on first use. Each operation does nothing when there is no fighter or the
// event is not bound.
class Anime_Ctrl_0 : public engine::Component {
public:
    Anime_Ctrl_0() = default;
    // A copy looks its fighter up afresh.
    Anime_Ctrl_0(const Anime_Ctrl_0& other) : engine::Component(other) {}

    Unit_Ctrl* unit_Ctrl();

    // attackReadyEvent(5), attackTopEvent(2), attackFallEvent, attackBottomEvent("broken", no texts),
    // attackFinishEvent.
    void AttackReadyEvent();
    void AttackTopEvent();
    void AttackFallEvent();
    void AttackBottomEvent();
    void AttackFinishEvent();

private:
    Unit_Ctrl* _unit_Ctrl = nullptr;
};
