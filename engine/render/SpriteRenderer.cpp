#include "engine/render/SpriteRenderer.h"

namespace engine {

Vector2 SpriteRenderer::localSize() const { return sprite ? sprite->worldSize() : Vector2(0, 0); }

Vector2 SpriteRenderer::localMin() const {
    if (!sprite) return {0, 0};
    const Vector2 size = localSize();
    // A flip mirrors the picture about the pivot, so the pivot's share of the size moves to the other side.
    const float pivotX = flipX ? 1 - sprite->pivot.x : sprite->pivot.x;
    const float pivotY = flipY ? 1 - sprite->pivot.y : sprite->pivot.y;
    return {-pivotX * size.x, -pivotY * size.y};
}

}  // namespace engine
