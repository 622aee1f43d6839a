// The save file on disk, bytes as they may be after a crash, a full disk or another program's hand: open it as
// the game does at start-up, read the profile and store a new one. A file the store refuses is left exactly as it
// was; one it takes reads back what was stored.
#include "engine/storage/SqliteKeyValueStore.h"
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::filesystem::path folder;

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    folder = std::filesystem::temp_directory_path() / ("breakstack-fuzz-save-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(fuzz::Text(data, size));
    const std::filesystem::path file = folder / "save.db";
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
    std::ofstream(file, std::ios::binary) << bytes;

    // The game never waits for a lock; neither does the fuzzer.
    engine::SqliteKeyValueStore::OpenOptions options;
    options.readWait = std::chrono::milliseconds(0);
    options.changeWait = std::chrono::milliseconds(0);
    engine::SqliteKeyValueStore::OpenResult opened = engine::SqliteKeyValueStore::Open(file, options);
    fuzz::Require(!opened.store != opened.error.empty(), "a store or a reason, never both");
    if (!opened.store) {
        fuzz::Require(ReadBytes(file) == bytes, "a refused save file is left as it was");
        return 0;
    }
    opened.store->Read("userData");
    if (opened.store->SetString("userData", "{\"money\":1}")) {
        const engine::KeyValueStore::ReadResult stored = opened.store->Read("userData");
        fuzz::Require(stored.status == engine::KeyValueStore::ReadStatus::Found && stored.value == "{\"money\":1}",
                      "a stored profile reads back");
    }
    return 0;
}
