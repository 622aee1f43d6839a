#include "engine/scene/Node.h"
#include "engine/ui/Text.h"
#include "foundation/Public_Ctrl.h"

#include <algorithm>
#include <climits>

int Public_Ctrl::GetTextWidth(const engine::Text& tex) {
    engine::Font& font = tex.GetFont();
    font.RequestCharactersInTexture(tex.text, tex.fontSize, tex.fontStyle);
    // Tags are left out whatever the element's rich-text switch: the width is that of the characters shown.
    long long width = 0;
    engine::Text::ForEachVisibleCharacter(tex.text, true,
                                          [&](char32_t c) { width += font.GetAdvance(c, tex.fontSize); });
    return static_cast<int>(std::min<long long>(width, INT_MAX));
}

namespace {

bool IsOrIsUnder(const engine::Node& node, std::string_view name) {
    for (const engine::Node* n = &node; n; n = n->parent()) {
        if (n->name() == name) return true;
    }
    return false;
}

// Depth first, the node before its children; `FatherName` nullptr when the search names no father.
engine::Node* Search(engine::Node& node, std::string_view ChildName, const std::string_view* FatherName) {
    if (node.name() == ChildName && (!FatherName || IsOrIsUnder(node, *FatherName))) return &node;
    for (int i = 0; i < node.childCount(); ++i) {
        if (engine::Node* found = Search(*node.GetChild(i), ChildName, FatherName)) return found;
    }
    return nullptr;
}

}  // namespace

engine::Node* Public_Ctrl::GetChild(engine::Node* GranFatherTransform, std::string_view ChildName) {
    return GranFatherTransform ? Search(*GranFatherTransform, ChildName, nullptr) : nullptr;
}

engine::Node* Public_Ctrl::GetChild(engine::Node* GranFatherTransform, std::string_view ChildName,
                                    std::string_view FatherName) {
    return GranFatherTransform ? Search(*GranFatherTransform, ChildName, &FatherName) : nullptr;
}
