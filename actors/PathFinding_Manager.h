#pragma once

#include "engine/scene/Component.h"

#include <vector>

class Path_Ctrl;
class UnitPathFinding_Ctrl;

// Runs the city's traffic: every registered path node, then every registered unit, once per frame in list
// order. Nodes register themselves when they start and units when they are started (UnitPathFinding_Ctrl::Init);
// a unit leaves the list while its object is inactive. One per scene, reached through `instance`.
class PathFinding_Manager : public engine::Component {
public:
    static inline PathFinding_Manager* instance = nullptr;

    std::vector<Path_Ctrl*> paths;
    std::vector<UnitPathFinding_Ctrl*> units;

    PathFinding_Manager() = default;
    // A copy starts with empty lists: the registered nodes and units belong to the original.
    PathFinding_Manager(const PathFinding_Manager& other) : Component(other) {}

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // Each is listed once.
    void AddPath(Path_Ctrl& path);
    void RemovePath(const Path_Ctrl& path);
    bool HasPath(const Path_Ctrl& path) const;
    void AddUnit(UnitPathFinding_Ctrl& unit);
    void RemoveUnit(const UnitPathFinding_Ctrl& unit);

    template <class V>
    void Fields(V&) {}
};
