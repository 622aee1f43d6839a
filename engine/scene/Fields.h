#pragma once

// Asset-set fields of components and records.
//
// A component or record lists its authored fields once:
//     template <class V> void Fields(V& v) { v("hp", hp); v("bottom", bottom); v("fragments", fragments); }
// The same list serves the scene loader (JsonFieldReader) and the reference remapping of Instantiate
// (RefRemapper). Supported field types: bool, integers, enums (as integers), float, std::string, the math types
// and Color, pointers to Node or to components, records with their own Fields, std::vector of any of these, and
// any type T with an ADL-visible `void ReadJson(const nlohmann::json&, T&, LoadContext&)` (asset handles).

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine {

class World;

template <class T, class V>
concept HasFields = requires(T& t, V& v) {
    t.Fields(v);
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
constexpr bool IsReference = std::is_pointer_v<T> && (std::is_base_of_v<Node, std::remove_pointer_t<T>> ||
                                                      std::is_base_of_v<Component, std::remove_pointer_t<T>>);

// What a file being loaded resolves references against.
struct LoadContext {
    World* world = nullptr;
    Node* root = nullptr;                                  // the file's root node: paths are relative to it
    std::string file;                                      // for messages
    std::vector<std::function<void()>> pendingReferences;  // run once every node of the file exists
    // Loads a prefab file as a template and returns its root (cached by the world).
    std::function<Node*(const std::string& path)> loadPrefab;

    void Warn(std::string_view field, std::string_view problem) const;
};

// "#RRGGBB" or "#RRGGBBAA"; false (and `out` untouched) for anything else.
bool ParseHexColor(std::string_view text, Color& out);

// Resolves a reference value: "a/b" (a node of this file), null, or {"prefab": "file", "path": "a/b"}.
Node* ResolveNodeReference(const nlohmann::json& value, LoadContext& context, std::string_view field);

template <class T>
void ReadFieldValue(const nlohmann::json& value, T& field, LoadContext& context, std::string_view name);

class JsonFieldReader {
public:
    JsonFieldReader(const nlohmann::json& object, LoadContext& context) : fields(object), loadContext(context) {}

    template <class T>
    void operator()(std::string_view name, T& field) {
        auto it = fields.find(std::string(name));
        if (it == fields.end()) return;
        ReadFieldValue(*it, field, loadContext, name);
    }

private:
    const nlohmann::json& fields;
    LoadContext& loadContext;
};

template <class T>
void ReadFieldValue(const nlohmann::json& value, T& field, LoadContext& context, std::string_view name) {
    using nlohmann::json;
    if constexpr (std::is_same_v<T, bool>) {
        if (value.is_boolean()) field = value.get<bool>();
        else if (value.is_number_integer()) field = value.get<long long>() != 0;
        else context.Warn(name, "expects true or false");
    } else if constexpr (std::is_enum_v<T>) {
        if (value.is_number_integer()) field = static_cast<T>(value.get<int>());
        else context.Warn(name, "expects a whole number");
    } else if constexpr (std::is_integral_v<T>) {
        if (value.is_number_integer()) field = static_cast<T>(value.get<long long>());
        else if (value.is_number_float()) field = static_cast<T>(value.get<double>());
        else context.Warn(name, "expects a whole number");
    } else if constexpr (std::is_floating_point_v<T>) {
        if (value.is_number()) field = static_cast<T>(value.get<double>());
        else context.Warn(name, "expects a number");
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (value.is_string()) field = value.get<std::string>();
        else context.Warn(name, "expects a text");
    } else if constexpr (std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4>) {
        constexpr int n = T::length();
        if (!value.is_array() || static_cast<int>(value.size()) != n) {
            context.Warn(name, "expects an array of numbers");
            return;
        }
        for (int i = 0; i < n; ++i) {
            if (value[static_cast<std::size_t>(i)].is_number())
                field[i] = value[static_cast<std::size_t>(i)].template get<float>();
        }
    } else if constexpr (std::is_same_v<T, Color>) {
        const bool numbers = value.is_array() && (value.size() == 3 || value.size() == 4) && value[0].is_number() &&
                             value[1].is_number() && value[2].is_number() &&
                             (value.size() == 3 || value[3].is_number());
        if (numbers) {
            field.r = value[0].get<float>();
            field.g = value[1].get<float>();
            field.b = value[2].get<float>();
            field.a = value.size() == 4 ? value[3].get<float>() : 1.0f;
        } else if (value.is_string()) {
            if (!ParseHexColor(value.get<std::string>(), field))
                context.Warn(name, "expects a colour as [r,g,b,a] or \"#RRGGBB\"");
        } else {
            context.Warn(name, "expects a colour");
        }
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        if (value.is_array() && value.size() == 3 && value[0].is_number() && value[1].is_number() &&
            value[2].is_number()) {
            field = QuaternionFromEuler(Vector3(value[0].get<float>(), value[1].get<float>(), value[2].get<float>()));
        } else {
            context.Warn(name, "expects Euler angles [x,y,z] in degrees");
        }
    } else if constexpr (IsReference<T>) {
        using Target = std::remove_pointer_t<T>;
        if (value.is_null()) {
            field = nullptr;
            return;
        }
        T* slot = &field;
        const std::string fieldName(name);
        // Resolved once the whole file exists, so references may point forwards.
        context.pendingReferences.push_back([slot, value, fieldName, &context] {
            Node* target = ResolveNodeReference(value, context, fieldName);
            if (!target) return;
            if constexpr (std::is_base_of_v<Node, Target>) {
                *slot = target;
            } else {
                *slot = target->GetComponent<Target>();
                if (!*slot) context.Warn(fieldName, "names a node without the expected component");
            }
        });
    } else if constexpr (IsVector<T>::value) {
        if (!value.is_array()) {
            context.Warn(name, "expects an array");
            return;
        }
        field.assign(value.size(), typename T::value_type{});
        for (std::size_t i = 0; i < value.size(); ++i) {
            if constexpr (std::is_same_v<typename T::value_type, bool>) {
                bool item = false;
                ReadFieldValue(value[i], item, context, name);
                field[i] = item;
            } else {
                ReadFieldValue(value[i], field[i], context, name);
            }
        }
    } else if constexpr (HasFields<T, JsonFieldReader>) {
        if (!value.is_object()) {
            context.Warn(name, "expects an object");
            return;
        }
        JsonFieldReader reader(value, context);
        field.Fields(reader);
    } else {
        ReadJson(value, field, context);
    }
}

// Rewrites references that point into a copied subtree so that they point into the copy.
class RefRemapper {
public:
    explicit RefRemapper(const std::unordered_map<const void*, void*>& map) : copies(map) {}

    template <class T>
    void operator()(std::string_view, T& field) {
        Remap(field);
    }

private:
    template <class T>
    void Remap(T& field) {
        if constexpr (IsReference<T>) {
            using Target = std::remove_pointer_t<T>;
            if (!field) return;
            if constexpr (std::is_base_of_v<Node, Target>) {
                auto it = copies.find(static_cast<const Node*>(field));
                if (it != copies.end()) field = static_cast<T>(static_cast<Node*>(it->second));
            } else {
                auto it = copies.find(static_cast<const Component*>(field));
                if (it != copies.end()) field = static_cast<T>(static_cast<Component*>(it->second));
            }
        } else if constexpr (IsVector<T>::value) {
            if constexpr (!std::is_same_v<typename T::value_type, bool>) {
                for (auto& item : field) Remap(item);
            }
        } else if constexpr (HasFields<T, RefRemapper>) {
            field.Fields(*this);
        }
    }

    const std::unordered_map<const void*, void*>& copies;
};

}  // namespace engine
