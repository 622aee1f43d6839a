/*
 * Checks how level table text becomes LevelData rows and which complaints are logged on the way.
 * The parameterized suite feeds in one row at a time and compares the fields, the rounds and the
 * number of log lines, while the later tests cover several rows, megabyte input and a missing
 * resource. A damaged row is still kept, with unreadable numbers as zero, because a row's position
 * is its game level. Complaints are raised during reading, so the Capture is created first.
 */
#include "tests/levels/LevelTestSupport.h"

#include "engine/core/Debug.h"
#include "engine/resources/Resources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

using engine::Debug::Capture;
using engine::Debug::Level;
using level_test::ReadTable;

namespace {

struct Round {
    std::string name;
    int count;
};

struct RowCase {
    const char* label;
    std::string text;
    std::string modeName;
    float levelStage;
    std::string sceneName;
    std::vector<Round> rounds;
    // Lines logged at warning level or worse while reading: one per row with problems.
    int warnings;
};

// Found by googletest through argument-dependent lookup, so it has to stay in the namespace of
// RowCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.label; }

class LevelTableRowTest : public testing::TestWithParam<RowCase> {};

TEST_P(LevelTableRowTest, ReadsCellsByTheRowRules) {
    const RowCase& c = GetParam();
    Capture log;
    const std::vector<LevelData> levels = ReadTable(c.text);
    ASSERT_EQ(levels.size(), 1u);
    const LevelData& level = levels[0];
    EXPECT_EQ(level.modeName, c.modeName);
    // Compared with a small tolerance, since a stage such as 0.85 has no exact binary form.
    EXPECT_FLOAT_EQ(level.levelStage, c.levelStage);
    EXPECT_EQ(level.sceneName, c.sceneName);
    // Must stop the test on a mismatch, because the loop indexes both lists by the expected size.
    ASSERT_EQ(level.roundPacks.size(), c.rounds.size());
    for (std::size_t i = 0; i < c.rounds.size(); ++i) {
        EXPECT_EQ(level.roundPacks[i].name, c.rounds[i].name) << "round " << i;
        EXPECT_EQ(level.roundPacks[i].count, c.rounds[i].count) << "round " << i;
    }
    EXPECT_EQ(log.Count("", Level::Warning), c.warnings);
    if (c.warnings > 0) {
        // Shows that the complaint names the right row: rows are counted from 1 in the log and
        // game levels from 0.
        EXPECT_EQ(log.Count("level table row 1 (gameLevel 0)", Level::Warning), c.warnings);
    }
}

// Mode, stage and scene come first, then pairs of name and count up to the first empty cell;
// commas and bars separate alike. "Mode_0,1,outDoor,A,,B,2" keeps A with count 0, stops there and
// loses B, which costs one warning. Empty cells at the end cost none, as nothing is lost. A row
// with several bad cells still logs one line.
INSTANTIATE_TEST_SUITE_P(
    Rows, LevelTableRowTest,
    testing::Values(
        RowCase{
            "FirstEmptyCellEndsTheRow", "Mode_0,0,inDoor,A,3,B,2,,\n", "Mode_0", 0, "inDoor", {{"A", 3}, {"B", 2}}, 0},
        RowCase{
            "BothSeparatorsMix", "Mode_1,0.85,outDoor|A,1|B,2\n", "Mode_1", 0.85f, "outDoor", {{"A", 1}, {"B", 2}}, 0},
        RowCase{"EmptyCellThreeGivesNoRounds", "Mode_0,1,outDoor,\n", "Mode_0", 1, "outDoor", {}, 0},
        RowCase{"ThreeCellsGiveNoRounds", "Mode_0,1,outDoor\n", "Mode_0", 1, "outDoor", {}, 0},
        RowCase{"RoundsAfterTheEmptyCellAreLostAndNamed", "Mode_0,1,outDoor,,A,3\n", "Mode_0", 1, "outDoor", {}, 1},
        RowCase{"EmptyCountKeepsItsRoundWithZero", "Mode_0,1,outDoor,A,\n", "Mode_0", 1, "outDoor", {{"A", 0}}, 0},
        RowCase{"EmptyCountEndsTheRow", "Mode_0,1,outDoor,A,,B,2\n", "Mode_0", 1, "outDoor", {{"A", 0}}, 1},
        RowCase{"RowEndingOnANameKeepsThatRound",
                "Mode_0,1,outDoor,A,3,B\n",
                "Mode_0",
                1,
                "outDoor",
                {{"A", 3}, {"B", 0}},
                1},
        RowCase{"ShortRowReadsMissingCellsAsEmpty", "Mode_0,4\n", "Mode_0", 4, "", {}, 1},
        RowCase{"BlankLineOfACrLfFileIsARow", "\r\n", "\r", 0, "", {}, 1},
        RowCase{"CarriageReturnAfterTheLastCount", "Mode_0,2,outDoor|A,3\r\n", "Mode_0", 2, "outDoor", {{"A", 3}}, 0},
        RowCase{
            "CarriageReturnAfterTheLastEmptyCell", "Mode_0,0,inDoor,A,3,,\r\n", "Mode_0", 0, "inDoor", {{"A", 3}}, 0},
        RowCase{"EmptyStageIsZeroWithoutComplaint", "Mode_1,,outDoor,A,1\n", "Mode_1", 0, "outDoor", {{"A", 1}}, 0},
        RowCase{"UnparsableCellsAreZeroInOneLine",
                "Mode_0,x,outDoor,A,y,B,2.5\n",
                "Mode_0",
                0,
                "outDoor",
                {{"A", 0}, {"B", 0}},
                1},
        RowCase{
            "NotANumberAndInfinityAreUnparsable", "Mode_0,nan,outDoor,A,inf\n", "Mode_0", 0, "outDoor", {{"A", 0}}, 1},
        RowCase{"OutOfRangeNumbersAreUnparsable",
                "Mode_0,1e39,outDoor,A,99999999999\n",
                "Mode_0",
                0,
                "outDoor",
                {{"A", 0}},
                1},
        RowCase{"NegativeCountIsKeptAsWritten", "Mode_0,-1,outDoor,A,-2\n", "Mode_0", -1, "outDoor", {{"A", -2}}, 0},
        RowCase{"ByteOrderMarkStaysAndIsNamed",
                "\xEF\xBB\xBFMode_0,1,outDoor,A,1\n",
                "\xEF\xBB\xBFMode_0",
                1,
                "outDoor",
                {{"A", 1}},
                1}));

TEST(LevelTable, EveryLineKeepsItsIndexEvenWhenBroken) {
    Capture log;
    const std::vector<LevelData> levels = ReadTable("Mode_0,1,outDoor,A,1\n\r\nMode_2,,\nMode_1,3,Galaxy,B,2\n");
    // Dropping the blank second line would shift Mode_1 from index 3 to 2 and so change which
    // level it is.
    ASSERT_EQ(levels.size(), 4u);
    EXPECT_EQ(levels[3].modeName, "Mode_1");
    EXPECT_EQ(levels[3].sceneName, "Galaxy");
    EXPECT_EQ(log.Count("level table row 2 (gameLevel 1)", Level::Warning), 1);
    // Only the blank line is reported. The empty cells of "Mode_2,," and the scene name Galaxy
    // pass at this stage, since reading doesn't check names against modes or scenes.
    EXPECT_EQ(log.Count("", Level::Warning), 1);
}

TEST(LevelTable, AMegabyteLineIsReadWhole) {
    std::string line = "Mode_0,1,outDoor";
    while (line.size() < (1u << 20)) line += "|Tile,1";
    Capture log;
    const std::vector<LevelData> levels = ReadTable(line + "\n");
    ASSERT_EQ(levels.size(), 1u);
    // The opening text is 16 characters long and each added "|Tile,1" is 7, so the division gives
    // the number of rounds appended, 149795 for a line of 1048581 characters.
    EXPECT_EQ(levels[0].roundCount(), static_cast<int>((line.size() - 16) / 7));
    EXPECT_EQ(levels[0].roundPacks.back().count, 1);
    EXPECT_EQ(log.Count("", Level::Warning), 0);
}

TEST(LevelTable, AMegabyteBadCellCostsOneShortLogLine) {
    Capture log;
    const std::vector<LevelData> levels = ReadTable("Mode_0,1,outDoor,A," + std::string(1u << 20, 'x') + "\n");
    ASSERT_EQ(levels.size(), 1u);
    ASSERT_EQ(levels[0].roundCount(), 1);
    EXPECT_EQ(levels[0].roundPacks[0].count, 0);
    // Counts lines of any level, so the bad cell may not cause a second message of lower
    // importance either.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_LT(log.Lines()[0].text.size(), 300u);
    // The cell is 1 << 20 = 1048576 characters long, so the message has to give the size instead
    // of quoting the cell in full.
    EXPECT_NE(log.Lines()[0].text.find("1048576 bytes"), std::string::npos);
}

TEST(LevelTable, MissingResourceLeavesAnEmptyTableThatPlaysNothing) {
    // The asset root is shared by the whole process, so it is kept here and put back at the end;
    // otherwise later tests would look in the deleted folder.
    const std::filesystem::path shipped = engine::Resources::AssetRoot();
    std::string folder = (std::filesystem::temp_directory_path() / "breakstack-levels-XXXXXX").string();
    // mkdtemp writes the final name over the six X characters in place, which is why it gets the
    // string's own buffer.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    engine::Resources::SetAssetRoot(folder);
    Capture log;
    {
        // Built only after the root points at the empty folder, because the component reads its
        // table when it wakes.
        level_test::LevelWorld game;
        EXPECT_TRUE(game.config->levelDatas.empty());
        // With no rows, even the starting level counts as past the table.
        EXPECT_TRUE(game.config->isOutOfLevelRange());
        EXPECT_EQ(game.config->currenLevel(), nullptr);
        EXPECT_EQ(game.config->currentMode(), nullptr);
        game.config->RandomLevelIndex();
        // The second draw is there for the log: two draws from an empty table may give the "has no
        // rows" error once.
        game.config->RandomLevelIndex();
        EXPECT_EQ(game.config->randomLevel(), nullptr);
        EXPECT_EQ(game.config->randomMode(), nullptr);
    }
    engine::Resources::SetAssetRoot(shipped);
    std::filesystem::remove_all(folder);
    EXPECT_GE(log.Count("LevelData/data_0", Level::Error), 1);
    EXPECT_EQ(log.Count("has no rows", Level::Error), 1);
}

}  // namespace
