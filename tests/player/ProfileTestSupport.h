#pragma once

#include "engine/storage/KeyValueStore.h"
#include "engine/storage/MemoryKeyValueStore.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace profile_test {

// A store in memory that records every write and can be told to refuse writes, as a full disk would, or reads,
// as a locked or failing file would.
class RecordingStore final : public engine::KeyValueStore {
public:
    ReadResult Read(std::string_view key) override {
        if (failReads) return {ReadStatus::Failed, {}};
        return values.Read(key);
    }
    bool SetString(std::string_view key, std::string_view value) override {
        if (failAll || failing.count(std::string(key))) return false;
        writes.emplace_back(key);
        return values.SetString(key, value);
    }
    bool DeleteKey(std::string_view key) override { return values.DeleteKey(key); }
    bool IsPersistent() const override { return true; }

    // Every key written, in order.
    std::vector<std::string> writes;
    bool failAll = false;
    bool failReads = false;
    std::set<std::string, std::less<>> failing;

private:
    engine::MemoryKeyValueStore values;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "breakstack-profile-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool Made() const { return !folder.empty(); }
    std::filesystem::path operator/(const char* name) const { return folder / name; }

private:
    std::filesystem::path folder;
};

}  // namespace profile_test
