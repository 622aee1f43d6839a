/*
 * Answers reads and changes from an ordered map in memory, looking each key up first.
 */
#include "engine/storage/MemoryKeyValueStore.h"

namespace engine {

KeyValueStore::ReadResult MemoryKeyValueStore::Read(std::string_view key) {
    const auto found = values.find(key);
    if (found == values.end()) return {ReadStatus::Absent, {}};
    return {ReadStatus::Found, found->second};
}

bool MemoryKeyValueStore::SetString(std::string_view key, std::string_view value) {
    const auto found = values.find(key);
    // Only a new key is copied into an owned string.
    if (found == values.end()) values.emplace(std::string(key), std::string(value));
    else found->second.assign(value);
    return true;
}

bool MemoryKeyValueStore::DeleteKey(std::string_view key) {
    const auto found = values.find(key);
    // Erasing the end iterator is undefined, so an absent key must skip this.
    if (found != values.end()) values.erase(found);
    return true;
}

}  // namespace engine
