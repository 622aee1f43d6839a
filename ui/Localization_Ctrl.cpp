/*
 * Chooses the interface language, keeps the table of texts and pushes them into the registered
 * elements. Awake publishes the instance, fills the table and gathers elements; Start then writes
 * the texts, so the table has to be filled before AllTextInit runs. Each element's Init calls back
 * into GetText, which asks language() afresh and uses the answer as a column index. The forced
 * language is shared by the whole program, while the table and the element list belong to one
 * controller.
 */
#include "ui/Localization_Ctrl.h"

#include "engine/core/Debug.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "foundation/CSVReader.h"
#include "ui/Localization_Text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

Localization_Ctrl* Localization_Ctrl::instance = nullptr;

namespace {

LanguageType commandLineLanguage = LanguageType::Auto;

// The table's first line is its header.
constexpr int kFirstRow = 1;

}  // namespace

void Localization_Ctrl::SetCommandLineLanguage(LanguageType forced) { commandLineLanguage = forced; }

LanguageType Localization_Ctrl::FromLocale(std::string_view locale) {
    // The language is the tag's leading letters, up to "_", "-", "." or "@" (or ":" in a list of languages).
    std::size_t end = 0;
    while (end < locale.size() && std::isalpha(static_cast<unsigned char>(locale[end]))) ++end;
    // Letters followed by a character outside this set do not form a tag, so "zh1" gives English
    // although it begins with "zh".
    if (end < locale.size() && std::string_view("_-.@:").find(locale[end]) == std::string_view::npos)
        return LanguageType::English;
    std::string code(locale.substr(0, end));
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (code == "zh") return LanguageType::Chinese;
    if (code == "th") return LanguageType::Thai;
    return LanguageType::English;
}

LanguageType Localization_Ctrl::DeviceLanguage() {
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first variable with a value decides alone: with LC_ALL set to "C" and LANG to
        // "zh_CN", the result is English, because LANG is not reached.
        if (value && *value) return FromLocale(value);
    }
    return LanguageType::English;
}

LanguageType Localization_Ctrl::language() const {
    if (commandLineLanguage != LanguageType::Auto) return commandLineLanguage;
    // Compared value by value, so a number outside the enum falls through to the device's language
    // just as Auto does.
    if (_language == LanguageType::Chinese || _language == LanguageType::English || _language == LanguageType::Thai)
        return _language;
    return DeviceLanguage();
}

std::optional<std::string> Localization_Ctrl::GetText(std::string_view id) const {
    const Localization_Pack* pack = nullptr;
    for (const Localization_Pack& candidate : localizationData.Localization_Packs) {
        if (candidate.id == id) {
            pack = &candidate;
            break;
        }
    }
    if (!pack) return std::nullopt;
    // The id is already split off, so English (1) reads texts[1], the row's third cell. For a row
    // with only an id and a Chinese text, size() is 1 and English yields nothing.
    const auto column = static_cast<std::size_t>(language());
    if (column >= pack->texts.size()) return std::nullopt;

    const std::string& cell = pack->texts[column];
    std::string text;
    text.reserve(cell.size());
    for (std::size_t i = 0; i < cell.size(); ++i) {
        // Both characters are consumed: "A/nB" becomes three characters, while a "/" at the very
        // end is copied as it is.
        if (cell[i] == '/' && i + 1 < cell.size() && cell[i + 1] == 'n') {
            text.push_back('\n');
            ++i;
        } else {
            text.push_back(cell[i]);
        }
    }
    return text;
}

void Localization_Ctrl::Fill(const std::vector<std::vector<std::string>>& rows) {
    localizationData.Localization_Packs.clear();
    localizationData.Localization_Packs.reserve(rows.size());
    for (const std::vector<std::string>& row : rows) {
        if (row.empty()) continue;
        Localization_Pack pack;
        pack.id = row.front();
        pack.texts.assign(row.begin() + 1, row.end());
        localizationData.Localization_Packs.push_back(std::move(pack));
    }
}

void Localization_Ctrl::LoadTable(std::string_view content) { Fill(CSVReader::ReadCSVData(content, kFirstRow)); }

void Localization_Ctrl::Register(Localization_Text& text) {
    // The sweep in Awake and an element's own Awake may both offer the same element.
    if (std::find(localization_Texts.begin(), localization_Texts.end(), &text) == localization_Texts.end())
        localization_Texts.push_back(&text);
}

void Localization_Ctrl::Unregister(const Localization_Text& text) {
    localization_Texts.erase(std::remove(localization_Texts.begin(), localization_Texts.end(), &text),
                             localization_Texts.end());
}

void Localization_Ctrl::AllTextInit() {
    // Init only sets texts, so the list cannot change while it is walked.
    for (Localization_Text* text : localization_Texts) text->Init();
}

void Localization_Ctrl::Awake() {
    instance = this;
    Fill(CSVReader::LoadCSVData(kResource, kFirstRow));
    // Elements that woke before the table existed had no one to register with.
    std::vector<Localization_Text*> awake;
    world()->root()->GetComponentsInChildren<Localization_Text>(awake);
    for (Localization_Text* text : awake) Register(*text);
}

void Localization_Ctrl::Start() { AllTextInit(); }

void Localization_Ctrl::OnDestroy() {
    // A controller that woke later may hold the pointer by now; destroying the older one must not
    // clear it.
    if (instance == this) instance = nullptr;
}
