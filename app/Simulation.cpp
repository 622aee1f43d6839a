/*
 * Plays levels headless through the autoplay bot and reports how the run went. RunSimulation opens
 * the host, attaches headless devices and then repeats one step: the world advances by a sixtieth
 * of a second, and the bot looks at the outcome and may queue input for later frames. When the
 * bot's level tally changes, FinishedLevel gathers that level's figures and SimulationBook adds
 * them up. At the end the tally is copied into a SimSummary and printed as text, JSON or a soak
 * row. A soak also turns the faults found into the exit code.
 */
#include "app/Simulation.h"

#include "app/GameHost.h"
#include "app/LevelRecords.h"
#include "app/SimulationBook.h"
#include "app/UserReport.h"
#include "devtools/AutoplayBot.h"
#include "engine/scene/Node.h"
#include "engine/ui/Text.h"
#include "levels/LevelData.h"
#include "levels/LevelDataConfig.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessHaptics.h"
#include "platform/headless/ScriptedInput.h"
#include "player/User_Ctrl.h"
#include "ui/UiManager.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kFramesPerSecond = 60;
constexpr float kFrame = 1.0f / kFramesPerSecond;
// A level that has not reached its settlement card this long after the previous one has stalled: even a slow
// level with upgrades bought before it takes a few minutes of game time.
constexpr std::int64_t kLevelFrameCap = std::int64_t{kFramesPerSecond} * 600;
constexpr int kBarWidth = 30;

// Totals of the whole run, filled once after the last level. The wall time runs from before the
// host is opened until saving has finished, so it is more than the sum of the levels' own times.
struct SimSummary {
    int levels = 0;
    int won = 0;
    int lost = 0;
    int revived = 0;
    int upgrades = 0;
    nlohmann::ordered_json modes = nlohmann::ordered_json::object();
    std::int64_t frames = 0;
    double simSeconds = 0;
    double wallSeconds = 0;
};

// Counts the node itself and everything below it, so a leaf gives 1 and a root with two leaves
// gives 3.
int CountNodes(const engine::Node& node) {
    int count = 1;
    for (int i = 0; i < node.childCount(); ++i) count += CountNodes(*node.GetChild(i));
    return count;
}

// The high-water mark of the whole process, which does not fall when memory is freed; Linux gives
// it in kilobytes. A failed call gives 0.
long PeakMemoryKb() {
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;
}

// Empty when there is no UiManager or no such text; BarWithinLimit then finds no numbers to
// compare and lets the level pass.
std::string ExperienceShown() {
    const UiManager* ui = UiManager::instance;
    const auto* text = ui ? ui->ChildAs<engine::Text>("Game_Panel", "Exp_Case", "Exp_Text") : nullptr;
    return text ? text->text : std::string();
}

// The modes the level table names that no level of the run played.
std::vector<std::string> UnplayedTableModes(const SimulationBook& book) {
    // Many rows can share a mode, and the set keeps each name once, in sorted order. Without a
    // level table it stays empty and no mode is reported.
    std::set<std::string> named;
    if (const LevelDataConfig* table = LevelDataConfig::instance) {
        for (const LevelData& row : table->levelDatas) named.insert(row.modeName);
    }
    std::vector<std::string> unplayed;
    for (const std::string& mode : named) {
        if (book.modes().count(mode) == 0) unplayed.push_back(mode);
    }
    return unplayed;
}

// The level the bot has just seen end, with the profile and the process as they are now.
LevelResult FinishedLevel(GameHost& host, const AutoplayBot& bot, std::int64_t frames, double wallSeconds) {
    LevelResult level;
    level.number = bot.tally().levels;
    level.mode = bot.lastLevel().mode;
    level.won = bot.lastLevel().won;
    level.revives = bot.lastLevel().revives;
    // Without a User_Ctrl the profile figures stay 0, and a limit of 0 switches off the check of
    // the banked experience in BarWithinLimit.
    if (const User_Ctrl* user = User_Ctrl::instance) {
        level.gameLevel = user->userData.gameLevel;
        level.userLevel = user->userData.userLevel;
        level.cityLevel = user->userData.cityLevel;
        level.experience = user->userData.experience;
        level.experienceLimit = user->currentExperienceLimit();
    }
    level.experienceShown = ExperienceShown();
    level.frames = frames;
    level.wallSeconds = wallSeconds;
    level.nodes = CountNodes(*host.world().root());
    level.peakMemoryKb = PeakMemoryKb();
    return level;
}

