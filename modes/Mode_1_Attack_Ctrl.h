#pragma once

#include "engine/physics/ContactListener.h"
#include "engine/scene/Component.h"

#include <vector>

namespace engine {
class Collider;
}
class Plate_Ctrl;

// The trigger zone of the fighter's chop in the carousel modes. It sits on a node with a trigger collider; while
// that collider is enabled, every physics step adds each plate in contact that still has hit points to
// `currentPlates`, once. The carousel enables the collider when a chop starts and disables it when the next one
// may start; it reads and clears the list itself.
//
// The plates in the list are pooled scene objects: they are never destroyed during play, so the pointers stay
// valid until the mode clears the list.
class Mode_1_Attack_Ctrl : public engine::Component, public engine::TriggerListener {
public:
    // The zone's own collider, looked up on first use; nullptr when its node has none.
    engine::Collider* currentCollider = nullptr;
    // Plates the zone touched since the list was last cleared, in the order they were first touched.
    std::vector<Plate_Ctrl*> currentPlates;

    Mode_1_Attack_Ctrl() = default;
    // A copy is a fresh zone: it finds its own collider and has touched nothing.
    Mode_1_Attack_Ctrl(const Mode_1_Attack_Ctrl& other) : engine::Component(other) {}

    // Switches the zone's collider on or off; nothing without a collider.
    void SetZoneEnabled(bool value);
    bool ZoneEnabled();

    void OnTriggerStay(engine::Collider& other) override;

    template <class V>
    void Fields(V&) {}

private:
    engine::Collider* OwnCollider();
};
