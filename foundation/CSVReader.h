#pragma once

#include <string>
#include <string_view>
#include <vector>

// Reader of the game's two comma-separated text tables (the level table and the localized texts).
//
// The dialect is deliberately simple and is part of the asset contract:
// - lines end at every line feed; a carriage return is an ordinary character, so in a CR LF file it stays at the
//   end of each line's last cell and a line holding only "\r" is a row;
// - the first `startLine` lines are dropped (empty ones included), then every empty line is skipped, so a
//   trailing line feed adds no row;
// - "|" and "," both separate cells anywhere in a line; there is no quoting or escaping, quotes are ordinary
//   characters, empty cells are kept (leading and trailing ones too) and nothing is trimmed;
// - the bytes are taken as UTF-8 as they are: a byte-order mark stays in the first cell.
// Stateless; the work is linear in the size of the text.
class CSVReader {
public:
    using Rows = std::vector<std::vector<std::string>>;

    // Loads the text resource at `resPath` and reads it from `startLine`. A missing or non-text resource is a
    // build fault: it is logged once and gives no rows, so the table that needed it stays empty.
    static Rows LoadCSVData(std::string_view resPath, int startLine);

    // Splits `content` into rows of cells. A negative `startLine` reads from the first line.
    static Rows ReadCSVData(std::string_view content, int startLine);
};
