/*
 * Adds up the levels of a simulated run and judges a soak by them. Each finished level goes once,
 * in playing order, through SimulationBook::Add, which updates the streaks, the per-mode records
 * and three windows of levels. The JSON and the faults are derived from these on request and
 * change nothing.
 */
#include "app/SimulationBook.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdio>

// The banked experience must be below the limit, while the text may show a full bar: 120 banked of
// 120 fails, but the text "120/120" passes. Text without two such numbers is not judged.
bool LevelResult::BarWithinLimit() const {
    if (experienceLimit > 0 && experience >= experienceLimit) return false;
    int shown = 0;
    int limit = 0;
    if (std::sscanf(experienceShown.c_str(), "%d/%d", &shown, &limit) == 2 && shown > limit) return false;
    return true;
}

// Nodes and memory keep their highest value, while times are summed, so the cost per simulated
// second weighs long levels more than short ones.
void LevelWindow::Add(const LevelResult& level, double frameSeconds) {
    ++levels;
    highestNodes = std::max(highestNodes, level.nodes);
    peakMemoryKb = std::max(peakMemoryKb, level.peakMemoryKb);
    wallSeconds += level.wallSeconds;
    simSeconds += static_cast<double>(level.frames) * frameSeconds;
}

void SimulationBook::Add(const LevelResult& level) {
    ++played;
    losingStreak = level.won ? 0 : losingStreak + 1;
    longestStreak = std::max(longestStreak, losingStreak);
    highestGame = std::max(highestGame, level.gameLevel);
    highestCity = std::max(highestCity, level.cityLevel);
    if (!level.BarWithinLimit()) ++overLimit;

    // The first level of a mode creates its record with all counts at 0.
    ModeRecord& mode = perMode[level.mode];
    ++mode.levels;
    if (level.won) ++mode.won;
    mode.revived += level.revives;
    mode.losingStreak = level.won ? 0 : mode.losingStreak + 1;
    mode.longestLosingStreak = std::max(mode.longestLosingStreak, mode.losingStreak);

    // The played count already includes this level, so the settled window takes levels 1001 to
    // 1100 and then stays fixed, as the first window does after level 100. Only the recent levels
    // keep moving.
    if (first.levels < kWindow) first.Add(level, frame);
    if (played > kSettledFrom && settled.levels < kWindow) settled.Add(level, frame);
    recent.push_back(level);
    if (static_cast<int>(recent.size()) > kWindow) recent.pop_front();
}

LevelWindow SimulationBook::LastWindow() const {
    LevelWindow last;
    for (const LevelResult& level : recent) last.Add(level, frame);
    return last;
}

nlohmann::ordered_json SimulationBook::ModesJson() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [name, mode] : perMode) {
        out[name] = {{"levels", mode.levels},
                     {"won", mode.won},
                     {"revived", mode.revived},
                     {"longestLosingStreak", mode.longestLosingStreak}};
    }
    return out;
}

namespace {

nlohmann::ordered_json WindowJson(const LevelWindow& window) {
    return {{"levels", window.levels},
            {"nodes", window.highestNodes},
            {"peakMemoryKb", window.peakMemoryKb},
            {"wallPerSimSecond", window.WallPerSimSecond()}};
}

// Growth must exceed the share: from 1000 nodes with a share of 0.05, 1040 passes and 1051 counts
// as growth.
bool Grows(double before, double after, double share) { return after > before * (1 + share); }

}  // namespace

// Until level 1001 has been played the settled window is written with zeros.
nlohmann::ordered_json SimulationBook::SoakJson() const {
    return {{"highestGameLevel", highestGame}, {"highestCityLevel", highestCity}, {"barsOverLimit", overLimit},
            {"first", WindowJson(first)},      {"settled", WindowJson(settled)},  {"last", WindowJson(LastWindow())}};
}

std::vector<std::string> SimulationBook::SoakFaults(bool checkGrowth) const {
    std::vector<std::string> faults;
    if (longestStreak >= kLockInStreak)
        faults.push_back(
            fmt::format("lock-in: {} levels lost in a row (the bound is {})", longestStreak, kLockInStreak));
    if (overLimit > 0)
        faults.push_back(fmt::format("the experience bar stood above its limit at the end of {} levels", overLimit));
    // Growth is told only once the settled and the last windows no longer overlap.
    if (!checkGrowth || played < kSettledFrom + 2 * kWindow) return faults;
    // From 1200 levels on, the settled window ends at level 1100 and this one starts at 1101 or
    // later.
    const LevelWindow last = LastWindow();
    if (Grows(settled.highestNodes, last.highestNodes, kNodeGrowth))
        faults.push_back(fmt::format("scene nodes grow from {} after level {} to {} in the last {} levels",
                                     settled.highestNodes, kSettledFrom, last.highestNodes, kWindow));
    if (Grows(static_cast<double>(settled.peakMemoryKb), static_cast<double>(last.peakMemoryKb), kMemoryGrowth))
        faults.push_back(fmt::format("peak memory grows from {} KB after level {} to {} KB at the end",
                                     settled.peakMemoryKb, kSettledFrom, last.peakMemoryKb));
    return faults;
}
