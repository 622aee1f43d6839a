/*
 * Checks the shipped voice table against what playback asks of it: groups and items that must
 * exist, clips of the expected length and format, plate entries that resolve to clips, and a size
 * limit for the folder. The fixture parses the table afresh for each test and fills voices from
 * its voiceTeam field. The raw JSON is kept beside it because the plate entries are read later,
 * straight from that JSON, and looked up in voices.
 */
#include "engine/audio/AudioBackend.h"
#include "engine/core/Debug.h"
#include "engine/resources/Resources.h"
#include "foundation/DataPacks.h"
#include "foundation/NamedTables.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using engine::Debug::Capture;
using engine::Debug::Level;

// The shipped voice table, read the way the scene data reads its tables.
class VoiceTableTest : public testing::Test {
protected:
    void SetUp() override {
        const std::optional<std::string> text = engine::Resources::LoadText("sounds/voices.json");
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can rely on a
        // loaded table. Malformed JSON makes parse throw, which fails the test as well.
        ASSERT_TRUE(text.has_value());
        table = nlohmann::json::parse(*text);
        engine::LoadContext context;
        context.world = &world.world();
        context.file = "sounds/voices.json";
        // Lives until SetUp returns and covers just the reading of voiceTeam, so its line count is
        // copied to loadLines for a test to look at.
        Capture capture;
        engine::JsonFieldReader reader(table, context);
        reader("voiceTeam", voices);
        loadLines = static_cast<int>(capture.Lines().size());
    }

    test::TestWorld world;
    nlohmann::json table;
    VoiceTeam voices;
    int loadLines = 0;
};

TEST_F(VoiceTableTest, HoldsEveryGroupAndItemTheGameAsksFor) {
    EXPECT_EQ(loadLines, 0) << "every clip of the table loads without a complaint";
    struct Case {
        std::string group;
        int atLeast;
    };
    // The fail group needs a second clip: one mode draws from the second to the last.
    for (const Case& c : std::vector<Case>{
             {"commonAttack", 1}, {"failAttack", 2}, {"focus", 1}, {"fullAttack", 1}, {"knock", 1}, {"broken", 1}}) {
        const VoiceGroup* group = voices.GetObjectGroup(c.group);
        // Fatal, because the next check reads through the pointer.
        ASSERT_NE(group, nullptr) << c.group;
        EXPECT_GE(static_cast<int>(group->voicePacks.size()), c.atLeast) << c.group;
    }
    EXPECT_NE(voices.Get("fullAttack", ""), nullptr);
    EXPECT_NE(voices.Get("knock", "wood_Common_Knock"), nullptr);
    EXPECT_NE(voices.Get("broken", "wood_Thin_Broken"), nullptr);
}

TEST_F(VoiceTableTest, EveryClipIsAShortMonoFileOfTheGeneratedRate) {
    for (const VoiceGroup& group : voices.voicePacks) {
        for (const VoicePack& pack : group.voicePacks) {
            // Ends the test at the first pack without a clip, since the checks below dereference
            // it. A length must be above 0.02 s and may be exactly 2 s.
            ASSERT_NE(pack.voice, nullptr) << group.Name << "/" << pack.Name;
            EXPECT_GT(pack.voice->length, 0.02f) << pack.voice->path;
            EXPECT_LE(pack.voice->length, 2.0f) << pack.voice->path;
            EXPECT_EQ(pack.voice->frequency, 22050) << pack.voice->path;
            EXPECT_EQ(pack.voice->channels, 1) << pack.voice->path;
        }
    }
}

TEST_F(VoiceTableTest, PlateEntriesNameClipsOfTheirGroupsAndCoverTheCatalogue) {
    const std::optional<std::string> catalogueText = engine::Resources::LoadText("PlateCatalogue.json");
    ASSERT_TRUE(catalogueText.has_value());
    const nlohmann::json catalogue = nlohmann::json::parse(*catalogueText);
    // Box is added by hand and the other kinds come from the catalogue, so a plate added there
    // without voice data fails this test.
    std::vector<std::string> kinds = {"Box"};
    for (const auto& plate : catalogue.at("plates")) kinds.push_back(plate.at("name"));

    engine::LoadContext context;
    context.world = &world.world();
    for (const std::string& kind : kinds) {
        // Checked before the lookup, because operator[] on a JSON object that is not const inserts
        // a null for a missing key instead of failing.
        ASSERT_TRUE(table["plateVoiceDatas"].contains(kind)) << kind;
        const nlohmann::json& entry = table["plateVoiceDatas"][kind];
        // Pairs a field of a plate entry with the voice group in which its clip names must be
        // found.
        const std::map<std::string, std::string> groups = {{"knockVoiceDatas", "knock"},
                                                           {"brokenVoiceDatas", "broken"}};
        for (const auto& [field, group] : groups) {
            VoiceDataGroup datas;
            engine::JsonFieldReader reader(entry, context);
            reader(field, datas);
            // An empty list would let the loop below pass without checking anything.
            ASSERT_GT(datas.Count(), 0) << kind << " " << field;
            for (int i = 0; i < datas.Count(); ++i) {
                const VoiceDataPack& pack = datas[i];
                EXPECT_NE(voices.Get(group, pack.name), nullptr) << kind << ": " << pack.name << " in " << group;
                // Zero volume is refused and 1 is allowed, while both pitch limits of the backend
                // are themselves valid.
                EXPECT_GT(pack.volume, 0) << kind << " " << pack.name;
                EXPECT_LE(pack.volume, 1) << kind << " " << pack.name;
                EXPECT_GE(pack.pitch, engine::AudioBackend::kMinPitch) << kind << " " << pack.name;
                EXPECT_LE(pack.pitch, engine::AudioBackend::kMaxPitch) << kind << " " << pack.name;
            }
        }
    }
}

TEST_F(VoiceTableTest, TheSoundFolderStaysWithinItsBudget) {
    namespace fs = std::filesystem;
    std::uintmax_t total = 0;
    // Counts the files directly in the folder, whatever their type, and does not descend into
    // subfolders. The limit is in bytes and may be reached exactly.
    for (const auto& file : fs::directory_iterator(engine::Resources::AssetRoot() / "sounds"))
        total += file.file_size();
    EXPECT_LE(total, 1'500'000u);
}

}  // namespace
