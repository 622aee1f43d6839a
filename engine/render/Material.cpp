/*
 * Reads material descriptions from JSON, keeps the named ones in one map and stores each
 * material's float and colour properties. Load and the free ReadJson both end in Read, which lays
 * a description over the values the material already has, but only Load puts its result in the
 * shared map. The property methods treat "_Color" as another name for the `color` member, so it
 * never gets an entry in the colour map.
 */
#include "engine/render/Material.h"

#include "engine/core/Debug.h"
#include "engine/resources/Resources.h"

namespace engine {

namespace {

constexpr std::string_view kMainColor = "_Color";
constexpr std::string_view kFolder = "materials/";

// The function-local static is built on first use, so the order of static initialisation does not
// matter. std::less<> lets find take a string_view without building a string.
std::map<std::string, MaterialRef, std::less<>>& Cache() {
    static std::map<std::string, MaterialRef, std::less<>> materials;
    return materials;
}

// A missing key is silent because the tables are optional; a value of the wrong type is warned
// about. The returned pointer leads into `description` and is good only while that lives.
const nlohmann::json* Table(const nlohmann::json& description, std::string_view key, LoadContext& context) {
    auto table = description.find(std::string(key));
    if (table == description.end()) return nullptr;
    if (!table->is_object()) {
        context.Warn(key, "expects an object of named values");
        return nullptr;
    }
    return &*table;
}

// Read asks this first, so that a bad entry leaves the property untouched. [1, 0.5, 0] passes; [1,
// 0.5] and [1, "0", 0] do not.
bool IsColor(const nlohmann::json& value) {
    if (value.is_string()) {
        Color ignored;
        return ParseHexColor(value.get<std::string>(), ignored);
    }
    if (!value.is_array() || (value.size() != 3 && value.size() != 4)) return false;
    for (const auto& channel : value) {
        if (!channel.is_number()) return false;
    }
    return true;
}

}  // namespace

MaterialRef Material::Load(std::string_view name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;

    auto material = std::make_shared<Material>(std::string(name));
    const std::string path = std::string(kFolder) + std::string(name);
    if (std::optional<std::string> text = Resources::LoadText(path)) {
        // With exceptions turned off, malformed text gives a discarded value, which is not an
        // object and so takes the same error branch as a valid array or number.
        nlohmann::json description = nlohmann::json::parse(*text, nullptr, false);
        if (description.is_object()) {
            LoadContext context;
            context.file = path;
            material->Read(description, context);
        } else {
            Debug::LogError("{}: a material file must hold one JSON object; using a plain material", path);
        }
    } else {
        Debug::LogError("material \"{}\" not found under {}; using a plain material", name, kFolder);
    }
    cache.emplace(std::string(name), material);
    return material;
}

void Material::UnloadAll() { Cache().clear(); }

MaterialRef Material::Clone() const {
    // The copy takes its own property maps and stays out of the cache, so Load with the old name
    // still returns the original.
    auto copy = std::make_shared<Material>(*this);
    copy->name = name + " (Instance)";
    return copy;
}

float Material::GetFloat(std::string_view property) const {
    auto it = floats.find(property);
    return it == floats.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view property, float value) {
    auto it = floats.find(property);
    if (it != floats.end()) it->second = value;
    else floats.emplace(std::string(property), value);
}

Color Material::GetColor(std::string_view property) const {
    if (property == kMainColor) return color;
    auto it = colors.find(property);
    return it == colors.end() ? Color::White() : it->second;
}

void Material::SetColor(std::string_view property, const Color& value) {
    if (property == kMainColor) {
        color = value;
        return;
    }
    auto it = colors.find(property);
    if (it != colors.end()) it->second = value;
    else colors.emplace(std::string(property), value);
}

bool Material::HasProperty(std::string_view property) const {
    // Tells a property set to 0 or white from one never set, which the getters report alike.
    return property == kMainColor || floats.find(property) != floats.end() || colors.find(property) != colors.end();
}

void Material::Read(const nlohmann::json& description, LoadContext& context) {
    JsonFieldReader reader(description, context);
    reader("shader", shader);
    reader("color", color);
    reader("texture", texture);
    if (const nlohmann::json* table = Table(description, "floats", context)) {
        for (const auto& [property, value] : table->items()) {
            if (value.is_number()) SetFloat(property, value.get<float>());
            else context.Warn(property, "expects a number");
        }
    }
    // Read after the "color" key, so a "_Color" entry in this table replaces the main colour
    // through SetColor.
    if (const nlohmann::json* table = Table(description, "colors", context)) {
        for (const auto& [property, value] : table->items()) {
            if (!IsColor(value)) {
                context.Warn(property, "expects a colour as [r,g,b,a] or \"#RRGGBB\"");
                continue;
            }
            Color parsed;
            ReadFieldValue(value, parsed, context, property);
            SetColor(property, parsed);
        }
    }
}

void ReadJson(const nlohmann::json& value, MaterialRef& material, LoadContext& context) {
    if (value.is_null()) {
        material = nullptr;
    } else if (value.is_string()) {
        material = Material::Load(value.get<std::string>());
    } else if (value.is_object()) {
        // Bypasses the cache: two objects with the same inline "name" still get separate
        // materials.
        auto own = std::make_shared<Material>();
        JsonFieldReader reader(value, context);
        // Read leaves the name alone, since a loaded material is named by its asset, so the key is
        // handled here.
        reader("name", own->name);
        own->Read(value, context);
        material = std::move(own);
    } else {
        context.Warn("material", "expects an asset name, a description object or null");
    }
}

}  // namespace engine
