#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Node;
class World;

// Builds nodes from scene and prefab files (JSON under the asset folder):
//   { "name": "Plate", "active": true, "tag": "Plate", "layer": 0 | "ForwardThings",
//     "position": [x,y,z], "rotation": [x,y,z] (Euler degrees), "scale": [x,y,z],
//     "components": [ { "type": "Plate_Ctrl", "enabled": true, "fields": { ... } } ],
//     "children": [ ... ],
//     "prefab": "prefabs/Coin" }        ← a child may be a copy of a prefab, its own keys overriding the copy's
// References in fields are paths relative to the file's root ("Body/Hand"), or {"prefab": "...", "path": "..."}
// for a template. Prefabs are loaded once per world and kept as templates.
class SceneLoader {
public:
    explicit SceneLoader(World& world) : targetWorld(world) {}

    // Loads the file at `path` (e.g. "scenes/Main") under `parent`; nullptr on a missing or broken file,
    // with one log line naming the file and the problem.
    Node* Load(std::string_view path, Node* parent);
    Node* LoadFromText(std::string_view text, std::string_view fileName, Node* parent);
    // The template root of a prefab file, loaded on first use.
    Node* Prefab(const std::string& path);

    // Every file this loader could not use: missing or unreadable, not JSON, or not made of nodes. Each is one
    // line naming the file and what is wrong, in the order met; each was also logged as an error.
    const std::vector<std::string>& FileProblems() const { return problems; }

private:
    Node* Missing(std::string_view what, std::string_view path);

    World& targetWorld;
    std::map<std::string, Node*, std::less<>> prefabs;
    std::vector<std::string> problems;
};

// Layer names that scene files may use instead of numbers.
int LayerFromName(std::string_view name);
std::string_view LayerName(int layer);

}  // namespace engine
