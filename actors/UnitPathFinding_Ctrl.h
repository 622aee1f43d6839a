#pragma once

#include "actors/Unit_Base.h"
#include "engine/core/Math.h"

#include <memory>
#include <vector>

namespace engine {
class Node;
}

class Path_Ctrl;

// A passer-by or vehicle of the city that drives round a closed loop of path nodes for ever: to the current
// node (or its queue place there), on to the next node when the node lets it pass, standing while the node is
// closed. Near a closed node, and from then until it is released, it goes at half speed with half steps.
// It turns to face where it drives.
//
// The loop is the Path_Ctrl components of the direct children of `pathParent`, in child order. The unit starts
// (Init) when its object becomes active and when the city builds its scene; PathFinding_Manager runs it once per
// frame while its object is active.
class UnitPathFinding_Ctrl : public Unit_Base {
public:
    engine::Node* pathParent = nullptr;
    std::vector<Path_Ctrl*> paths;
    bool canMove = true;
    bool canRotate = true;
    engine::Vector3 targetPos{0, 0, 0};
    float speed = 4;
    float speedVelocity = 0;
    float currentSpeed = 0;
    engine::Vector3 rotateVelocity{0, 0, 0};
    bool isSlowDown = false;
    int pathIndex = 0;

    UnitPathFinding_Ctrl() = default;
    // A copy takes the authored values; it builds its own loop when it starts.
    UnitPathFinding_Ctrl(const UnitPathFinding_Ctrl& other);

    // paths[pathIndex], or nullptr when the index is outside the loop.
    Path_Ctrl* currentPath() const;

    // Registers the unit, builds its loop, takes the node nearest to it (the earlier one on a tie) and drives
    // to its place there.
    void Init();
    // One frame of driving.
    void Run();

    // Alive while the unit is; the node releases hold it so that they never touch a destroyed unit.
    std::weak_ptr<char> AliveToken() const { return alive; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    template <class V>
    void Fields(V& v) {
        Unit_Base::Fields(v);
        v("pathParent", pathParent);
        v("canRotate", canRotate);
        v("speed", speed);
    }

private:
    // Passes on to the next node or stands at this one, and takes the new target.
    void Arrive(Path_Ctrl& path);
    void Drive(Path_Ctrl& path, float deltaTime);
    void TurnTowardTarget(float deltaTime);

    std::shared_ptr<char> alive = std::make_shared<char>();
};