// Gives JSON null both when nothing is stored and when the text does not parse; the last argument
// of parse turns exceptions off, so bad text comes back as a discarded value.
nlohmann::ordered_json StoredProfile(GameHost& host) {
    auto text = host.store().GetString("userData");
    if (!text) return nullptr;
    auto profile = nlohmann::ordered_json::parse(*text, nullptr, false);
    return profile.is_discarded() ? nlohmann::ordered_json(nullptr) : profile;
}

// The figures of a soak in one row, for a table of several seeds: nodes, memory and cost per simulated second in
// the first levels, after warm-up (once the run is long enough to have one) and in the last levels.
void PrintSoakRow(std::uint64_t seed, const SimSummary& summary, const SimulationBook& book) {
    std::string modes;
    for (const auto& [mode, record] : book.modes())
        modes += fmt::format("{}{}:{}", modes.empty() ? "" : " ", mode, record.levels);
    // Two or three windows: the settled one is left out until the run has passed kSettledFrom
    // levels. In a run of up to kWindow levels the first and the last window hold the same levels.
    std::vector<LevelWindow> windows = {book.firstWindow()};
    if (book.settledWindow().levels > 0) windows.push_back(book.settledWindow());
    windows.push_back(book.LastWindow());
    std::string nodes, memory, cost;
    for (const LevelWindow& window : windows) {
        // The three strings grow together, so whether nodes is still empty tells for all of them
        // if this is the first window. It has to be read before nodes is extended.
        const char* arrow = nodes.empty() ? "" : " -> ";
        nodes += fmt::format("{}{}", arrow, window.highestNodes);
        memory += fmt::format("{}{:.1f}", arrow, static_cast<double>(window.peakMemoryKb) / 1024);
        cost += fmt::format("{}{:.5f}", arrow, window.WallPerSimSecond());
    }
    fmt::print(
        "seed {} | levels {} won {} lost {} revived {} | longest losing streak {} | {} | game level {} city "
        "level {} | nodes {} | peak memory {} MB | wall s per sim s {}\n",
        seed, summary.levels, summary.won, summary.lost, summary.revived, book.longestLosingStreak(), modes,
        book.highestGameLevel(), book.highestCityLevel(), nodes, memory, cost);
}

void PrintSummary(GameHost& host, const SimSummary& summary, const SimulationBook& book, const SimOptions& options) {
    const bool soak = options.soak;
    // JSON goes before the soak row: with both options the soak figures become one more key of the
    // object. The object is dumped on a single line, like the per-level records before it.
    if (options.json) {
        nlohmann::ordered_json out;
        out["levels"] = summary.levels;
        out["won"] = summary.won;
        out["lost"] = summary.lost;
        out["revived"] = summary.revived;
        out["upgrades"] = summary.upgrades;
        out["modes"] = summary.modes;
        out["profile"] = StoredProfile(host);
        out["frames"] = summary.frames;
        out["simSeconds"] = summary.simSeconds;
        out["wallSeconds"] = summary.wallSeconds;
        out["perMode"] = book.ModesJson();
        out["longestLosingStreak"] = book.longestLosingStreak();
        if (soak) out["soak"] = book.SoakJson();
        fmt::print("{}\n", out.dump());
        return;
    }
    if (soak) {
        PrintSoakRow(options.seed, summary, book);
        return;
    }
    fmt::print("Played {} levels: {} won, {} lost, {} revived, {} upgrades bought.\n", summary.levels, summary.won,
               summary.lost, summary.revived, summary.upgrades);
    for (const auto& [mode, record] : book.modes()) {
        fmt::print("  {}: {} levels, {} won, {} revived, longest losing streak {}\n", mode, record.levels, record.won,
                   record.revived, record.longestLosingStreak);
    }
    fmt::print("Longest losing streak: {} levels.\n", book.longestLosingStreak());
    fmt::print("{} frames, {:.1f} s of game time in {:.2f} s.\n", summary.frames, summary.simSeconds,
               summary.wallSeconds);
    if (options.newProfile)
        fmt::print("Played on a new profile that was not saved; --data-dir DIR plays on the one in DIR.\n");
    else if (!host.savesToDisk()) fmt::print("Progress was not saved.\n");
}

