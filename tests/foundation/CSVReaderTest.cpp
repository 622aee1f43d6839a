/*
 * Checks how table text turns into rows of cells, first from strings in memory and then from files
 * found through the resource system. The in-memory cases compare whole row lists, so one extra,
 * lost or altered cell fails them. The loading tests share the global asset root: their fixture
 * points it at a scratch folder before each test and restores it afterwards.
 */
#include "foundation/CSVReader.h"

#include "engine/core/Debug.h"
#include "engine/resources/Resources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Rows = CSVReader::Rows;

// The name also ends up in the generated test name, so it must be unique and hold only letters,
// digits and underscores.
struct CsvCase {
    const char* name;
    std::string content;
    int startLine;
    Rows rows;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CsvCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.name; }

class CSVReaderReadTest : public testing::TestWithParam<CsvCase> {};

TEST_P(CSVReaderReadTest, SplitsLinesAndCells) {
    const CsvCase& c = GetParam();
    EXPECT_EQ(CSVReader::ReadCSVData(c.content, c.startLine), c.rows);
}

// A line with n separators gives n + 1 cells: "d,," has two and yields "d" and two empty cells. An
// empty line gives no row, while a line holding just a carriage return does.
INSTANTIATE_TEST_SUITE_P(
    Dialect, CSVReaderReadTest,
    testing::Values(CsvCase{"BothSeparatorsAndEmptyLineSkipped", "a,b|c\n\nd,,\n", 0, {{"a", "b", "c"}, {"d", "", ""}}},
                    CsvCase{"CarriageReturnStaysInLastCell", "x|y\r\nz\r\n", 0, {{"x", "y\r"}, {"z\r"}}},
                    CsvCase{"LineOfOnlyCarriageReturnIsARow", "a\r\n\r\nb\r\n", 0, {{"a\r"}, {"\r"}, {"b\r"}}},
                    CsvCase{"NoTrailingLineFeed", "a,b\nc", 0, {{"a", "b"}, {"c"}}},
                    CsvCase{"LeadingAndTrailingEmptyCellsKept", ",a,|", 0, {{"", "a", "", ""}}},
                    CsvCase{"OnlySeparators", "|", 0, {{"", ""}}},
                    CsvCase{"NothingTrimmedAndQuotesAreOrdinary", " a , \"b|c\" ", 0, {{" a ", " \"b", "c\" "}}},
                    CsvCase{"ByteOrderMarkKeptInFirstCell", "\xEF\xBB\xBFid,text\n", 0, {{"\xEF\xBB\xBFid", "text"}}},
                    CsvCase{"HeaderLineSkipped", "id,zh\n1,a\n2,b\n", 1, {{"1", "a"}, {"2", "b"}}},
                    // The skipped lines are counted before empty lines are dropped.
                    CsvCase{"StartLineCountsEmptyLines", "\n\na\nb\n", 2, {{"a"}, {"b"}}},
                    CsvCase{"StartLinePastTheEnd", "a\nb\n", 5, {}},
                    CsvCase{"NegativeStartLineReadsAll", "a\nb", -3, {{"a"}, {"b"}}}, CsvCase{"EmptyText", "", 0, {}},
                    CsvCase{"OnlyLineFeeds", "\n\n\n", 0, {}}),
    [](const testing::TestParamInfo<CsvCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(CSVReaderTest, AMegabyteLineAndManyShortLinesReadWhole) {
    // One line of a megabyte of single-letter cells, then many short lines (bench_csv times this reading).
    std::string content;
    constexpr int kCellsInLongLine = 512 * 1024;
    // Each pass ends in a separator, so the "z" added after the loop is one more cell.
    for (int i = 0; i < kCellsInLongLine; ++i) content += i % 2 == 0 ? "a," : "b|";
    content += "z\n";
    constexpr int kShortLines = 50000;
    for (int i = 0; i < kShortLines; ++i) content += "m,1|s\r\n";

    const Rows rows = CSVReader::ReadCSVData(content, 0);

    ASSERT_EQ(rows.size(), std::size_t{1} + kShortLines);
    // 524288 separators make 524289 cells.
    ASSERT_EQ(rows.front().size(), std::size_t{kCellsInLongLine} + 1);
    EXPECT_EQ(rows.front()[1], "b");
    EXPECT_EQ(rows.front().back(), "z");
    EXPECT_EQ(rows.back(), (std::vector<std::string>{"m", "1", "s\r"}));
}

// Loads from a scratch asset folder, so the shipped tables do not matter here.
class CSVReaderLoadTest : public testing::Test {
protected:
    // The process id keeps test processes running side by side out of each other's folder. The old
    // root must be read before it is replaced, or TearDown could not restore it.
    void SetUp() override {
        root = std::filesystem::temp_directory_path() / ("breakstack-csv-" + std::to_string(getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Tables");
        previousRoot = engine::Resources::AssetRoot();
        engine::Resources::SetAssetRoot(root);
    }
    // Restores the root first, so that it does not name a deleted folder.
    void TearDown() override {
        engine::Resources::SetAssetRoot(previousRoot);
        std::filesystem::remove_all(root);
    }

    std::filesystem::path root;
    std::filesystem::path previousRoot;
};

TEST_F(CSVReaderLoadTest, LoadsTheResourceBytesUnchanged) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the load. Binary mode keeps the line ends as written.
    std::ofstream(root / "Tables" / "texts.csv", std::ios::binary) << "\xEF\xBB\xBFid,zh\r\nhello|a,b\r\n";
    EXPECT_EQ(CSVReader::LoadCSVData("Tables/texts", 0), (Rows{{"\xEF\xBB\xBFid", "zh\r"}, {"hello", "a", "b\r"}}));
    EXPECT_EQ(CSVReader::LoadCSVData("Tables/texts", 1), (Rows{{"hello", "a", "b\r"}}));
}

TEST_F(CSVReaderLoadTest, MissingResourceLogsOneErrorAndGivesNoRows) {
    // Opened before the load, so that the error logged there is counted.
    engine::Debug::Capture capture;
    EXPECT_TRUE(CSVReader::LoadCSVData("Tables/no_such_table", 0).empty());
    EXPECT_EQ(capture.Count("Tables/no_such_table", engine::Debug::Level::Error), 1);
}

}  // namespace
