#include "engine/storage/MemoryKeyValueStore.h"

namespace engine {

std::optional<std::string> MemoryKeyValueStore::GetString(std::string_view key) {
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

bool MemoryKeyValueStore::SetString(std::string_view key, std::string_view value) {
    const auto found = values.find(key);
    if (found == values.end())
        values.emplace(std::string(key), std::string(value));
    else
        found->second.assign(value);
    return true;
}

bool MemoryKeyValueStore::DeleteKey(std::string_view key) {
    const auto found = values.find(key);
    if (found != values.end()) values.erase(found);
    return true;
}

bool MemoryKeyValueStore::HasKey(std::string_view key) { return values.find(key) != values.end(); }

}  // namespace engine
