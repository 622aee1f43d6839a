/*
 * Turns a text table into rows of strings. LoadCSVData fetches the resource and hands its text to
 * ReadCSVData, which finds the lines and passes each one it keeps to SplitCells. Cells are copied
 * into strings, so the rows outlive the text.
 */
#include "foundation/CSVReader.h"

#include "engine/core/Debug.h"
#include "engine/resources/Resources.h"

#include <cstddef>
#include <optional>

namespace {

// Appends the cells of one non-empty line to `rows`.
void SplitCells(std::string_view line, CSVReader::Rows& rows) {
    std::vector<std::string>& cells = rows.emplace_back();
    std::size_t begin = 0;
    while (true) {
        const std::size_t separator = line.find_first_of("|,", begin);
        if (separator == std::string_view::npos) {
            // After a trailing separator `begin` equals the line's length, which substr accepts
            // and answers with an empty cell: "a|,b," gives "a", "", "b", "".
            cells.emplace_back(line.substr(begin));
            return;
        }
        cells.emplace_back(line.substr(begin, separator - begin));
        begin = separator + 1;
    }
}

}  // namespace

CSVReader::Rows CSVReader::LoadCSVData(std::string_view resPath, int startLine) {
    const std::optional<std::string> text = engine::Resources::LoadText(resPath);
    if (!text) {
        engine::Debug::LogError("CSV table '{}' could not be loaded as a text resource; the table stays empty",
                                resPath);
        return {};
    }
    return ReadCSVData(*text, startLine);
}

CSVReader::Rows CSVReader::ReadCSVData(std::string_view content, int startLine) {
    Rows rows;
    std::size_t lineIndex = 0;
    const std::size_t firstLine = startLine > 0 ? static_cast<std::size_t>(startLine) : 0;
    std::size_t begin = 0;
    // One pass over the text: every line is found once and split in place.
    while (begin <= content.size()) {
        std::size_t end = content.find('\n', begin);
        if (end == std::string_view::npos) end = content.size();
        const std::string_view line = content.substr(begin, end - begin);
        if (lineIndex >= firstLine && !line.empty()) SplitCells(line, rows);
        // Counts skipped and empty lines too, because `startLine` refers to lines of the text, not
        // to rows.
        ++lineIndex;
        // After the last line this passes content.size() and ends the loop.
        begin = end + 1;
    }
    return rows;
}
