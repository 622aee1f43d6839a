#pragma once

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

// Draws a sprite in the world, flat in its node's x-y plane, tinted by `color`, at the sprite's world size
// scaled by the node. Nothing is drawn without a sprite.
class SpriteRenderer : public Renderer {
public:
    SpriteRef sprite;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;

    // The drawn rectangle in the node's own space: lower-left corner and size, after the pivot and flips.
    Vector2 localMin() const;
    Vector2 localSize() const;

    template <class V>
    void Fields(V& v) {
        Renderer::Fields(v);
        v("sprite", sprite);
        v("color", color);
        v("flipX", flipX);
        v("flipY", flipY);
    }
};

}  // namespace engine
