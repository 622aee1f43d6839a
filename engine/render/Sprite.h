#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Fields.h"

#include <memory>
#include <string>

namespace engine {

// A picture cut from a texture, for interface images and sprite renderers. Shared and read-only once loaded;
// tables, images and renderers hold it through SpriteRef, and nullptr means "no picture".
//
// The cut is the rectangle of `size` pixels whose lower-left corner is `offset` pixels from the texture's
// lower-left corner. `pivot` is the point that sits on the node, as fractions of the size from the lower-left
// corner; `border` holds the edges that a sliced image keeps unstretched, in pixels: left, bottom, right, top.
struct Sprite {
    std::string name;
    Vector2 size{0, 0};
    std::string texture;  // asset path of the texture; the sprite's name when not given
    Vector2 offset{0, 0};
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    Vector4 border{0, 0, 0, 0};

    // The size in world units, as a sprite renderer draws it.
    Vector2 worldSize() const { return pixelsPerUnit > 0 ? size / pixelsPerUnit : Vector2(0, 0); }
};

using SpriteRef = std::shared_ptr<const Sprite>;

// Scene files give a sprite as its asset name ("Sprites/Coin", which is also its texture), as an object with
// the keys "name", "size": [w, h], "texture", "offset": [x, y], "pivot": [x, y], "pixelsPerUnit" and
// "border": [left, bottom, right, top], or as null.
void ReadJson(const nlohmann::json& value, SpriteRef& sprite, LoadContext& context);

}  // namespace engine
