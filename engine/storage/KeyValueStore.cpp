#include "engine/storage/KeyValueStore.h"

#include <utility>

namespace engine {

// Defined here so the interface's vtable lives in one object file.
KeyValueStore::~KeyValueStore() = default;

std::optional<std::string> KeyValueStore::GetString(std::string_view key) {
    ReadResult read = Read(key);
    if (read.status != ReadStatus::Found) return std::nullopt;
    return std::move(read.value);
}

bool KeyValueStore::HasKey(std::string_view key) { return Read(key).status == ReadStatus::Found; }

}  // namespace engine
