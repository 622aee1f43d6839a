#pragma once

#include "engine/storage/KeyValueStore.h"

#include <map>

namespace engine {

// The store the game falls back to when its save file cannot be used: it behaves like the file store
// for the rest of the run and forgets everything when the process ends.
class MemoryKeyValueStore final : public KeyValueStore {
public:
    // Never fails.
    ReadResult Read(std::string_view key) override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool DeleteKey(std::string_view key) override;
    bool IsPersistent() const override { return false; }

private:
    // std::less<> lets string_view keys look up without a copy.
    std::map<std::string, std::string, std::less<>> values;
};

}  // namespace engine
