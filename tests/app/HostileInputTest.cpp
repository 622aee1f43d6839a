// The executable against what an attacker or a clumsy user may hand it: broken replay files, a save file that
// another program holds or that may only be read, a temporary folder that cannot be used, a disk that is full,
// bad command lines and missing assets. It never crashes, never loses a profile and always says what is wrong.
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using apptest::RunCapturing;
using apptest::RunResult;

const std::string kNewProfile =
    R"({"money":50,"diamond":0,"experience":0,"userLevel":0,"helmetLevel":0,"gloveLevel":0,"unlockItemIndex":0,)"
    R"("gameLevel":0,"cityLevel":0,"haveVoice":true,"haveShake":true,"alreadRate":false,"isDontBackToCity":false})";
constexpr const char* kWindow = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy";

const fs::path kRecording = fs::path(__FILE__).parent_path() / "data/first_level.replay";

class HostileInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "breakstack-hostile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir, fs::perms::owner_all, ignored);
        fs::remove_all(dir, ignored);
    }
    std::string DataDir() const { return "--data-dir " + dir.string(); }

    fs::path dir;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

double SecondsOf(const std::function<void()>& run) {
    const auto started = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

}  // namespace

// A replay header of the wrong kind used to abort the program (an uncaught type error, exit 134).
TEST_F(HostileInputTest, AReplayHeaderOfTheWrongKindIsRefusedWithExit1) {
    const fs::path file = dir / "r.rec";
    for (const char* header : {R"({"format":1})", R"({"format":"breakstack-input","version":"1"})"}) {
        SCOPED_TRACE(header);
        std::ofstream(file) << header << "\n";
        const RunResult play = RunCapturing("play --replay " + file.string(), kWindow);
        EXPECT_EQ(play.exitCode, 1);
        EXPECT_TRUE(Has(play.err, file.string() + ":1:")) << play.err;
    }
}

