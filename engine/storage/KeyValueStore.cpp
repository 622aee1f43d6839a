#include "engine/storage/KeyValueStore.h"

namespace engine {

// Defined here so the interface's vtable lives in one object file.
KeyValueStore::~KeyValueStore() = default;

}  // namespace engine
