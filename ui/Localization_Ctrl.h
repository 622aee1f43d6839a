#pragma once

#include "engine/scene/Component.h"
#include "ui/LanguageType.h"
#include "ui/Localization_Group.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Localization_Text;

// The game's fixed interface texts in Chinese, English and Thai. One per scene, reached through `instance`.
//
// When created it loads the text resource "localization" (a header line, then rows of id, Chinese, English,
// Thai in the CSV dialect of CSVReader) and takes over the text elements that woke before it; when it starts,
// it fills every registered element. A missing resource leaves the table empty, so every element keeps its
// authored text.
//
// The language: the one forced on the command line, else `_language` unless it is Auto, else the device's
// (Chinese of any script → Chinese, Thai → Thai, anything else or nothing known → English). It is worked out
// on every request, so a change takes effect for later requests; filled elements change on the next AllTextInit.
class Localization_Ctrl : public engine::Component {
public:
    static constexpr std::string_view kResource = "localization";

    static Localization_Ctrl* instance;

    Localization_Group localizationData;
    LanguageType _language = LanguageType::Auto;
    std::vector<Localization_Text*> localization_Texts;

    Localization_Ctrl() = default;
    // A copy takes the authored language only; it loads its own table and gathers its own elements.
    Localization_Ctrl(const Localization_Ctrl& other) : Component(other), _language(other._language) {}

    LanguageType language() const;
    bool IsChinese() const { return language() == LanguageType::Chinese; }

    // The text of `id` (exact, case-sensitive; the first row of that id) in the current language, with every
    // "/n" turned into a line break. Nothing when the id is missing or its row has no text in that language.
    std::optional<std::string> GetText(std::string_view id) const;

    // Refills every registered element, in registration order.
    void AllTextInit();

    // Replaces the table with the rows of `content`, read from its second line (the first is the header).
    void LoadTable(std::string_view content);

    // Elements register when they wake and leave when destroyed; each is listed once.
    void Register(Localization_Text& text);
    void Unregister(const Localization_Text& text);

    // A language given on the command line, in force for every Localization_Ctrl; Auto lifts it.
    static void SetCommandLineLanguage(LanguageType forced);
    // The device's language, from its locale: the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is set
    // and not empty; English when none is.
    static LanguageType DeviceLanguage();
    // A locale or language tag ("zh_TW.UTF-8", "zh-Hant", "th", "ja_JP") as a language of the game.
    static LanguageType FromLocale(std::string_view locale);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    template <class V>
    void Fields(V& v) {
        v("_language", _language);
    }

private:
    void Fill(const std::vector<std::vector<std::string>>& rows);
};