// Another program holds the save file's write lock for the whole run: no save waits for it (each used to wait
// 5 s), the run ends after a bounded wait saying that progress was not saved, and the stored profile is intact.
TEST_F(HostileInputTest, ASaveLockedByAnotherProgramNeverHoldsUpTheGame) {
    ASSERT_EQ(RunCapturing(DataDir() + " sim --levels 0").exitCode, 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "save.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    RunResult sim;
    const double seconds = SecondsOf([&] { sim = RunCapturing(DataDir() + " sim --levels 2"); });
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_EQ(sim.exitCode, 0) << sim.err;
    EXPECT_LT(seconds, 20.0);
    EXPECT_TRUE(Has(sim.err, "locked by another program")) << sim.err;
    EXPECT_TRUE(Has(sim.err, "progress was not saved")) << sim.err;
    EXPECT_TRUE(Has(sim.out, "Progress was not saved.")) << sim.out;
    EXPECT_EQ(RunCapturing(DataDir() + " profile").out, kNewProfile + "\n");
}

// Printing the profile changes nothing, so a save in a folder the user may only read prints as any other.
TEST_F(HostileInputTest, ProfilePrintsASaveItCanOnlyRead) {
    ASSERT_EQ(RunCapturing(DataDir() + " sim --levels 0").exitCode, 0);
    fs::permissions(dir / "save.db", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    // Permissions do not hold root back: root reads as a user without rights.
    std::string asUser;
    if (::geteuid() == 0) {
        if (apptest::Shell("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "needs setpriv to drop root";
        asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    }
    const RunResult profile = RunCapturing(DataDir() + " profile", "", asUser);
    EXPECT_EQ(profile.exitCode, 0) << profile.err;
    EXPECT_EQ(profile.out, kNewProfile + "\n");
}

// A replay plays in a folder of its own in the temporary folder; when none can be made it says so (it used to
// abort on an uncaught filesystem error).
TEST_F(HostileInputTest, AReplayWithAnUnusableTemporaryFolderSaysSo) {
    for (const char* temporary : {"/proc", "/nonexistent-breakstack"}) {
        SCOPED_TRACE(temporary);
        const RunResult play = RunCapturing("play --frames 5 --replay " + kRecording.string(),
                                            std::string(kWindow) + " TMPDIR=" + temporary);
        EXPECT_EQ(play.exitCode, 1);
        EXPECT_TRUE(Has(play.err, "play:") && Has(play.err, "replay's save")) << play.err;
    }
}

// A full disk used to leave a cut PNG behind with "screenshot saved" and exit 0.
TEST_F(HostileInputTest, AScreenshotThatCannotBeWrittenIsAnError) {
    const RunResult play = RunCapturing(DataDir() + " play --frames 2 --screenshot /dev/full", kWindow);
    EXPECT_EQ(play.exitCode, 1);
    EXPECT_TRUE(Has(play.err, "screenshot not saved")) << play.err;
    EXPECT_FALSE(Has(play.err, "screenshot saved")) << play.err;
}

TEST_F(HostileInputTest, TheDataFolderMayFollowTheVerb) {
    ASSERT_EQ(RunCapturing("sim --levels 0 " + DataDir()).exitCode, 0);
    EXPECT_TRUE(fs::exists(dir / "save.db"));
    EXPECT_EQ(RunCapturing("profile " + DataDir()).out, kNewProfile + "\n");
}

// Values that used to run as something else (a seed that wrapped, a screenshot never taken, the current folder as
// the data folder) are refused, and every message says the range in words a person reads.
TEST_F(HostileInputTest, BadValuesOnTheCommandLineAreRefusedInPlainWords) {
    struct Case {
        std::string arguments;
        const char* says;
    };
    const Case cases[] = {
        {"sim --levels 0 --seed -1", "--seed: \"-1\" is not a whole number of 0 or more"},
        {"sim --levels 0 --seed 99999999999999999999", "is too large: the largest is 18446744073709551615"},
        {"sim --levels 0 --seed 1.5", "--seed: \"1.5\" is not a whole number"},
        {"--data-dir \"\" sim --levels 0", "--data-dir"},
        {"play --frames -1", "--frames: \"-1\" is not a whole number of 0 or more"},
        {"play --screenshot-at -5 shot.png", "--screenshot-at: FRAMES must be a whole number of 1 or more"},
        {"sim --levels -2", "--levels: \"-2\" is not a whole number of 0 or more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string arguments =
            c.arguments.rfind("--data-dir", 0) == 0 ? c.arguments : DataDir() + " " + c.arguments;
        const RunResult run = RunCapturing(arguments);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(Has(run.err, c.says)) << run.err;
        for (const std::string& line : Lines(run.err)) EXPECT_LT(line.size(), 120u) << line;
    }
    EXPECT_FALSE(fs::exists(dir / "save.db")) << "no refused command may start the game";
}

// The assets the game cannot begin a level without fail the start at once, naming the file; the game used to run
// 600 s of game time (sim) or exit 0 (play --autoplay) without ever beginning a level.
TEST_F(HostileInputTest, AMissingOrBrokenRequiredAssetStopsTheStartNamingTheFile) {
    const fs::path shipped = std::getenv("BREAKSTACK_ASSETS") ? fs::path(std::getenv("BREAKSTACK_ASSETS"))
                                                              : fs::path(__FILE__).parent_path() / "../../assets";
    struct Case {
        const char* name;
        const char* file;
        const char* bytes;  // nullptr removes the file
        const char* says;
    };
    const Case cases[] = {
        {"a prefab removed", "prefabs/Coin.json", nullptr, "prefab \"prefabs/Coin\" is missing"},
        {"a prefab cut short", "prefabs/Fighter.json", "{\"name\":\"Fig", "prefabs/Fighter: not valid JSON"},
        {"an interface panel removed", "ui/panels/Top_Panel.json", nullptr, "ui/panels/Top_Panel"},
        {"an interface table broken", "ui/tables/Game_Panel.json", "[1,2]", "ui/tables/Game_Panel"},
        {"an empty level table", "LevelData/data_0.csv", "", "the level table \"LevelData/data_0\" holds no level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path assets = dir / "assets";
        fs::remove_all(assets);
        fs::copy(shipped, assets, fs::copy_options::recursive);
        if (c.bytes) std::ofstream(assets / c.file, std::ios::binary | std::ios::trunc) << c.bytes;
        else fs::remove(assets / c.file);
        const std::string environment = "BREAKSTACK_ASSETS=" + assets.string();
        RunResult sim;
        const double seconds = SecondsOf([&] { sim = RunCapturing(DataDir() + " sim --levels 1", environment); });
        EXPECT_EQ(sim.exitCode, 1);
        EXPECT_LT(seconds, 10.0);
        EXPECT_TRUE(Has(sim.err, "The game cannot start") && Has(sim.err, c.says)) << sim.err;
        const RunResult play = RunCapturing(DataDir() + " play --autoplay --frames 60", environment + " " + kWindow);
        EXPECT_EQ(play.exitCode, 1);
        EXPECT_TRUE(Has(play.err, c.says)) << play.err;
    }
}

// Without its sounds the game plays on in silence, saying once for each sound that it is missing.
TEST_F(HostileInputTest, MissingOptionalAssetsKeepTheirFallbacksWithOneLineEach) {
    const fs::path shipped = std::getenv("BREAKSTACK_ASSETS") ? fs::path(std::getenv("BREAKSTACK_ASSETS"))
                                                              : fs::path(__FILE__).parent_path() / "../../assets";
    const fs::path assets = dir / "assets";
    fs::copy(shipped, assets, fs::copy_options::recursive);
    std::vector<std::string> removed;
    for (const auto& entry : fs::directory_iterator(assets / "sounds")) {
        if (entry.path().extension() != ".wav") continue;
        removed.push_back("\"sounds/" + entry.path().filename().string() + "\"");
        fs::remove(entry.path());
    }
    ASSERT_FALSE(removed.empty());
    const RunResult sim = RunCapturing(DataDir() + " sim --levels 2", "BREAKSTACK_ASSETS=" + assets.string());
    EXPECT_EQ(sim.exitCode, 0) << sim.err;
    const std::vector<std::string> lines = Lines(sim.err);
    for (const std::string& sound : removed) {
        const auto naming = [&sound](const std::string& line) { return Has(line, sound); };
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), naming), 1) << sound;
    }
}

// The game's information lines are for developers: by default the console shows warnings and errors only.
TEST_F(HostileInputTest, TheConsoleShowsInformationOnlyWhenAskedAndTheHeadlessNoticeLast) {
    const RunResult quiet = RunCapturing(DataDir() + " sim --levels 1");
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_FALSE(Has(quiet.err, "[info]")) << quiet.err;
    const RunResult verbose = RunCapturing(DataDir() + " sim --levels 1 --verbose");
    EXPECT_TRUE(Has(verbose.err, "[info]"));
    EXPECT_TRUE(Has(verbose.err, "Profile at start-up"));

    const RunResult play = RunCapturing(DataDir() + " play --levels 1");
    EXPECT_EQ(play.exitCode, 0);
    const std::vector<std::string> lines = Lines(play.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "No display found: running the headless autoplay instead.");
}

// With no display a replay cannot be shown. It used to fall back to the headless autoplay, which then played
// on the player's own save in place of the recording's.
TEST_F(HostileInputTest, AReplayWithoutADisplaySaysSoAndLeavesThePlayersSaveAlone) {
    const RunResult play = RunCapturing(DataDir() + " play --replay " + kRecording.string());
    EXPECT_EQ(play.exitCode, 1);
    EXPECT_TRUE(Has(play.err, "no display to show the replay on")) << play.err;
    EXPECT_FALSE(Has(play.out, "headless autoplay")) << play.out;
    EXPECT_FALSE(fs::exists(dir / "save.db"));
}
