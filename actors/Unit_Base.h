#pragma once

#include "engine/scene/Component.h"

#include <string>

// Marks a city item as a unit that moves by itself (the city's shrink wave leaves it alone). Its two texts are
// labels for the scene author; nothing reads them.
class Unit_Base : public engine::Component {
public:
    std::string Name;
    std::string type;

    template <class V>
    void Fields(V& v) {
        v("Name", Name);
        v("type", type);
    }
};
