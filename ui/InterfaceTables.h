#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Node;
}

class UiManager;

// The interface's named tables are authored in fragments, one JSON file per panel under assets/ui/tables/, so
// that each panel's author lists the elements of that panel next to it. A fragment reads:
//
//   {
//     "panel": "Game_Panel",
//     "groups": [{"groupName": "Game_Panel", "items": [{"name": "Force_Progress", "path": "Force_Progress"}]},
//                {"groupName": "Panel", "items": [{"name": "Game_Panel", "path": ""}]}],
//     "managerFields": {"handCircleCase": "HandCircle_Case", "handCircleProgress": "HandCircle_Case/Ring"},
//     "colors": [{"name": "red", "color": "#E53935"}],
//     "sprites": [{"group": "RoundLevelPointCase", "name": "On", "sprite": "ui/sprites/point_on"}],
//     "curves": [{"name": "HearthBeat", "curve": {"keys": [...]}}]
//   }
//
// "panel" names the panel's root node, found by name depth first under the interface root (the root itself
// included); without it paths start at the interface root. Item paths and manager fields are paths of child
// names from the panel's root ("" is the root itself). A group that several fragments name (such as "Panel"
// or "Prefab") collects the items of all of them, in the order read. "managerFields" binds the manager's
// node and component fields (the drag indicator, the fader, ...); other fields cannot be set this way.
// Colours take "#RRGGBB", "#RRGGBBAA" or [r, g, b, a]; sprites and curves take the scene files' forms.
//
// Entries that cannot be used (an unknown path, a duplicate name, a malformed entry) are logged with the file
// and skipped; the rest of the fragment still applies. Lookups take the first match, so an entry that repeats a
// name already present is skipped.

// Applies one fragment given as text. False when the text is not a JSON object or its panel is missing.
bool ApplyInterfaceTable(UiManager& manager, engine::Node& interfaceRoot, std::string_view text,
                         std::string_view fileName);
// Reads the fragment at the asset path (for example "ui/tables/Game_Panel") and applies it.
bool LoadInterfaceTable(UiManager& manager, engine::Node& interfaceRoot, std::string_view path);
