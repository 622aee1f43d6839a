// The balance report: two short simulated careers drawn by tools/balance_report.py, whose charts must be real
// pictures, whose headline tables must say what the per-level records say, and whose files must come out the
// same from the same records.
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace apptest;

namespace {

// Levels played per career; each career file must hold exactly this many records.
constexpr int kLevels = 6;
// Ascending, so that the maps keyed by seed below are walked in the same order as the career files
// are passed to the tool.
const std::vector<int> kSeeds = {3, 4};
const std::vector<std::string> kCharts = {"economy.png", "levels.png",    "modes.png",
                                          "blocks.png",  "durations.png", "strikes.png"};

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The level records of a career file, in the order they were played (the summary line left out).
std::vector<nlohmann::json> Records(const std::filesystem::path& file) {
    std::vector<nlohmann::json> records;
    std::istringstream lines(Read(file));
    for (std::string line; std::getline(lines, line);) {
        // Parsing with exceptions off turns a malformed line into a discarded value, which fails
        // the check below with the line's text instead of throwing out of the test.
        nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
        EXPECT_TRUE(value.is_object()) << line;
        // The summary line is told from a level record by its "profile" member.
        if (value.is_object() && !value.contains("profile")) records.push_back(value);
    }
    return records;
}

// The headline row of one career as the page must show it, worked out from its records.
std::string HeadlineRow(int seed, const std::vector<nlohmann::json>& records) {
    int won = 0;
    int revived = 0;
    int streak = 0;
    int longest = 0;
    // A win resets the streak and `longest` keeps its peak: lost, lost, won, lost gives streaks 1,
    // 2, 0, 1 and a longest of 2. Anything but "lost" counts as won.
    for (const nlohmann::json& record : records) {
        const bool lost = record["result"] == "lost";
        won += lost ? 0 : 1;
        revived += record["revived"].get<bool>() ? 1 : 0;
        streak = lost ? streak + 1 : 0;
        longest = std::max(longest, streak);
    }
    // The levels in the row are those after the last record, so `records` must not be empty; the
    // test checks its size before calling.
    const nlohmann::json& last = records.back();
    std::ostringstream row;
    row << "<tr><td>" << seed << "</td><td>" << records.size() << "</td><td>" << won << "</td><td>" << longest
        << "</td><td>" << revived << "</td><td>" << last["gameLevel"].get<int>() << "</td><td>"
        << last["playerLevel"].get<int>() << "</td><td>" << last["cityLevel"].get<int>()
        << "</td><td>as asked</td></tr>";
    return row.str();
}

// The script is looked up beside the assets folder: /game/assets gives
// /game/tools/balance_report.py. Without the variable the path is tools/balance_report.py,
// relative to the working directory. A trailing slash would make the assets folder itself the
// parent.
std::string ReportTool() {
    const char* assets = std::getenv("BREAKSTACK_ASSETS");
    return (std::filesystem::path(assets ? assets : "assets").parent_path() / "tools" / "balance_report.py").string();
}

}  // namespace

TEST(BalanceReport, ChartsAreRealPicturesAndTheHeadlineAgreesWithTheRecords) {
    ASSERT_EQ(Shell("/usr/bin/python3 -c 'import matplotlib' 2>/dev/null"), 0)
        << "needs Debian's python3-matplotlib: make deps installs it";
    const auto data = std::filesystem::temp_directory_path() / ("breakstack-balance-" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id would mix old files into the report.
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    std::string careers;
    std::map<int, std::vector<nlohmann::json>> records;
    for (const int seed : kSeeds) {
        const auto file = data / ("seed-" + std::to_string(seed) + ".jsonl");
        // Every seed gets its own save folder, so the second career does not go on from the
        // profile of the first. Standard error is dropped to keep the file pure JSON lines.
        ASSERT_EQ(Shell(GamePath() + " --data-dir " + (data / ("save-" + std::to_string(seed))).string() +
                        " sim --levels " + std::to_string(kLevels) + " --seed " + std::to_string(seed) +
                        " --json --per-level >" + file.string() + " 2>/dev/null"),
                  0);
        records[seed] = Records(file);
        ASSERT_EQ(records[seed].size(), static_cast<std::size_t>(kLevels)) << "seed " << seed;
        careers += " " + file.string();
    }
    // `careers` is captured by reference and complete by now, so both calls pass the same files in
    // the same order and differ just in the output folder and log.
    const auto report = [&](const std::string& folder) {
        return Shell("/usr/bin/python3 " + ReportTool() + " --out " + (data / folder).string() + careers + " >" +
                     (data / (folder + ".log")).string() + " 2>&1");
    };
    ASSERT_EQ(report("report"), 0) << Read(data / "report.log");

    const std::string page = Read(data / "report" / "index.html");
    const std::size_t table = page.find("<table id=\"headline\">");
    ASSERT_NE(table, std::string::npos);
    for (const std::string& chart : kCharts) {
        SCOPED_TRACE(chart);
        // The search for the reading starts from this position, so a paragraph above the chart
        // does not count for it.
        const std::size_t shown = page.find("<img src=\"" + chart + "\"");
        ASSERT_NE(shown, std::string::npos) << "the page shows the chart";
        EXPECT_LT(table, shown) << "the headline table comes first";
        EXPECT_NE(page.find("<p class=\"reading\">", shown), std::string::npos) << "a reading under the chart";
        const Picture picture = Load(data / "report" / chart);
        EXPECT_GT(picture.width, 300) << "a real picture";
        EXPECT_GT(picture.height, 200);
        // Everything that is not near white counts as drawn, so an empty canvas of the right size
        // fails the check below.
        const int blank = picture.Count(0, 0, picture.width, picture.height, White);
        EXPECT_GT(picture.width * picture.height - blank, 2000) << "axes, lines and text are drawn";
    }
    for (const auto& [seed, played] : records) {
        EXPECT_NE(page.find(HeadlineRow(seed, played)), std::string::npos)
            << "seed " << seed << ": " << HeadlineRow(seed, played);
    }
    // The first level at which each mode is met, counted from 1, for each seed in order.
    std::map<std::string, std::vector<std::string>> met;
    // The modes of all careers are gathered before any cell is filled, so a mode met by one seed
    // alone still gets a row with a cell for the other.
    for (const auto& [seed, played] : records) {
        for (const nlohmann::json& record : played) met.try_emplace(record["mode"].get<std::string>());
    }
    for (auto& [mode, cells] : met) {
        for (const auto& [seed, played] : records) {
            // The init capture gives the lambda a name of its own for `mode`, since C++17 does not
            // let a structured binding be captured directly.
            const auto first = std::find_if(played.begin(), played.end(),
                                            [&mode = mode](const nlohmann::json& r) { return r["mode"] == mode; });
            // A mode met in the third record shows 3, and one the career never met shows a dash.
            cells.push_back(first == played.end() ? "-" : std::to_string(first - played.begin() + 1));
        }
        std::string row = "<tr><td>" + mode + "</td>";
        for (const std::string& cell : cells) row += "<td>" + cell + "</td>";
        EXPECT_NE(page.find(row + "</tr>"), std::string::npos) << row;
    }

    // The same records give the same files, byte for byte.
    ASSERT_EQ(report("again"), 0) << Read(data / "again.log");
    // Both runs have to agree on the six charts, the page and the JSON file.
    std::vector<std::string> files = kCharts;
    files.insert(files.end(), {"index.html", "headline.json"});
    for (const std::string& file : files) EXPECT_EQ(Read(data / "report" / file), Read(data / "again" / file)) << file;
    std::filesystem::remove_all(data);
}
