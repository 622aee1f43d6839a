#pragma once

#include <string>
#include <vector>

// One row of the localization table: the id and its texts, one per language in column order (Chinese, English,
// Thai). A row may hold fewer texts than there are languages.
struct Localization_Pack {
    std::string id;
    std::vector<std::string> texts;
};

// The loaded localization table, rows in file order.
struct Localization_Group {
    std::vector<Localization_Pack> Localization_Packs;
};
