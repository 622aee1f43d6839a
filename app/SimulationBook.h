#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

// What the simulator keeps of one level played to its settlement card.
struct LevelResult {
    // 1 for the first level of the run.
    int number = 0;
    std::string mode;
    bool won = false;
    // Revives taken in the level that brought it back into play.
    int revives = 0;
    // The profile once the level has ended.
    int gameLevel = 0;
    int userLevel = 0;
    int cityLevel = 0;
    int experience = 0;
    int experienceLimit = 0;
    // The experience bar's text ("35/120") as the settlement card opens.
    std::string experienceShown;
    // Simulated frames and wall-clock time the level took, counted from the end of the level before.
    std::int64_t frames = 0;
    double wallSeconds = 0;
    // Scene nodes and the process's peak memory once the level has ended.
    int nodes = 0;
    long peakMemoryKb = 0;

    // The experience is banked below its limit, and the bar shows no more than its limit.
    bool BarWithinLimit() const;
};

// Per mode of the level table, what a long run played of it.
struct ModeRecord {
    int levels = 0;
    int won = 0;
    int revived = 0;
    // The longest run of this mode's levels lost one after the other, its other levels in between not counted.
    int longestLosingStreak = 0;
    int losingStreak = 0;
};

// A stretch of levels of a run: the first kWindow levels, those after warm-up, or the last.
struct LevelWindow {
    int levels = 0;
    int highestNodes = 0;
    long peakMemoryKb = 0;
    double wallSeconds = 0;
    double simSeconds = 0;

    void Add(const LevelResult& level, double frameSeconds);
    // Wall-clock seconds per simulated second; 0 before any level.
    double WallPerSimSecond() const { return simSeconds > 0 ? wallSeconds / simSeconds : 0; }
};

// The bookkeeping of a simulated run, level by level: the summary of `sim --json` and the checks of a soak.
class SimulationBook {
public:
    // The levels at the start and the end of a run that the soak compares.
    static constexpr int kWindow = 100;
    // The losing streak at which a run counts as locked in. With its default skill the autoplay bot aims one
    // strike in ten beside every band, and only such a miss loses a level, and then only when no revive is taken
    // (it takes half of those offered). Long runs lose about one level in five. Even a level lost two times in
    // three would be lost thirty times in a row somewhere in 3,000 levels less than once in a hundred runs
    // (3000 x 0.65^30 = 0.007), while a game that no longer lets the bot progress loses every level and reaches
    // the bound within thirty.
    static constexpr int kLockInStreak = 30;
    // The pools fill up to the most that any level asks of them at once, and outfits and city scenes add their
    // models as they are bought, so the scene grows over the first few hundred levels; by this level the bot has
    // met every mode, every city scene and the largest levels of the table (150 rows, then the last 50 at
    // random). The growth check compares the kWindow levels from here on with the last kWindow.
    static constexpr int kSettledFrom = 1000;
    // After warm-up the scene may hold this share more nodes and the process this share more memory at the end
    // of a run before the run counts as growing.
    static constexpr double kNodeGrowth = 0.05;
    static constexpr double kMemoryGrowth = 0.10;

    explicit SimulationBook(double frameSeconds) : frame(frameSeconds) {}

    void Add(const LevelResult& level);

    int levels() const { return played; }
    int longestLosingStreak() const { return longestStreak; }
    const std::map<std::string, ModeRecord>& modes() const { return perMode; }
    int highestGameLevel() const { return highestGame; }
    int highestCityLevel() const { return highestCity; }
    int barsOverLimit() const { return overLimit; }
    const LevelWindow& firstWindow() const { return first; }
    const LevelWindow& settledWindow() const { return settled; }
    // The last kWindow levels played so far.
    LevelWindow LastWindow() const;

    // Per mode: levels, won, revived and the longest losing streak.
    nlohmann::ordered_json ModesJson() const;
    nlohmann::ordered_json SoakJson() const;
    // What a soak counts as a fault of the game, one line each: a lock-in, a bar above its limit and, with
    // `checkGrowth`, scene nodes or memory that grow from the settled window to the last one.
    std::vector<std::string> SoakFaults(bool checkGrowth) const;

private:
    double frame;
    int played = 0;
    int losingStreak = 0;
    int longestStreak = 0;
    int highestGame = 0;
    int highestCity = 0;
    int overLimit = 0;
    std::map<std::string, ModeRecord> perMode;
    LevelWindow first;
    LevelWindow settled;
    std::deque<LevelResult> recent;
};
