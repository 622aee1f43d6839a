/*
 * Forwards animation clip events to the fighter. Each handler fetches the unit through unit_Ctrl()
 * and raises that unit's matching event, so the handlers share just the cached pointer.
 */
#include "actors/Anime_Ctrl_0.h"

#include "actors/Unit_Ctrl.h"
#include "engine/scene/Node.h"

#include <string>
#include <vector>

Unit_Ctrl* Anime_Ctrl_0::unit_Ctrl() {
    // A failed lookup leaves the pointer null, so the next event searches the parents again
    // instead of remembering the miss.
    if (!_unit_Ctrl) _unit_Ctrl = node()->GetComponentInParent<Unit_Ctrl>();
    return _unit_Ctrl;
}

// The kick clip's key times carry no wait of their own, so the fighter's handlers get fixed ones.
void Anime_Ctrl_0::AttackReadyEvent() {
    if (Unit_Ctrl* unit = unit_Ctrl()) RaiseUnitEvent(unit->attackReadyEvent, 5.0f);
}

void Anime_Ctrl_0::AttackTopEvent() {
    if (Unit_Ctrl* unit = unit_Ctrl()) RaiseUnitEvent(unit->attackTopEvent, 2.0f);
}

void Anime_Ctrl_0::AttackFallEvent() {
    if (Unit_Ctrl* unit = unit_Ctrl()) RaiseUnitEvent(unit->attackFallEvent);
}

void Anime_Ctrl_0::AttackBottomEvent() {
    if (Unit_Ctrl* unit = unit_Ctrl()) {
        RaiseUnitEvent(unit->attackBottomEvent, std::string("broken"), std::vector<std::string>());
    }
}

void Anime_Ctrl_0::AttackFinishEvent() {
    if (Unit_Ctrl* unit = unit_Ctrl()) RaiseUnitEvent(unit->attackFinishEvent);
}
