#pragma once

#include "engine/scene/Component.h"

// Lets the sprites of its direct children receive shadows, which sprite renderers do not by default in a
// dressed scene.
class Sprite_shadows : public engine::Component {
public:
    void Start() override;

    template <class V>
    void Fields(V&) {}
};
