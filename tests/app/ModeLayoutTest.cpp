#include "tests/app/AppTestSupport.h"

#include "engine/storage/SqliteKeyValueStore.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace apptest;

namespace {

// The phone shapes the view is laid out for: 9:16, 9:19.5 and 3:4.
const std::vector<std::string> kSizes = {"540x960", "540x1170", "720x960"};

// Every mode of the level table.
const std::vector<std::string> kModes = {"Mode_0",        "Mode_0_Plus", "Mode_0_1", "Mode_0_2",
                                         "Mode_0_2_Plus", "Mode_1",      "Mode_1_1", "Mode_2"};
// The tower drop's camera follows the fighter down, at depths set by each plate's break distance, instead of
// resting at a stand: each of its settled views counts.
const std::string kFollowingMode = "Mode_0_2_Plus";
// The modes whose target is the whole level: once its last plate is broken nothing of it is left to show.
bool TargetIsTheWholeLevel(const std::string& mode) { return mode.rfind("Mode_1", 0) == 0 || mode == kFollowingMode; }

// The frames looked at: from the bot's first tap on the menu's start to well into the level.
constexpr int kFirstFrame = 100;
constexpr int kLastFrame = 400;
constexpr int kEvery = 20;
// The views checked per mode and shape, at least, so that a level that never settles fails.
constexpr int kFewestChecked = 2;
constexpr int kGamesAtOnce = 4;

std::filesystem::path AssetDir() {
    const char* assets = std::getenv("BREAKSTACK_ASSETS");
    return assets ? std::filesystem::path(assets) : std::filesystem::path("assets");
}

// The index of the first row of the level table played in each mode.
std::map<std::string, int> FirstRowOfEachMode() {
    std::map<std::string, int> rows;
    std::ifstream table(AssetDir() / "LevelData/data_0.csv");
    std::string line;
    for (int index = 0; std::getline(table, line); ++index) {
        const std::string mode = line.substr(0, line.find(','));
        rows.emplace(mode, index);
    }
    return rows;
}

// A returning player (so the game opens on the menu) whose next level is `row`.
void WriteProfile(const std::filesystem::path& folder, int row) {
    std::filesystem::create_directories(folder);
    auto opened = engine::SqliteKeyValueStore::Open(folder / "save.db");
    ASSERT_TRUE(opened.store) << opened.error;
    nlohmann::ordered_json profile = {
        {"money", 0},        {"diamond", 5},         {"experience", 0},          {"userLevel", 0}, {"helmetLevel", 0},
        {"gloveLevel", 0},   {"unlockItemIndex", 0}, {"gameLevel", row},         {"cityLevel", 0}, {"haveVoice", true},
        {"haveShake", true}, {"alreadRate", false},  {"isDontBackToCity", false}};
    ASSERT_TRUE(opened.store->SetString("userData", profile.dump()));
}

struct ScreenRect {
    float left = 0, bottom = 0, right = 0, top = 0;
};

ScreenRect ReadRect(const nlohmann::json& value) {
    return {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(), value[3].get<float>()};
}

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

std::string Describe(const ScreenRect& r) {
    std::ostringstream out;
    out << "[" << r.left << ", " << r.bottom << ", " << r.right << ", " << r.top << "]";
    return out.str();
}

// What is wrong with one frame's view: the fighter or the target (or only `parts`) off the screen or under the
// interface.
std::vector<std::string> Problems(const nlohmann::json& report,
                                  const std::vector<std::string>& parts = {"fighter", "target"}) {
    std::vector<std::string> problems;
    const float width = report["screen"][0].get<float>();
    const float height = report["screen"][1].get<float>();
    for (const std::string& what : parts) {
        if (report[what].is_null()) {
            problems.push_back(what + " not drawn");
            continue;
        }
        const ScreenRect r = ReadRect(report[what]);
        if (r.left < 0 || r.bottom < 0 || r.right > width || r.top > height)
            problems.push_back(what + " " + Describe(r) + " leaves the screen");
        for (const auto& [name, rect] : report["interface"].items()) {
            if (Overlap(r, ReadRect(rect))) problems.push_back(fmt::format("{} {} under {}", what, Describe(r), name));
        }
    }
    return problems;
}

std::filesystem::path RunFolder(const std::string& mode, const std::string& size) {
    return std::filesystem::temp_directory_path() /
           ("breakstack-layout-" + mode + "-" + size + "-" + std::to_string(::getpid()));
}

std::string LayoutArguments(const std::filesystem::path& folder) {
    std::string arguments;
    for (int frame = kFirstFrame; frame <= kLastFrame; frame += kEvery) {
        const std::string at = std::to_string(frame);
        arguments += fmt::format(" --layout-at {0} {1} --screenshot-at {0} {2}", at, (folder / (at + ".json")).string(),
                                 (folder / (at + ".png")).string());
    }
    return arguments;
}

}  // namespace

