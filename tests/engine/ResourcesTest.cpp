/*
 * Exercises resource lookup against real files on disk: how a path without an extension is
 * matched, which paths are refused, the size limit, and what is logged on failure. Each test gets
 * its own scratch folder, and the fixture points the shared asset root at a folder inside it, then
 * puts the earlier root back. Tests write their files first, then ask for them, often with a
 * Capture open to count log lines.
 */
#include "engine/resources/Resources.h"

#include "engine/core/Debug.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::Resources;
using engine::Debug::Capture;
using engine::Debug::Level;

// Creates missing parent folders, so callers can pass nested paths. The stream is a temporary that
// closes at the end of its statement, so the bytes are on disk before the caller reads them.
// Binary mode prevents newline translation.
void WriteFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A fresh asset root inside a scratch folder, with one file outside the root that no path may reach.
class ResourcesTest : public testing::Test {
protected:
    void SetUp() override {
        // Process id plus test name keeps tests running in parallel processes out of each other's
        // folders.
        scratch = fs::temp_directory_path() / ("breakstack-resources-" + std::to_string(getpid()) + "-" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed may have left a folder with the same name, and its files would
        // disturb the lookups.
        fs::remove_all(scratch);
        root = scratch / "assets";
        fs::create_directories(root);
        WriteFile(scratch / "outside.txt", "secret");
        // The root is shared by the whole process, so it must be saved before SetAssetRoot
        // replaces it; TearDown restores it.
        previousRoot = Resources::AssetRoot();
        Resources::SetAssetRoot(root);
    }
    void TearDown() override {
        Resources::SetAssetRoot(previousRoot);
        fs::remove_all(scratch);
    }

    fs::path scratch;
    fs::path root;
    fs::path previousRoot;
};

TEST_F(ResourcesTest, FindsThePathAsGivenOrWithATextExtension) {
    struct Case {
        std::string file;  // Relative to the root.
        std::string asked;
    };
    const std::vector<Case> cases = {
        {"LevelData/data_0.csv", "LevelData/data_0"},
        {"localization.txt", "localization"},
        {"config.json", "config"},
        {"plain", "plain"},
        {"named.csv", "named.csv"},
    };
    for (const Case& c : cases) WriteFile(root / c.file, "bytes of " + c.file);
    for (const Case& c : cases) EXPECT_EQ(Resources::LoadText(c.asked), "bytes of " + c.file) << c.asked;
}

TEST_F(ResourcesTest, PrefersThePathAsGivenThenExtensionsInOrder) {
    WriteFile(root / "both", "as given");
    WriteFile(root / "both.csv", "csv");
    WriteFile(root / "pick.json", "json");
    WriteFile(root / "pick.txt", "txt");
    // Written last but expected first: the .csv wins by extension order, not by creation order.
    WriteFile(root / "pick.csv", "csv");
    // A folder of the same name as the resource is not the resource.
    fs::create_directories(root / "LevelData");
    WriteFile(root / "LevelData.txt", "file beside the folder");

    EXPECT_EQ(Resources::LoadText("both"), "as given");
    EXPECT_EQ(Resources::LoadText("pick"), "csv");
    EXPECT_EQ(Resources::LoadText("LevelData"), "file beside the folder");
}

TEST_F(ResourcesTest, MissingResourceGivesNulloptAndOneLogLine) {
    Capture capture;
    EXPECT_EQ(Resources::LoadText("LevelData/data_9"), std::nullopt);
    EXPECT_EQ(capture.Count("LevelData/data_9", Level::Warning), 1);
    // Trying several extensions must still end in a single line, not one per attempt.
    EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST_F(ResourcesTest, BytesComeBackUnchanged) {
    // Mixes a byte order mark, CRLF, a lone CR and a NUL. The length 8 covers "nul", the NUL and
    // "byte"; without it the string would stop at the NUL.
    const std::string bytes =
        std::string("\xEF\xBB\xBFid,zh,en\r\n1,\xE4\xB8\xAD,a\r\nlone\rcr\n") + std::string("nul\0byte", 8) + "\r\n";
    WriteFile(root / "localization.csv", bytes);
    EXPECT_EQ(Resources::LoadText("localization"), bytes);
    WriteFile(root / "empty.txt", "");
    // An empty file is a found resource, so the result is an empty string rather than nullopt.
    EXPECT_EQ(Resources::LoadText("empty"), "");
}

TEST_F(ResourcesTest, PathsThatCouldLeaveTheFolderAreRefused) {
    WriteFile(root / "LevelData/data_0.csv", "level");
    WriteFile(root / "localization", "texts");
    // Several of these would lead to files that exist, so a nullopt can't be put down to a missing
    // file alone. The length 17 is 12 for "localization", 1 for the NUL and 4 for ".csv".
    const std::vector<std::string> paths = {
        "../outside",
        "LevelData/../../outside",
        "..",
        (scratch / "outside.txt").string(),
        "LevelData\\..\\..\\outside",
        "LevelData\\data_0",
        std::string("localization\0.csv", 17),
        "",
    };
    for (const std::string& path : paths) {
        // A fresh capture per path makes the expected count 2: one refusal from LoadText and one
        // from Resolve.
        Capture capture;
        EXPECT_EQ(Resources::LoadText(path), std::nullopt) << path;
        EXPECT_EQ(Resources::Resolve(path, {".txt"}), std::nullopt) << path;
        EXPECT_EQ(capture.Count("refused", Level::Error), 2) << path;
    }
    // Names that merely contain dots are fine.
    WriteFile(root / "..data/v1..2.txt", "dots");
    EXPECT_EQ(Resources::LoadText("..data/v1..2"), "dots");
}

TEST_F(ResourcesTest, TextsOverTheLimitAreRefused) {
    const fs::path atLimit = root / "atLimit.txt";
    const fs::path overLimit = root / "overLimit.txt";
    WriteFile(atLimit, "");
    WriteFile(overLimit, "");
    // Growing an empty file sets its exact size without building a huge string here. The limit
    // itself is accepted; one byte more is refused.
    fs::resize_file(atLimit, Resources::kMaxTextBytes);
    fs::resize_file(overLimit, Resources::kMaxTextBytes + 1);

    Capture capture;
    const std::optional<std::string> accepted = Resources::LoadText("atLimit");
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->size(), Resources::kMaxTextBytes);
    EXPECT_EQ(Resources::LoadText("overLimit"), std::nullopt);
    EXPECT_EQ(capture.Count("overLimit", Level::Error), 1);
}

TEST_F(ResourcesTest, ResolveFindsBinaryAssetsWithTheirExtensions) {
    WriteFile(root / "Sounds/knock.ogg", "ogg");
    WriteFile(root / "Sounds/coin.wav", "wav");
    WriteFile(root / "Sounds/broken.ogg", "ogg");
    WriteFile(root / "Sounds/broken.wav", "wav");

    EXPECT_EQ(Resources::Resolve("Sounds/knock", {".wav", ".ogg"}), root / "Sounds/knock.ogg");
    EXPECT_EQ(Resources::Resolve("Sounds/coin.wav"), root / "Sounds/coin.wav");
    // Both files exist, so the order of the list passed in decides.
    EXPECT_EQ(Resources::Resolve("Sounds/broken", {".wav", ".ogg"}), root / "Sounds/broken.wav");

    Capture capture;
    // Without an extension list, knock.ogg is not found.
    EXPECT_EQ(Resources::Resolve("Sounds/knock"), std::nullopt);
    EXPECT_EQ(capture.Count("Sounds/knock", Level::Warning), 1);
}

TEST_F(ResourcesTest, AssetRootIsTheOneSetLast) {
    EXPECT_EQ(Resources::AssetRoot(), root);
    const fs::path other = scratch / "other";
    WriteFile(other / "localization.txt", "other texts");
    Resources::SetAssetRoot(other);
    EXPECT_EQ(Resources::AssetRoot(), other);
    EXPECT_EQ(Resources::LoadText("localization"), "other texts");
}

}  // namespace
