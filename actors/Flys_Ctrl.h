#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <vector>

class Fly_Ctrl;

// A little swarm of flat flies buzzing round a point half a unit above this anchor on random curved legs.
// Each time the anchor becomes active the swarm starts anew with 0 to 3 flies, reusing the flies it made before
// (they are children of the anchor, kept hidden when not needed); while it is active every shown fly takes one
// step per frame.
//
// The curve points are drawn in the anchor's own space, round its origin, so a swarm buzzes round its anchor
// wherever the anchor stands (the city stands far from the world's origin).
//
// Draws come from the world's generator.
class Flys_Ctrl : public engine::Component {
public:
    std::vector<Fly_Ctrl*> Flys;
    Fly_Ctrl* fly_prefab = nullptr;

    Flys_Ctrl() = default;
    // A copy takes the template; it makes its own flies.
    Flys_Ctrl(const Flys_Ctrl& other) : Component(other), fly_prefab(other.fly_prefab) {}

    void OnEnable() override;
    void Update() override;

    template <class V>
    void Fields(V& v) {
        v("fly_prefab", fly_prefab);
    }

private:
    void StartUp();
    // The next leg of `fly`, from where its last one ended.
    void NewLeg(Fly_Ctrl& fly);
    // A random point near the anchor's centre, drawn x, then y, then z.
    engine::Vector3 RandomPointNearAnchor();
    // The leg's control point, opposite the anchor from the chord between `start` and `end`.
    static engine::Vector3 Handle(const engine::Vector3& start, const engine::Vector3& end);
    float LegSpeed();
    Fly_Ctrl* MakeFly();
};
