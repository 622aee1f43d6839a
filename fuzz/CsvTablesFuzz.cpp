// The CSV reader and the named tables: split the text into rows as the tables are read, check the rows against
// the dialect's rules, then build named tables from the rows and look every cell up in them.
#include "foundation/CSVReader.h"
#include "foundation/NamedTables.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <string>

namespace {

std::size_t CellBytes(const CSVReader::Rows& rows) {
    std::size_t bytes = 0;
    for (const auto& row : rows) {
        for (const auto& cell : row) bytes += cell.size();
    }
    return bytes;
}

// Group name in cell 0, pack names in the cells after it.
void LookUpInTables(const CSVReader::Rows& rows) {
    ObjectTeam objects;
    VectorTeam vectors;
    ColorGroup colors;
    for (const auto& row : rows) {
        if (row.empty()) continue;
        ObjectGroup& group = objects.objectGroups.emplace_back();
        group.Name = row[0];
        std::vector<engine::Vector3> values;
        for (std::size_t i = 1; i < row.size(); ++i) {
            group.objectPacks.emplace_back(row[i], nullptr);
            values.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
            colors.colorPacks.push_back({row[i], engine::Color{1, 0, 0, 1}});
        }
        VectorGroup& added = vectors.Add(row[0], values);
        for (std::size_t i = 1; i < row.size(); ++i) added.vectorPacks[i - 1].name = row[i];
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        if (row.empty()) continue;
        // Lookups take the first match: the group of this row answers only when no earlier row has its name.
        const ObjectGroup* group = objects.GetObjectGroup(row[0]);
        fuzz::Require(group && group->Name == row[0], "every group name finds a group of that name");
        const bool firstOfItsName = group == &objects.objectGroups[r];
        const VectorGroup* vectorGroup = vectors.GetVectorGroup(row[0]);
        fuzz::Require(vectorGroup && vectorGroup->name == row[0], "every vector group name finds one");
        for (std::size_t i = 1; i < row.size(); ++i) {
            const ObjectPack* pack = objects.GetObjectPack(row[0], row[i]);
            if (firstOfItsName) fuzz::Require(pack && pack->Name == row[i], "a pack is found by group and name");
            fuzz::Require(objects.Get(row[0], row[i]) == nullptr, "a pack without an object gives none");
            (void)(*vectorGroup)[row[i]];
            (void)colors.Get(row[i]);
        }
        for (int i = 0; i < static_cast<int>(vectorGroup->vectorPacks.size()); ++i) (void)(*vectorGroup)[i];
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    const CSVReader::Rows rows = CSVReader::ReadCSVData(text, 0);
    const std::size_t separators = static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return c == ',' || c == '|' || c == '\n'; }));
    // Read from line 0, every byte is either a separator or in a cell: nothing is trimmed, quoted or dropped.
    fuzz::Require(CellBytes(rows) + separators == text.size(), "every byte is a separator or in a cell");
    for (const auto& row : rows) {
        fuzz::Require(!row.empty(), "every row has a cell");
        for (const auto& cell : row) {
            fuzz::Require(cell.find_first_of(",|\n") == std::string::npos, "no cell holds a separator");
        }
    }
    // Dropping lines only ever drops rows.
    fuzz::Require(CSVReader::ReadCSVData(text, 1).size() <= rows.size(), "a header line never adds a row");
    LookUpInTables(rows);
    return 0;
}
