#pragma once

#include "engine/scene/Fields.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace engine {

// What the engine knows about one component type: how to make, copy, load and remap it, and the named
// operations that interface controls and animation events may call on it.
struct ComponentType {
    std::string name;
    std::unique_ptr<Component> (*create)() = nullptr;
    std::unique_ptr<Component> (*clone)(const Component&) = nullptr;
    void (*read)(Component&, JsonFieldReader&) = nullptr;
    void (*remap)(Component&, RefRemapper&) = nullptr;
    TypeTests typeTests;
    // Whether the type has a Start, Update or LateUpdate of its own; a type met only as an object counts as
    // having one.
    bool frameHooks = true;
    std::unordered_map<std::string, std::function<void(Component&)>> methods;
    // Operations that take one argument, written as text in the assets and converted to the parameter's type.
    std::unordered_map<std::string, std::function<void(Component&, std::string_view)>> argumentMethods;

    // Makes `operation` callable by name from the assets ("GameManager.StartGame").
    template <class T>
    ComponentType& Method(const std::string& operation, void (T::*member)()) {
        methods[operation] = [member](Component& c) { (static_cast<T&>(c).*member)(); };
        return *this;
    }
    // The same for an operation of one int, float, bool or string parameter ("UiManager.OpenPopup" with
    // "Option_Case"). An argument that does not convert passes the type's zero value.
    template <class T, class A>
    ComponentType& Method(const std::string& operation, void (T::*member)(A)) {
        argumentMethods[operation] = [member](Component& c, std::string_view text) {
            (static_cast<T&>(c).*member)(ConvertArgument<std::decay_t<A>>(text));
        };
        return *this;
    }
    // For types that exist once per scene and keep themselves in a static slot (their `instance`): calls bound in
    // the assets with no target node reach that one, so files need not reference a node of another file.
    template <class T>
    ComponentType& Singleton(T* const& slot) {
        const T* const* where = &slot;
        singleton = [where]() -> Component* { return const_cast<T*>(*where); };
        return *this;
    }
    std::function<Component*()> singleton;

    bool Invoke(Component& target, std::string_view operation) const;
    bool Invoke(Component& target, std::string_view operation, std::string_view argument) const;
    bool HasOperation(std::string_view operation, bool withArgument) const;

    template <class A>
    static A ConvertArgument(std::string_view text);
};

template <>
std::string ComponentType::ConvertArgument<std::string>(std::string_view text);
template <>
int ComponentType::ConvertArgument<int>(std::string_view text);
template <>
float ComponentType::ConvertArgument<float>(std::string_view text);
template <>
bool ComponentType::ConvertArgument<bool>(std::string_view text);

// The program's component types by name and by C++ type. Filled at start-up by explicit registration
// functions (RegisterEngineComponents, and the game's own); types added with Node::AddComponent that were never
// registered get an entry under their C++ name so that they can still be copied.
class ComponentRegistry {
public:
    static ComponentRegistry& Instance();

    template <class T>
    ComponentType& Register(const std::string& name);

    const ComponentType* Find(std::string_view name) const;
    // The entry of a type that may not be registered; `frameHooks` is taken for a new entry.
    const ComponentType& ForType(const std::type_info& info, std::unique_ptr<Component> (*clone)(const Component&),
                                 bool frameHooks);

private:
    ComponentType& Entry(const std::type_info& info);

    std::unordered_map<std::type_index, std::unique_ptr<ComponentType>> byType;
    std::unordered_map<std::string, ComponentType*> byName;
};

template <class T>
ComponentType& ComponentRegistry::Register(const std::string& name) {
    ComponentType& type = Entry(typeid(T));
    if (!type.name.empty()) byName.erase(type.name);
    type.name = name;
    byName[name] = &type;
    if constexpr (std::is_default_constructible_v<T>) {
        type.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    }
    type.clone = &CloneAs<T>;
    type.frameHooks = HasFrameHooks<T>();
    if constexpr (HasFields<T, JsonFieldReader>) {
        type.read = [](Component& c, JsonFieldReader& reader) { static_cast<T&>(c).Fields(reader); };
    }
    if constexpr (HasFields<T, RefRemapper>) {
        type.remap = [](Component& c, RefRemapper& remapper) { static_cast<T&>(c).Fields(remapper); };
    }
    return type;
}

}  // namespace engine
