/*
 * Keeps two lists of raw pointers, nodes and units, and runs their entries each frame. The lists
 * own nothing, so an entry must be removed before its object dies.
 */
#include "actors/PathFinding_Manager.h"

#include "actors/Path_Ctrl.h"
#include "actors/UnitPathFinding_Ctrl.h"

#include <algorithm>

namespace {

template <class T>
void AddOnce(std::vector<T*>& list, T& entry) {
    if (std::find(list.begin(), list.end(), &entry) == list.end()) list.push_back(&entry);
}

template <class T>
void Remove(std::vector<T*>& list, const T& entry) {
    // Keeps the order of the remaining entries; removing an unlisted one changes nothing.
    list.erase(std::remove(list.begin(), list.end(), &entry), list.end());
}

}  // namespace

void PathFinding_Manager::Awake() { instance = this; }

void PathFinding_Manager::OnDestroy() {
    // A later manager may have replaced this one in `instance`.
    if (instance == this) instance = nullptr;
}

// Nodes run before units, so a phase change or queue slot set by a node is in place when the units
// run in the same frame.
void PathFinding_Manager::Update() {
    // By index: a node's release may start a unit's wait, but nothing here adds to or removes from the lists.
    for (std::size_t i = 0; i < paths.size(); ++i) paths[i]->Run();
    for (std::size_t i = 0; i < units.size(); ++i) units[i]->Run();
}

void PathFinding_Manager::AddPath(Path_Ctrl& path) { AddOnce(paths, path); }

void PathFinding_Manager::RemovePath(const Path_Ctrl& path) { Remove(paths, path); }

bool PathFinding_Manager::HasPath(const Path_Ctrl& path) const {
    return std::find(paths.begin(), paths.end(), &path) != paths.end();
}

void PathFinding_Manager::AddUnit(UnitPathFinding_Ctrl& unit) { AddOnce(units, unit); }

void PathFinding_Manager::RemoveUnit(const UnitPathFinding_Ctrl& unit) { Remove(units, unit); }
