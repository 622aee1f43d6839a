#pragma once

#include "engine/scene/Component.h"

// Stores one number on a scene object, such as the index of the shop entry a recycled list item shows.
class MiniDataPack : public engine::Component {
public:
    int value = 0;

    template <class V>
    void Fields(V& v) {
        v("value", value);
    }
};
