/*
 * Tests the command line from outside: the real executable runs as a child process, and its exit
 * code, standard output and save folder are checked. RunBreakstack starts one run, and the CliTest
 * fixture gives the test a folder that is emptied before and removed after it. What one run passes
 * to the next goes through that folder, so many tests play first and then ask for the stored
 * profile in a second run. The order of those runs therefore matters.
 */
#include "engine/storage/SqliteKeyValueStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Compared as text, so the order of the members and the lack of spaces count as much as the
// values.
const std::string kNewProfile =
    R"({"money":50,"diamond":0,"experience":0,"userLevel":0,"helmetLevel":0,"gloveLevel":0,"unlockItemIndex":0,)"
    R"("gameLevel":0,"cityLevel":0,"haveVoice":true,"haveShake":true,"alreadRate":false,"isDontBackToCity":false})";

struct Result {
    int exitCode;
    std::string out;
};

// Runs the real executable with standard error discarded; returns its exit code and standard output.
Result RunBreakstack(const std::string& arguments, const std::string& environment = "") {
    // `environment` stands in front of the executable, so it can be a whole prefix such as "env -u
    // DISPLAY"; left empty, it adds just a space.
    const std::string command =
        environment + " " + std::string(BREAKSTACK_TEST_BIN_DIR) + "/breakstack " + arguments + " 2>/dev/null";
    // The output is read to its end before pclose waits for the child, so a long output cannot
    // block it on a full pipe.
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    const int status = pclose(pipe);
    return {WEXITSTATUS(status), out};
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder's name, which keeps tests of one run out of each
        // other's saves.
        dir = std::filesystem::temp_directory_path() /
              ("breakstack-cli-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short never reached TearDown, so its leftovers are cleared here.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string DataDir() const { return "--data-dir " + dir.string(); }

    std::filesystem::path dir;
};

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Simulating zero levels is enough to create and store a profile; the second process proves that
// it reached the disk.
TEST_F(CliTest, FirstStartStoresTheNewProfileByteForByte) {
    EXPECT_EQ(RunBreakstack(DataDir() + " sim --levels 0").exitCode, 0);
    const Result profile = RunBreakstack(DataDir() + " profile");
    EXPECT_EQ(profile.exitCode, 0);
    EXPECT_EQ(profile.out, kNewProfile + "\n");
}

// Having no save is a normal answer with exit code 0, unlike the unreadable save further down,
// which gives 1.
TEST_F(CliTest, ProfileWithoutASaveSaysSo) {
    const Result profile = RunBreakstack(DataDir() + " profile");
    EXPECT_EQ(profile.exitCode, 0);
    EXPECT_NE(profile.out.find("No profile is stored"), std::string::npos);
}

TEST_F(CliTest, JsonSummaryIsOneObjectWithTheStoredProfile) {
    const Result sim = RunBreakstack(DataDir() + " sim --levels 0 --json");
    ASSERT_EQ(sim.exitCode, 0);
    EXPECT_EQ(sim.out.front(), '{');
    // The first line break must also be the last character, so a second line or a missing final
    // break fails.
    EXPECT_EQ(sim.out.find('\n'), sim.out.size() - 1);  // one line
    EXPECT_NE(sim.out.find("\"profile\":" + kNewProfile), std::string::npos);
    for (const char* key : {"\"levels\":", "\"won\":", "\"lost\":", "\"revived\":", "\"upgrades\":", "\"modes\":",
                            "\"frames\":", "\"simSeconds\":", "\"wallSeconds\":"}) {
        EXPECT_NE(sim.out.find(key), std::string::npos) << key;
    }
}

TEST_F(CliTest, ASaveFileThatIsNotADatabaseIsLeftUntouched) {
    const std::filesystem::path save = dir / "save.db";
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is read back and before the game starts.
    std::ofstream(save, std::ios::binary) << "my notes, not a database";
    const std::string before = ReadFile(save);
    EXPECT_EQ(RunBreakstack(DataDir() + " sim --levels 0").exitCode, 0);  // the game still runs, in memory
    EXPECT_EQ(ReadFile(save), before);
    EXPECT_EQ(RunBreakstack(DataDir() + " profile").exitCode, 1);
}

TEST_F(CliTest, PlayWithoutADisplayRunsHeadless) {
    // Both display variables are removed, so the outcome does not depend on the desktop the tests
    // run from.
    const Result play = RunBreakstack(DataDir() + " play", "env -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(play.exitCode, 0);
    EXPECT_NE(play.out.find("No display found: running the headless autoplay instead."), std::string::npos);
}

TEST_F(CliTest, BadArgumentsAreRefusedWithAnExitCode) {
    EXPECT_NE(RunBreakstack(DataDir() + " sim --levels many").exitCode, 0);
    EXPECT_NE(RunBreakstack(DataDir() + " sim --levels -1").exitCode, 0);
    EXPECT_NE(RunBreakstack(DataDir() + " no-such-verb").exitCode, 0);
    EXPECT_NE(RunBreakstack(DataDir() + " sim --levels 1 --per-level").exitCode, 0) << "records are JSON only";
    EXPECT_EQ(RunBreakstack("--help").exitCode, 0);
    for (const char* verb : {"sim", "profile", "play"})
        EXPECT_EQ(RunBreakstack(std::string(verb) + " --help").exitCode, 0) << verb;
}

// The bot plays over a saved profile only when the folder is named: a player's own progress stays theirs.
TEST_F(CliTest, SimPlaysOnTheSavedProfileOnlyWhenItsFolderIsNamed) {
    // The player's folder is the breakstack folder under XDG_DATA_HOME, so the same save can be
    // named outright or left for the game to find by itself.
    const std::string playersHome = "env XDG_DATA_HOME=" + dir.string();
    const std::string playersFolder = "--data-dir " + (dir / "breakstack").string();
    ASSERT_EQ(RunBreakstack(playersFolder + " sim --levels 2 --seed 3").exitCode, 0);
    const std::string saved = RunBreakstack(playersFolder + " profile").out;
    // Without this the later comparisons would prove nothing, as an untouched save would look just
    // like a new profile.
    ASSERT_NE(saved, kNewProfile + "\n") << "two levels played change the profile";

    // Other levels and another seed than before: if this run wrote to the player's save, the
    // profile would no longer match `saved`.
    const Result unnamed = RunBreakstack("sim --levels 3 --seed 4", playersHome);
    EXPECT_EQ(unnamed.exitCode, 0);
    EXPECT_NE(unnamed.out.find("Played on a new profile that was not saved"), std::string::npos) << unnamed.out;
    EXPECT_EQ(RunBreakstack(playersFolder + " profile").out, saved);
    // With zero levels played the summary shows the profile the run began with, so this tells that
    // the saved one was not even read.
    const Result json = RunBreakstack("sim --levels 0 --json", playersHome);
    EXPECT_NE(json.out.find("\"profile\":" + kNewProfile), std::string::npos) << json.out;

    EXPECT_EQ(RunBreakstack("sim --levels 3 --seed 4 " + playersFolder, playersHome).exitCode, 0);
    EXPECT_NE(RunBreakstack(playersFolder + " profile").out, saved) << "named after the verb, the folder is played on";
}

// Playing levels with the autoplay bot.

nlohmann::ordered_json ParseSummary(const Result& sim) {
    // Invalid JSON comes back as a discarded value instead of an exception; callers then stop at
    // their own is_object check.
    auto summary = nlohmann::ordered_json::parse(sim.out, nullptr, false);
    EXPECT_FALSE(summary.is_discarded()) << sim.out;
    return summary;
}

TEST_F(CliTest, SimulatedLevelsAreWonAndPaidAndTheSummaryShowsTheStoredProfile) {
    const Result sim = RunBreakstack(DataDir() + " sim --levels 30 --seed 7 --json");
    ASSERT_EQ(sim.exitCode, 0);
    const nlohmann::ordered_json summary = ParseSummary(sim);
    ASSERT_TRUE(summary.is_object());
    EXPECT_EQ(summary["levels"], 30);
    EXPECT_GT(summary["won"].get<int>(), 0);
    EXPECT_EQ(summary["won"].get<int>() + summary["lost"].get<int>(), 30);
    int byMode = 0;
    // Each level is counted under one mode, so the counts over the modes add up to the levels
    // played.
    for (const auto& entry : summary["modes"].items()) byMode += entry.value().get<int>();
    EXPECT_EQ(byMode, 30);
    // Game time is counted in frames of 1/60 s, so 600 frames are 10 seconds however fast the run
    // went.
    EXPECT_DOUBLE_EQ(summary["simSeconds"].get<double>(), summary["frames"].get<double>() / 60);

    const nlohmann::ordered_json& profile = summary["profile"];
    // This holds because the folder was empty: the profile starts at game level 0.
    EXPECT_EQ(profile["gameLevel"], summary["won"]) << "every win advances one level";
    EXPECT_GT(profile["userLevel"].get<int>(), 0) << "the experience of won levels raises the player level";
    // The limit of level L is 50 + 50 (L + 1) + 50 L x L.
    const int level = profile["userLevel"].get<int>();
    // At player level 2 the limit is 50 + 50 * 3 + 50 * 2 * 2 = 400, so at most 399 may be left
    // over.
    EXPECT_LT(profile["experience"].get<int>(), 50 + 50 * (level + 1) + 50 * level * level)
        << "and what is left stays below the level's limit";
    const Result stored = RunBreakstack(DataDir() + " profile");
    EXPECT_EQ(stored.exitCode, 0);
    // ordered_json keeps the members in the order they were read, so dump gives back the same
    // text; the plain json type would sort them by name.
    EXPECT_EQ(stored.out, profile.dump() + "\n");
}

TEST_F(CliTest, ALevelAtTheLargestGameLevelIsCountedAsTheCardSaysAndALossEarnsNoExperience) {
    // An edited save: the reader holds the game level at the largest int, where a won level cannot raise it.
    {
        // The inner scope ends the store's life before the game opens the same file from another
        // process.
        auto opened = engine::SqliteKeyValueStore::Open(dir / "save.db");
        ASSERT_TRUE(opened.store) << opened.error;
        ASSERT_TRUE(opened.store->SetString("userData", R"({"money":1e30,"gameLevel":99999999999})"));
    }
    // The result depends on the seed, so the branches below cover a win as well as a loss.
    for (const char* seed : {"1", "2", "3"}) {
        SCOPED_TRACE(seed);
        const Result sim = RunBreakstack(DataDir() + " sim --levels 1 --seed " + seed + " --json");
        ASSERT_EQ(sim.exitCode, 0);
        const nlohmann::ordered_json summary = ParseSummary(sim);
        ASSERT_TRUE(summary.is_object());
        const nlohmann::ordered_json& profile = summary["profile"];
        // The edited value 99999999999 does not fit an int; it is held at 2147483647 and stays
        // there whether the level is won or lost.
        EXPECT_EQ(profile["gameLevel"], 2147483647);
        ASSERT_EQ(summary["won"].get<int>() + summary["lost"].get<int>(), 1);
        if (summary["lost"] == 1) {
            EXPECT_EQ(profile["experience"], 0) << "a lost level earns no experience";
        } else {
            // Experience is used up when it raises the player level, so a win may show in either
            // number and the sum is tested.
            EXPECT_GT(profile["experience"].get<int>() + profile["userLevel"].get<int>(), 0)
                << "a won level earns experience";
        }
        // The next run starts over from the same edited profile.
        auto opened = engine::SqliteKeyValueStore::Open(dir / "save.db");
        ASSERT_TRUE(opened.store);
        ASSERT_TRUE(opened.store->SetString("userData", R"({"money":1e30,"gameLevel":99999999999})"));
    }
}

TEST_F(CliTest, OneSeedPlaysTheSameGameTwice) {
    // Each run gets a folder of its own; on a shared one the second run would start from the
    // profile the first had left.
    const auto play = [this](const std::string& run) {
        const std::filesystem::path runDir = dir / run;
        const Result sim = RunBreakstack("--data-dir " + runDir.string() + " sim --levels 4 --seed 11 --json");
        EXPECT_EQ(sim.exitCode, 0);
        nlohmann::ordered_json summary = ParseSummary(sim);
        // The wall time differs from run to run even when the game is the same, so it is taken out
        // before comparing.
        if (summary.is_object()) summary.erase("wallSeconds");
        return summary;
    };
    const nlohmann::ordered_json first = play("first");
    ASSERT_TRUE(first.is_object());
    EXPECT_EQ(first["levels"], 4);
    EXPECT_EQ(play("second"), first);
}

TEST_F(CliTest, PerLevelRecordsComeBeforeTheSameSummaryAndAddUpToIt) {
    // Both calls use the same seed and level count on separate new folders, so `extra` is the one
    // difference between them. The result is one JSON value per printed line, the summary last.
    const auto sim = [this](const std::string& run, const std::string& extra) {
        const Result result =
            RunBreakstack("--data-dir " + (dir / run).string() + " sim --levels 6 --seed 7 --json" + extra);
        EXPECT_EQ(result.exitCode, 0);
        std::vector<nlohmann::ordered_json> lines;
        std::istringstream text(result.out);
        for (std::string line; std::getline(text, line);) {
            lines.push_back(nlohmann::ordered_json::parse(line, nullptr, false));
            EXPECT_TRUE(lines.back().is_object()) << line;
        }
        // Just the last line carries the wall time, which would spoil the comparison of the two
        // summaries.
        if (!lines.empty() && lines.back().is_object()) lines.back().erase("wallSeconds");
        return lines;
    };
    const std::vector<nlohmann::ordered_json> plain = sim("plain", "");
    const std::vector<nlohmann::ordered_json> recorded = sim("recorded", " --per-level");
    ASSERT_EQ(plain.size(), 1u);
    // The fixed count also makes the indexes 0 to 5 used below valid.
    ASSERT_EQ(recorded.size(), 7u) << "six records, then the summary";
    const nlohmann::ordered_json& summary = recorded.back();
    EXPECT_EQ(summary, plain.front()) << "the summary line is the one without records";

    int won = 0;
    int revived = 0;
    double seconds = 0;
    std::map<std::string, int> modes;
    for (int i = 0; i < 6; ++i) {
        const nlohmann::ordered_json& record = recorded[static_cast<std::size_t>(i)];
        SCOPED_TRACE(record.dump());
        // Records count the levels of this run from 0, apart from the game level of the profile.
        EXPECT_EQ(record["level"], i);
        const bool win = record["result"] == "won";
        EXPECT_TRUE(win || record["result"] == "lost");
        won += win ? 1 : 0;
        revived += record["revived"].get<bool>() ? 1 : 0;
        seconds += record["seconds"].get<double>();
        ++modes[record["mode"].get<std::string>()];
        const nlohmann::ordered_json& strikes = record["strikes"];
        // Perfect and good strikes both count as landed; misses are kept apart.
        const int landed = strikes["perfect"].get<int>() + strikes["good"].get<int>();
        if (win) {
            EXPECT_GT(landed, 0) << "a won level took at least one strike that landed";
        } else {
            EXPECT_GT(strikes["miss"].get<int>(), 0) << "a lost level ended on a miss";
        }
        // Inside the table a won level moves the game level to the row after the one it played.
        if (win) {
            // Winning on row 3 leaves the game level at 4, so the record holds the level after the
            // result, not before it.
            EXPECT_EQ(record["gameLevel"], record["row"].get<int>() + 1);
        }
    }
    EXPECT_EQ(won, summary["won"]);
    EXPECT_EQ(revived, summary["revived"]);
    EXPECT_LE(seconds, summary["simSeconds"].get<double>()) << "levels take part of the game time";
    // The modes tallied from the records must match the summary's own counts, name by name.
    for (const auto& [mode, count] : modes) EXPECT_EQ(summary["modes"][mode], count) << mode;
    // Records show the state after their level, so the last one must agree with the profile stored
    // at the end. The record's playerLevel is the profile's userLevel.
    const nlohmann::ordered_json& last = recorded[5];
    const nlohmann::ordered_json& profile = summary["profile"];
    EXPECT_EQ(last["gameLevel"], profile["gameLevel"]);
    EXPECT_EQ(last["cityLevel"], profile["cityLevel"]);
    EXPECT_EQ(last["playerLevel"], profile["userLevel"]);
}
