#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

#include <vector>

// Colours a set of interface graphics at once. `items` is scene data: every graphic on the group's object and
// below, each once. With `includeItemsGraphicGroup`, a graphic whose object carries a group of its own is
// coloured through that group, so nested groups apply their own rule. Called only from interface events.
class GraphicGroup : public engine::Component {
public:
    std::vector<engine::Graphic*> items;
    bool includeItemsGraphicGroup = false;

    void SetItemsColor(const engine::Color& color);

    template <class V>
    void Fields(V& v) {
        v("items", items);
        v("includeItemsGraphicGroup", includeItemsGraphicGroup);
    }

private:
    // Set while this group colours its items; a group reached again through a loop of items colours the graphic
    // directly instead of recursing for ever.
    bool colouring = false;
};
