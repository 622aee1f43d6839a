#pragma once

#include "engine/storage/KeyValueStore.h"

#include <memory>

namespace platform {

// The save store of the browser build: the desktop's store (SQLite, each change one committed transaction)
// over a file of the save folder, which lives in the page's memory and is mirrored to IndexedDB. After every
// change that committed, the folder's changed files go to IndexedDB in one transaction, so a reload, a closed
// tab or a tab killed in the middle of a save finds either the old database or the new one, never a mix.
class BrowserSaveStore final : public engine::KeyValueStore {
public:
    explicit BrowserSaveStore(std::unique_ptr<engine::KeyValueStore> store);

    ReadResult Read(std::string_view key) override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool DeleteKey(std::string_view key) override;
    bool IsPersistent() const override { return inner->IsPersistent(); }

private:
    std::unique_ptr<engine::KeyValueStore> inner;
};

}  // namespace platform
