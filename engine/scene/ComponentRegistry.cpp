#include "engine/scene/ComponentRegistry.h"

#include "engine/core/Debug.h"

#include <cstring>

namespace engine {

bool ComponentType::Invoke(Component& target, std::string_view operation) const {
    auto it = methods.find(std::string(operation));
    if (it == methods.end()) {
        Debug::LogWarning("{} has no operation \"{}\"", name, operation);
        return false;
    }
    it->second(target);
    return true;
}

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = byName.find(std::string(name));
    return it == byName.end() ? nullptr : it->second;
}

ComponentType& ComponentRegistry::Entry(const std::type_info& info) {
    auto& slot = byType[std::type_index(info)];
    if (!slot) slot = std::make_unique<ComponentType>();
    return *slot;
}

const ComponentType& ComponentRegistry::ForType(const std::type_info& info,
                                                std::unique_ptr<Component> (*clone)(const Component&)) {
    ComponentType& type = Entry(info);
    if (type.name.empty()) type.name = info.name();
    if (!type.clone) type.clone = clone;
    return type;
}

const ComponentType& RegisterLazily(const std::type_info& info, std::unique_ptr<Component> (*clone)(const Component&)) {
    return ComponentRegistry::Instance().ForType(info, clone);
}

}  // namespace engine
