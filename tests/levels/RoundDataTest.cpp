/*
 * Checks the queries, sorting and attack counting of rounds and levels on plates built by hand,
 * without running a game. Plates makes the plate objects, and each test puts their pointers into a
 * round's list in an order it chooses. Rounds and levels only refer to these plates, so a test
 * keeps its Plates object alive as long as it uses them. Sorting can change a round's list in
 * place, which makes the order of calls inside a test matter.
 */
#include "levels/LevelData.h"

#include "actors/Plate_Ctrl.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Plates standing at given bottom points, with hit points and activity set per test.
class Plates {
public:
    // A plate with no hit points left still needs a full value, so hp of 0 or less gets a fullHp
    // of 10: Add(-3) gives hp -3 and fullHp 10. A positive hp is also the full value.
    Plate_Ctrl* Add(int hp, engine::Vector3 bottom = {0, 0, 0}, bool active = true) {
        engine::Node* node = world.CreateNode("Plate");
        engine::Node* point = node->CreateChild("Bottom");
        point->SetPosition(bottom);
        auto* plate = node->AddComponent<Plate_Ctrl>();
        plate->fullHp = hp > 0 ? hp : 10;
        plate->hp = hp;
        plate->active = active;
        plate->bottom = point;
        return plate;
    }

private:
    engine::World world;
};

TEST(RoundDataQueries, CountsAndPlatesOfARound) {
    Plates made;
    RoundData round;
    EXPECT_EQ(round.topPlate(), nullptr);
    EXPECT_EQ(round.topAlivePlate(), nullptr);
    EXPECT_EQ(round.lastPlate(), nullptr);

    Plate_Ctrl* broken = made.Add(0);
    Plate_Ctrl* alive = made.Add(7);
    Plate_Ctrl* last = made.Add(-3);
    round.plate_Ctrls = {broken, alive, last};
    EXPECT_EQ(round.topPlate(), broken);
    EXPECT_EQ(round.topAlivePlate(), alive);
    EXPECT_EQ(round.lastPlate(), last);
    EXPECT_EQ(round.plateCount(), 3);
    EXPECT_EQ(round.plateAliveCount(), 1);
    // Sums the full hit points, so the two broken plates count 10 each; aliveHpCount leaves them
    // out and gives 7.
    EXPECT_EQ(round.hpCount(), 10 + 7 + 10);
    EXPECT_EQ(round.aliveHpCount(), 7);

    round.SetActive(false);
    EXPECT_FALSE(broken->active || alive->active || last->active);
}

TEST(RoundDataSort, SortByYPutsTheHighestFirstAndPrunesInactivePlatesFromTheRound) {
    Plates made;
    // Highest of the four but inactive, so its place in the result shows whether inactive plates
    // were kept.
    Plate_Ctrl* moved = made.Add(5, {0, 9, 0}, false);
    Plate_Ctrl* low = made.Add(5, {0, 1, 0});
    Plate_Ctrl* high = made.Add(5, {0, 3, 0});
    Plate_Ctrl* sameAsHigh = made.Add(5, {0, 3, 0});
    RoundData round;
    round.plate_Ctrls = {moved, low, high, sameAsHigh};

    const std::vector<Plate_Ctrl*> all = round.SortByY(true);
    // The two plates at height 3 keep the order they had in the list.
    EXPECT_EQ(all, (std::vector<Plate_Ctrl*>{moved, high, sameAsHigh, low}));

    std::vector<Plate_Ctrl*>& sorted = round.SortByY(false);
    // The result is the round's own list by reference, so pruning for the caller also removes the
    // plate from the round.
    EXPECT_EQ(&sorted, &round.plate_Ctrls);
    EXPECT_EQ(round.plate_Ctrls, (std::vector<Plate_Ctrl*>{high, sameAsHigh, low}));
}

TEST(RoundDataSort, SortByXPutsTheSmallestFirst) {
    Plates made;
    Plate_Ctrl* right = made.Add(5, {4, 0, 0});
    Plate_Ctrl* left = made.Add(5, {-2, 0, 0});
    Plate_Ctrl* gone = made.Add(5, {-9, 0, 0}, false);
    Plate_Ctrl* middle = made.Add(5, {1, 0, 0});
    RoundData round;
    round.plate_Ctrls = {right, left, gone, middle};
    // The inactive plate at -9 would come first if it were kept; the rest follow as -2, 1, 4.
    EXPECT_EQ(round.SortByX(false), (std::vector<Plate_Ctrl*>{left, middle, right}));
}

