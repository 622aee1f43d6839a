#pragma once

#include "engine/scene/Component.h"
#include "foundation/NameLookup.h"

#include <string>
#include <string_view>
#include <vector>

// One entry of the mode table: the name the level table uses and the component that plays that mode.
struct ModePack {
    std::string name;
    engine::Component* mode = nullptr;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("mode", mode);
    }
};

// The editor-filled table of mode components by name.
struct ModeGroup {
    std::vector<ModePack> modePacks;

    // The mode of the first pack of that name; nullptr when there is none.
    engine::Component* Get(std::string_view name) const {
        const ModePack* pack = named_tables::FirstNamed(modePacks, &ModePack::name, name);
        return pack ? pack->mode : nullptr;
    }

    template <class V>
    void Fields(V& v) {
        v("modePacks", modePacks);
    }
};
