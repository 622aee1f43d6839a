#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

class UnitPathFinding_Ctrl;

// One node of a city unit's loop, at its node's position. A node with an open time is a stop light: it lets
// units pass for `needIdleTime` seconds, then holds the units that come for `needWaitTime` seconds in a queue
// (each 2.4 units behind the one before it), then lets them go one after another, 0.64 s apart. A node whose
// open time is 0 or less is always open and never queues.
//
// It registers with PathFinding_Manager when it starts and is run by it once per frame. The releases are
// unnamed waits of Public_Ctrl in game time; they outlive neither the node nor the units they release.
class Path_Ctrl : public engine::Component {
public:
    float needIdleTime = 0;
    float idleTime = 0;
    float needWaitTime = 0;
    float waitTime = 0;
    // The marker colour of the scene tools; the game never reads it.
    engine::Color sphereColor{0, 1, 1, 1};
    // True from a release until the queue slots of the next closed phase have been handed out.
    bool canChangePassState = false;
    // The units whose current node this is, in the order they chose it (approaching or queued).
    std::vector<UnitPathFinding_Ctrl*> waitUnits;

    Path_Ctrl() = default;
    // A copy takes the authored times and colour; its phases and queue are its own.
    Path_Ctrl(const Path_Ctrl& other);

    bool canPass() const { return needIdleTime <= 0 || idleTime > 0; }

    // Where the unit at `sourcePos`, holding queue place `index`, should stop: the node itself while the unit is
    // no farther than 2.4 units per queued unit, else `index` x 2.4 units before the node on the line to the unit.
    engine::Vector3 GetPos(engine::Vector3 sourcePos, int index) const;

    // One frame of the open / closed cycle.
    void Run();

    // Each unit is listed once.
    void Join(UnitPathFinding_Ctrl& unit);
    void Leave(const UnitPathFinding_Ctrl& unit);

    void Start() override;
    void OnDestroy() override;

    template <class V>
    void Fields(V& v) {
        v("needIdleTime", needIdleTime);
        v("needWaitTime", needWaitTime);
        v("sphereColor", sphereColor);
    }

private:
    // The closed phase is over: a new open phase, and the queue goes one unit after another.
    void Release();

    // Held by the release waits, so that a wait that fires after the node is gone does nothing.
    std::shared_ptr<char> alive = std::make_shared<char>();
    // The queue at the release, walked while the waits (which may fire at once) take units out of waitUnits.
    std::vector<UnitPathFinding_Ctrl*> releasing;
};
