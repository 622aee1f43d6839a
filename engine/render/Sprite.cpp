/*
 * Reads a sprite reference from JSON, building a new read-only Sprite for a string or an object.
 * Values are corrected before the sprite is shared, as it is const afterwards.
 */
#include "engine/render/Sprite.h"

namespace engine {

void ReadJson(const nlohmann::json& value, SpriteRef& sprite, LoadContext& context) {
    if (value.is_null()) {
        sprite = nullptr;
    } else if (value.is_string()) {
        // A name alone leaves size at 0 by 0 and the other fields at their defaults.
        Sprite named;
        named.name = value.get<std::string>();
        named.texture = named.name;
        sprite = std::make_shared<const Sprite>(std::move(named));
    } else if (value.is_object()) {
        Sprite loaded;
        JsonFieldReader reader(value, context);
        reader("name", loaded.name);
        reader("size", loaded.size);
        reader("texture", loaded.texture);
        reader("offset", loaded.offset);
        reader("pivot", loaded.pivot);
        reader("pixelsPerUnit", loaded.pixelsPerUnit);
        reader("border", loaded.border);
        if (loaded.texture.empty()) loaded.texture = loaded.name;
        if (loaded.size.x < 0 || loaded.size.y < 0) {
            context.Warn("size", "must not be negative");
            // Both sides are reset even when only one is negative.
            loaded.size = {0, 0};
        }
        if (loaded.pixelsPerUnit <= 0) {
            context.Warn("pixelsPerUnit", "must be above 0");
            // Falls back to the default scale, so worldSize has a positive divisor.
            loaded.pixelsPerUnit = 100;
        }
        sprite = std::make_shared<const Sprite>(std::move(loaded));
    } else {
        // The reference keeps what it held before.
        context.Warn("sprite", "expects an asset name, a sprite object or null");
    }
}

}  // namespace engine
