#include "app/SimulationBook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr double kFrame = 1.0 / 60;

// A run of `count` levels, each won unless `lost` says otherwise, with the scene and memory that `nodes` and
// `memoryKb` give for the level's number.
template <class Lost, class Nodes, class Memory>
SimulationBook PlayRun(int count, Lost lost, Nodes nodes, Memory memoryKb) {
    SimulationBook book(kFrame);
    for (int number = 1; number <= count; ++number) {
        LevelResult level;
        level.number = number;
        level.mode = number % 2 ? "Mode_0" : "Mode_0_2";
        level.won = !lost(number);
        level.experience = 10;
        level.experienceLimit = 100;
        level.experienceShown = "10/100";
        level.frames = 600;
        level.nodes = nodes(number);
        level.peakMemoryKb = memoryKb(number);
        book.Add(level);
    }
    return book;
}

bool Mentions(const std::vector<std::string>& faults, const std::string& word) {
    for (const std::string& fault : faults)
        if (fault.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(SoakJudgement, TellsALockInOnlyFromItsBound) {
    struct Case {
        int streak;
        bool lockIn;
    };
    // Levels 11 onwards are lost, `streak` of them in a row, then the run wins again.
    for (const Case c : {Case{29, false}, Case{30, true}, Case{31, true}}) {
        const SimulationBook book = PlayRun(
            100, [&](int n) { return n > 10 && n <= 10 + c.streak; }, [](int) { return 500; },
            [](int) { return 1000L; });
        EXPECT_EQ(book.longestLosingStreak(), c.streak);
        EXPECT_EQ(Mentions(book.SoakFaults(false), "lock-in"), c.lockIn) << c.streak << " losses in a row";
    }
}

TEST(SoakJudgement, MeasuresGrowthFromTheSettledLevelsToTheLast) {
    const int settledFrom = SimulationBook::kSettledFrom;
    const int window = SimulationBook::kWindow;
    struct Case {
        const char* what;
        int levels;
        int lateNodes;    // nodes from level settledFrom on; 1000 before
        long lateMemory;  // KB from level settledFrom on; 20000 before
        bool nodesGrow;
        bool memoryGrows;
    };
    // Warm-up growth (1000 -> 1500 nodes) is not counted; after it, 1500 -> 1575 is the 5 % allowed and
    // 1500 -> 1576 is over it. Memory: 30000 -> 33000 KB is the 10 % allowed, 33001 is over.
    const std::vector<Case> cases = {
        {"warm-up growth only", settledFrom + 2 * window, 1500, 30000, false, false},
        {"growth within the allowance", settledFrom + 3 * window, 1500, 30000, false, false},
        {"too short to tell", settledFrom + 2 * window - 1, 1500, 30000, false, false},
    };
    for (const Case& c : cases) {
        const SimulationBook book = PlayRun(
            c.levels, [](int) { return false; }, [&](int n) { return n <= settledFrom ? 1000 : c.lateNodes; },
            [&](int n) { return n <= settledFrom ? 20000L : c.lateMemory; });
        const auto faults = book.SoakFaults(true);
        EXPECT_EQ(Mentions(faults, "scene nodes"), c.nodesGrow) << c.what;
        EXPECT_EQ(Mentions(faults, "peak memory"), c.memoryGrows) << c.what;
    }

    // Growth between the settled window and the end of the run.
    struct Late {
        int nodes;
        long memory;
        bool nodesGrow;
        bool memoryGrows;
    };
    for (const Late c :
         {Late{1575, 33000, false, false}, Late{1576, 33000, true, false}, Late{1575, 33001, false, true}}) {
        const int lastFrom = settledFrom + 2 * window;
        const SimulationBook book = PlayRun(
            lastFrom + window, [](int) { return false; },
            [&](int n) { return n <= settledFrom ? 1000
                                : n <= lastFrom  ? 1500
                                                 : c.nodes; },
            [&](int n) { return n <= settledFrom ? 20000L
                                : n <= lastFrom  ? 30000L
                                                 : c.memory; });
        const auto faults = book.SoakFaults(true);
        EXPECT_EQ(Mentions(faults, "scene nodes"), c.nodesGrow) << c.nodes << " nodes at the end";
        EXPECT_EQ(Mentions(faults, "peak memory"), c.memoryGrows) << c.memory << " KB at the end";
        EXPECT_TRUE(book.SoakFaults(false).empty()) << "growth is checked only when asked";
    }
}

TEST(SoakJudgement, TellsABarAboveItsLimit) {
    SimulationBook book(kFrame);
    LevelResult level;
    level.mode = "Mode_0";
    level.won = true;
    level.experience = 50;
    level.experienceLimit = 100;
    level.experienceShown = "150/100";
    book.Add(level);
    EXPECT_TRUE(Mentions(book.SoakFaults(false), "experience bar"));
}