// A bar of levels played on standard error, redrawn in place; only when standard error is a terminal.
class ProgressBar {
public:
    // A total of 0 keeps the bar hidden, which also keeps Draw from dividing by zero.
    explicit ProgressBar(int levels) : total(levels), shown(levels > 0 && isatty(fileno(stderr))) { Draw(0); }
    ~ProgressBar() { EndProgressLine(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Draw(int done) const {
        if (!shown) return;
        // Rounded down: 5 of 20 levels give 5 * 30 / 20 = 7 signs and 23 spaces. The count must
        // not exceed the total, or the second width would be negative, which fmt rejects.
        const int filled = done * kBarWidth / total;
        ShowProgressLine(fmt::format("[{:=<{}}{: <{}}] {}/{} levels", "", filled, "", kBarWidth - filled, done, total));
    }

private:
    int total;
    bool shown;
};

}  // namespace

int RunSimulation(GameHost& host, const SimOptions& options) {
    // Zero is accepted and runs just the start-up frame.
    if (options.levels < 0) {
        TellUser("sim", "--levels must be 0 or more, not {}", options.levels);
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    host.Open();
    platform::HeadlessAudio audio(host.world());
    platform::HeadlessHaptics haptics(host.world());
    headless::ScriptedInput input(host.world());
    if (!host.StartUp()) return 1;

    // The callback holds input by reference, so input is declared before the bot and outlives it.
    // The bot counts frames from now: with the input at frame 100, an event 3 frames ahead is
    // added for frame 103.
    AutoplayBot bot(host.world(), [&input](int framesAhead, const engine::InputEvent& event) {
        input.Add(input.currentFrame() + framesAhead, event);
    });
    // The first frame runs the game's start-up; with no levels to play that is all.
    std::int64_t frames = 0;
    std::optional<LevelRecords> records;
    if (options.perLevel) records.emplace(kFramesPerSecond);
    // The world moves first, so the bot judges the frame just simulated, and what it queues can
    // act in a later step at the earliest. The records see the frame count with this frame
    // included.
    const auto step = [&] {
        host.world().Step(kFrame);
        bot.Tick();
        ++frames;
        if (records && records->Observe(frames, bot.tally())) fmt::print("{}\n", records->last().dump());
    };
    step();

    SimulationBook book(kFrame);
    {
        const ProgressBar bar(options.levels);
        // Set after the start-up frame, which therefore counts in the run's total but not in the
        // first level: if that level ends at frame 1801, it took 1800.
        std::int64_t levelStart = frames;
        auto levelWall = std::chrono::steady_clock::now();
        int played = 0;
        while (played < options.levels) {
            step();
            // The figures are taken in the very frame in which the tally changes, before another
            // step can alter the profile or the scene.
            if (bot.tally().levels != played) {
                played = bot.tally().levels;
                const auto now = std::chrono::steady_clock::now();
                book.Add(FinishedLevel(host, bot, frames - levelStart,
                                       std::chrono::duration<double>(now - levelWall).count()));
                // The next level starts from the time read before the figures were gathered, so
                // the cost of gathering them falls to that level and no time is lost between the
                // two.
                levelStart = frames;
                levelWall = now;
                bar.Draw(played);
            } else if (frames - levelStart > kLevelFrameCap) {
                TellUser("sim",
                         "level {} of {} did not end within {} frames ({} s of game time); the autoplay bot was {}.",
                         played + 1, options.levels, kLevelFrameCap, kLevelFrameCap / kFramesPerSecond, bot.activity());
                return 1;
            }
        }
    }

    SimSummary summary;
    const AutoplayBot::Tally& tally = bot.tally();
    summary.levels = tally.levels;
    summary.won = tally.won;
    summary.lost = tally.lost;
    summary.revived = tally.revived;
    summary.upgrades = tally.upgrades;
    for (const auto& [mode, count] : tally.modes) summary.modes[mode] = count;
    summary.frames = frames;
    // Divided from the whole count instead of summing kFrame, so no rounding error builds up: 5400
    // frames give 90 s.
    summary.simSeconds = static_cast<double>(frames) / kFramesPerSecond;
    // Comes before the wall time is read, so that the time for saving counts, and before
    // PrintSummary, which reads the stored profile.
    host.FinishSaving();
    summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    PrintSummary(host, summary, book, options);
    if (!options.soak) return 0;
    // The book knows only the modes that were played, so the comparison with the level table is
    // added here. A short soak can fail on this alone.
    std::vector<std::string> faults = book.SoakFaults(options.checkGrowth);
    for (const std::string& mode : UnplayedTableModes(book)) faults.push_back("no level of " + mode + " was played");
    for (const std::string& fault : faults) TellUser("sim", "{}", fault);
    return faults.empty() ? 0 : 3;
}