TEST(LevelDataSort, RoundsFromLastToFirstEachSortedAndPruned) {
    Plates made;
    Plate_Ctrl* a = made.Add(5, {0, 1, 0});
    Plate_Ctrl* b = made.Add(5, {0, 2, 0});
    Plate_Ctrl* c = made.Add(5, {5, 1, 0});
    Plate_Ctrl* waiting = made.Add(5, {5, 3, 0}, false);
    LevelData level;
    level.roundPacks.resize(2);
    level.roundPacks[0].plate_Ctrls = {a, b};
    level.roundPacks[1].plate_Ctrls = {c, waiting};

    // Rounds are not merged by height: c at 1 comes before b at 2, because its round is the later
    // one.
    EXPECT_EQ(level.Sort(true), (std::vector<Plate_Ctrl*>{waiting, c, b, a}));
    EXPECT_EQ(level.Sort(false), (std::vector<Plate_Ctrl*>{c, b, a}));
    EXPECT_EQ(level.roundPacks[1].plate_Ctrls, std::vector<Plate_Ctrl*>{c});
    EXPECT_EQ(level.topPlate(), c);
}

struct AttackCase {
    std::vector<int> hps;
    int damage;
    int reached;
    int left;
};

// Each plate takes its hit points off the damage until nothing is left. With 25 on three plates of
// 10 it goes 15, 5, -5, so three are reached and -5 remains; 20 ends at exactly 0 after two.
TEST(RoundDataJudgeAttackCount, CountsPlatesUntilTheBlowIsUsedUp) {
    const AttackCase cases[] = {
        {{10, 10, 10}, 25, 3, -5},
        {{10, 10, 10}, 20, 2, 0},
        {{10, 10, 10}, 0, 0, 0},
        {{10, 10, 10}, 40, 3, 10},
        // Plates already at 0 hp are counted without using up damage.
        {{0, 0, 10}, 5, 3, -5},
        {{}, 5, 0, 5},
    };
    for (const AttackCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "damage " << c.damage << " on " << c.hps.size() << " plates");
        Plates made;
        RoundData round;
        for (int hp : c.hps) round.plate_Ctrls.push_back(made.Add(hp));
        // The call writes what is left back into its argument, so it gets a local copy of the
        // case's value.
        int damage = c.damage;
        EXPECT_EQ(round.JudgeAttackCount(damage), c.reached);
        EXPECT_EQ(damage, c.left);
    }
}

TEST(LevelDataJudgeAttackCount, PassesWhatIsLeftFromTheLastRoundToTheFirst) {
    Plates made;
    LevelData level;
    level.roundPacks.resize(2);
    level.roundPacks[0].plate_Ctrls = {made.Add(10)};
    level.roundPacks[1].plate_Ctrls = {made.Add(10), made.Add(10)};
    // The last round uses 20 of the 25, and the 5 left over reach the plate of the first round.
    // With 15 the damage is used up inside the last round, at its second plate.
    EXPECT_EQ(level.JudgeAttackCount(25), 3);
    EXPECT_EQ(level.JudgeAttackCount(15), 2);
    EXPECT_EQ(LevelData{}.JudgeAttackCount(15), 0);
}

TEST(LevelDataQueries, SumsOverRoundsAndAbsentRoundsAreNone) {
    Plates made;
    LevelData level;
    EXPECT_EQ(level.topPlate(), nullptr);
    EXPECT_EQ(level.GetRound(0), nullptr);

    level.roundPacks.resize(2);
    level.roundPacks[0].plate_Ctrls = {made.Add(4), made.Add(0)};
    level.roundPacks[0].roundHp = 14;
    level.roundPacks[1].plate_Ctrls = {made.Add(6)};
    level.roundPacks[1].roundHp = 6;
    EXPECT_EQ(level.roundCount(), 2);
    EXPECT_EQ(level.plateCount(), 3);
    EXPECT_EQ(level.plateAliveCount(), 2);
    // The broken plate counts with its full 10, so 4 + 10 + 6 = 20, which equals the stored round
    // totals 14 + 6. Alive plates alone give 4 + 6 = 10.
    EXPECT_EQ(level.plateHpCount(), 20);
    EXPECT_EQ(level.plateAliveHpCount(), 10);
    EXPECT_EQ(level.GetRound(1), &level.roundPacks[1]);
    EXPECT_EQ(level.GetRound(2), nullptr);
    EXPECT_EQ(level.GetRound(-1), nullptr);
}

}  // namespace
