// The localization table: load it as the game does, then ask for every id in each language.
#include "engine/scene/World.h"
#include "foundation/CSVReader.h"
#include "fuzz/FuzzSupport.h"
#include "ui/Localization_Ctrl.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    engine::World world;
    auto* table = world.CreateNode("Localization_Ctrl")->AddComponent<Localization_Ctrl>();
    table->LoadTable(text);
    // The rows parsed below only supply ids to ask for; the table answers from what it loaded
    // itself here.
    const CSVReader::Rows rows = CSVReader::ReadCSVData(text, 1);
    for (LanguageType language : {LanguageType::Chinese, LanguageType::English, LanguageType::Thai}) {
        // Set on the field, so the table loaded once answers in all three languages.
        table->_language = language;
        for (const auto& row : rows) {
            if (row.empty()) continue;
            // An id without a text passes; only a text that is found is checked, for a slash
            // followed by n.
            if (const std::optional<std::string> found = table->GetText(row[0])) {
                fuzz::Require(found->find("/n") == std::string::npos, "every \"/n\" becomes a line break");
            }
        }
    }
    return 0;
}
