#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Fields.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Material;
using MaterialRef = std::shared_ptr<Material>;

// Render data of a surface: the shader that draws it, a main colour and texture, and named float and colour
// properties that the shader reads ("_Threshold" of the dissolve shader, "_Blend" of the blending sky).
//
// A material is shared: every renderer or setting that holds the same MaterialRef sees a change at once.
// Clone makes an independent instance (a renderer's own material, the melting copy of the coin material).
//
// Asset files live under "materials/" of the asset folder as JSON:
//     { "shader": "Dissolve", "color": "#FFD700", "texture": "textures/Coin.png",
//       "floats": { "_Threshold": 0 }, "colors": { "_EdgeColor": [1, 0.5, 0, 1] } }
// Colours are [r, g, b] / [r, g, b, a] in 0..1 or "#RRGGBB" / "#RRGGBBAA".
class Material {
public:
    Material() = default;
    explicit Material(std::string materialName) : name(std::move(materialName)) {}

    // The material of "materials/<name>.json", loaded once and shared by every later call with the same name.
    // A missing or broken file logs one line and yields a plain material of that name (cached as well, so the
    // line is not repeated), so callers always get a material to work with.
    static MaterialRef Load(std::string_view name);
    // Forgets the cache; materials already handed out stay valid and keep their values.
    static void UnloadAll();

    // An independent copy named "<name> (Instance)".
    MaterialRef Clone() const;

    // Float properties: the value set last, 0 for one never set. Setting one the material lacks adds it.
    float GetFloat(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    // Colour properties: "_Color" is the main colour `color`; any other is white until set.
    Color GetColor(std::string_view property) const;
    void SetColor(std::string_view property, const Color& value);
    // True when the material holds a float or colour property of that name ("_Color" always).
    bool HasProperty(std::string_view property) const;

    // Reads the keys of a material description (above) over the current values; problems are logged through
    // `context` and leave the value as it was.
    void Read(const nlohmann::json& description, LoadContext& context);

    std::string name;
    std::string shader = "Standard";
    Color color;
    std::string texture;  // asset path of the main texture; empty: none

private:
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, Color, std::less<>> colors;
};

// Scene files give a material as its asset name ("Coin" for "materials/Coin.json", shared with every other
// user of that name), as an inline description with a "name" key (a material of that object alone), or as null.
void ReadJson(const nlohmann::json& value, MaterialRef& material, LoadContext& context);

}  // namespace engine
