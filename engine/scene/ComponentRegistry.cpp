/*
 * Keeps one description per C++ component type and calls component operations by name. An entry is
 * made the first time its type is met, through registration or through an object, but only
 * registration makes it findable by name. Invoke looks the operation up in the entry, and the
 * stored callable converts a text argument before running the member.
 */
#include "engine/scene/ComponentRegistry.h"

#include "engine/core/Debug.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {

// The target must be of this entry's type, because the stored callable casts it down without a
// check.
bool ComponentType::Invoke(Component& target, std::string_view operation) const {
    auto it = methods.find(std::string(operation));
    if (it == methods.end()) {
        Debug::LogWarning("{} has no operation \"{}\"", name, operation);
        return false;
    }
    it->second(target);
    return true;
}

bool ComponentType::Invoke(Component& target, std::string_view operation, std::string_view argument) const {
    auto it = argumentMethods.find(std::string(operation));
    if (it == argumentMethods.end()) {
        Debug::LogWarning("{} has no operation \"{}\" that takes an argument", name, operation);
        return false;
    }
    it->second(target, argument);
    return true;
}

bool ComponentType::HasOperation(std::string_view operation, bool withArgument) const {
    const std::string key(operation);
    return withArgument ? argumentMethods.count(key) > 0 : methods.count(key) > 0;
}

template <>
std::string ComponentType::ConvertArgument<std::string>(std::string_view text) {
    return std::string(text);
}

// from_chars leaves the value alone on failure, so "abc" and a number too large for int both give
// 0, while "12px" gives 12.
template <>
int ComponentType::ConvertArgument<int>(std::string_view text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

template <>
float ComponentType::ConvertArgument<float>(std::string_view text) {
    // strtof needs a terminated string; arguments are short.
    const std::string copy(text);
    char* end = nullptr;
    const float value = std::strtof(copy.c_str(), &end);
    // Text such as "inf" or "1e99" parses to a non-finite value and becomes 0.
    return std::isfinite(value) ? value : 0.0f;
}

template <>
bool ComponentType::ConvertArgument<bool>(std::string_view text) {
    return text == "true" || text == "1";
}

void Component::SetType(const ComponentType& type) {
    componentType = &type;
    typeTests = &type.typeTests;
}

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = byName.find(std::string(name));
    return it == byName.end() ? nullptr : it->second;
}

// Entries are not erased, so the reference, and the pointers SetType keeps into it, stay good as
// long as the registry.
ComponentType& ComponentRegistry::Entry(const std::type_info& info) {
    auto& slot = byType[std::type_index(info)];
    if (!slot) slot = std::make_unique<ComponentType>();
    return *slot;
}

const ComponentType& ComponentRegistry::ForType(const std::type_info& info,
                                                std::unique_ptr<Component> (*clone)(const Component&),
                                                bool frameHooks) {
    ComponentType& type = Entry(info);
    // An empty name marks a new entry; a registered type keeps its own name and hook flag.
    if (type.name.empty()) {
        type.name = info.name();
        type.frameHooks = frameHooks;
    }
    // An entry first made from a bare object has no clone function; a later call can supply one.
    if (!type.clone) type.clone = clone;
    return type;
}

const ComponentType& RegisterLazily(const std::type_info& info, std::unique_ptr<Component> (*clone)(const Component&),
                                    bool frameHooks) {
    return ComponentRegistry::Instance().ForType(info, clone, frameHooks);
}

}  // namespace engine