// The bot plays a level of every mode in every phone shape; each view of the level in play, the camera at rest
// at its stand (or following the fighter down the tower), must show the fighter and the whole current target on
// the screen and clear of the meter, the bars and the counters. One picture of each is kept under
// build/screenshots/modes/.
TEST(ModeLayoutTest, TheFighterAndTheTargetAreInViewAndClearOfTheInterfaceInEveryModeAndShape) {
    const std::map<std::string, int> rows = FirstRowOfEachMode();
    const std::filesystem::path keep = ScreenshotDir() / "modes";
    std::filesystem::create_directories(keep);

    struct Run {
        std::string mode;
        std::string size;
        std::string arguments;
        int exit = -1;
    };
    std::vector<Run> runs;
    for (const std::string& mode : kModes) {
        ASSERT_TRUE(rows.count(mode)) << "the level table has no " << mode << " level";
        for (const std::string& size : kSizes) {
            const std::filesystem::path folder = RunFolder(mode, size);
            std::filesystem::remove_all(folder);
            WriteProfile(folder, rows.at(mode));
            runs.push_back({mode, size,
                            "--data-dir " + folder.string() + " play --autoplay --seed 2 --size " + size +
                                " --frames " + std::to_string(kLastFrame + 1) + LayoutArguments(folder)});
        }
    }
    // A few games at a time: each draws with a software renderer that uses several cores of its own.
    std::atomic<std::size_t> next{0};
    std::vector<std::future<void>> workers;
    workers.reserve(kGamesAtOnce);
    for (int worker = 0; worker < kGamesAtOnce; ++worker) {
        workers.push_back(std::async(std::launch::async, [&] {
            for (std::size_t at = next++; at < runs.size(); at = next++) runs[at].exit = RunGame(runs[at].arguments);
        }));
    }
    for (std::future<void>& worker : workers) worker.get();

    for (Run& run : runs) {
        const std::string label = run.mode + " at " + run.size;
        const std::filesystem::path folder = RunFolder(run.mode, run.size);
        ASSERT_EQ(run.exit, 0) << label;
        int checked = 0;
        for (int frame = kFirstFrame; frame <= kLastFrame; frame += kEvery) {
            std::ifstream file(folder / (std::to_string(frame) + ".json"));
            ASSERT_TRUE(file) << label << ": no layout report at frame " << frame;
            const nlohmann::json report = nlohmann::json::parse(file);
            const bool atRest = !report["stand"].get<std::string>().empty() || run.mode == kFollowingMode;
            if (!report["inPlay"].get<bool>() || !report["settled"].get<bool>() || !atRest) continue;
            // The ring or the tower may be all broken just before the level ends.
            if (report["target"].is_null() && TargetIsTheWholeLevel(run.mode)) continue;
            EXPECT_EQ(report["mode"].get<std::string>(), run.mode) << label;
            for (const std::string& problem : Problems(report))
                ADD_FAILURE() << label << ", frame " << frame << ": " << problem;
            if (checked++ == 0) {
                const std::filesystem::path picture = folder / (std::to_string(frame) + ".png");
                EXPECT_EQ(Load(picture).height, std::stoi(run.size.substr(run.size.find('x') + 1))) << label;
                std::filesystem::copy_file(picture, keep / (run.mode + "_" + run.size + ".png"),
                                           std::filesystem::copy_options::overwrite_existing);
            }
        }
        EXPECT_GE(checked, kFewestChecked) << label << ": too few views of the level in play";
        std::filesystem::remove_all(folder);
    }
}

// The menu in every phone shape: the whole fighter (his outfit is what the upgrades change) on the screen and
// clear of the title, the shop strip, the start button, the upgrade cards and the counters.
TEST(ModeLayoutTest, TheMenuShowsTheWholeFighterClearOfItsBlocksInEveryShape) {
    constexpr int kMenuFrame = 60;
    const std::filesystem::path keep = ScreenshotDir() / "modes";
    std::filesystem::create_directories(keep);
    for (const std::string& size : kSizes) {
        const std::filesystem::path folder = RunFolder("menu", size);
        std::filesystem::remove_all(folder);
        WriteProfile(folder, 3);
        const std::filesystem::path report = folder / "menu.json";
        const std::filesystem::path picture = keep / ("menu_" + size + ".png");
        ASSERT_EQ(RunGame("--data-dir " + folder.string() + " play --seed 2 --size " + size + " --frames " +
                          std::to_string(kMenuFrame + 1) + " --layout-at " + std::to_string(kMenuFrame) + " " +
                          report.string() + " --screenshot-at " + std::to_string(kMenuFrame) + " " + picture.string()),
                  0)
            << size;
        std::ifstream file(report);
        ASSERT_TRUE(file) << size << ": no layout report";
        const nlohmann::json view = nlohmann::json::parse(file);
        ASSERT_TRUE(view["menu"].get<bool>()) << size << ": the menu is not up";
        for (const char* block : {"Shop_List", "Start_Button", "Title_Text", "Figure_Button"})
            EXPECT_TRUE(view["interface"].contains(block)) << size << ": " << block << " is not shown";
        for (const std::string& problem : Problems(view, {"fighter"})) ADD_FAILURE() << size << ": " << problem;
        std::filesystem::remove_all(folder);
    }
}
