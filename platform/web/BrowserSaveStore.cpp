/*
 * Forwards to an inner key-value store and asks the page for a sync after each write or delete
 * that store reports as done; a failed change returns false and syncs nothing.
 */
#include "platform/web/BrowserSaveStore.h"

#include "platform/web/BrowserApi.h"

namespace platform {

BrowserSaveStore::BrowserSaveStore(std::unique_ptr<engine::KeyValueStore> store) : inner(std::move(store)) {}

engine::KeyValueStore::ReadResult BrowserSaveStore::Read(std::string_view key) { return inner->Read(key); }

bool BrowserSaveStore::SetString(std::string_view key, std::string_view value) {
    if (!inner->SetString(key, value)) return false;
    bs_storage_sync();
    return true;
}

bool BrowserSaveStore::DeleteKey(std::string_view key) {
    if (!inner->DeleteKey(key)) return false;
    bs_storage_sync();
    return true;
}

}  // namespace platform
