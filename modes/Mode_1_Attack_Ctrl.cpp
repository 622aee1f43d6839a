#include "modes/Mode_1_Attack_Ctrl.h"

#include "actors/Plate_Ctrl.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"

#include <algorithm>

engine::Collider* Mode_1_Attack_Ctrl::OwnCollider() {
    if (!currentCollider) currentCollider = node()->GetComponent<engine::Collider>();
    return currentCollider;
}

void Mode_1_Attack_Ctrl::SetZoneEnabled(bool value) {
    if (engine::Collider* collider = OwnCollider()) collider->SetEnabled(value);
}

bool Mode_1_Attack_Ctrl::ZoneEnabled() {
    engine::Collider* collider = OwnCollider();
    return collider && collider->enabled();
}

void Mode_1_Attack_Ctrl::OnTriggerStay(engine::Collider& other) {
    // A disabled collider takes no part in the physics, so contacts reach here only while the chop is on.
    auto* plate = other.node()->GetComponent<Plate_Ctrl>();
    if (!plate || plate->hp <= 0) return;
    if (std::find(currentPlates.begin(), currentPlates.end(), plate) == currentPlates.end())
        currentPlates.push_back(plate);
}
