// The stored profile text: read it as the game does at start-up, and check that what the reader makes of it
// writes and reads back unchanged, and that a text not taken exactly as written is copied aside before the first
// save replaces it.
#include "engine/scene/World.h"
#include "engine/storage/MemoryKeyValueStore.h"
#include "fuzz/FuzzSupport.h"
#include "player/ProfileJson.h"
#include "player/User_Ctrl.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    const ProfileJson::ReadResult read = ProfileJson::Read(text);
    fuzz::Require(read.record.has_value() != !read.failure.empty(), "a record or a reason, never both");
    if (read.record) {
        const std::string written = ProfileJson::Write(*read.record);
        const ProfileJson::ReadResult again = ProfileJson::Read(written);
        fuzz::Require(again.Complete(), "the written profile reads back completely");
        fuzz::Require(ProfileJson::Write(*again.record) == written, "the written profile reads back unchanged");
    }

    engine::World world;
    engine::MemoryKeyValueStore store;
    store.SetString("userData", text);
    world.SetService<engine::KeyValueStore>(&store);
    User_Ctrl* user = world.CreateNode("User_Ctrl")->AddComponent<User_Ctrl>();
    user->Init();
    user->Save();
    if (!read.Complete() && !text.empty()) {
        fuzz::Require(store.GetString("userData.unreadable") == std::string(text),
                      "a text not taken as written is kept under userData.unreadable");
    }
    fuzz::Require(ProfileJson::Read(*store.GetString("userData")).Complete(), "the saved profile is complete");
    return 0;
}
