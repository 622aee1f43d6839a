/*
 * Checks how a language is chosen and how an id and that language become the text shown on an
 * interface element. Language tests feed in locale strings, environment variables and a
 * command-line choice. Table tests load small CSV strings into a bare controller, and element
 * tests run a controller and its elements together in a test world. The environment and the
 * command-line language belong to the whole process, so tests that change them hold a
 * LocaleEnvironment, which clears the locale at the start and restores it at the end. The last two
 * tests read the real table and check its form and its coverage of the interface's ids.
 */
#include "engine/resources/Resources.h"
#include "engine/scene/Node.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"
#include "foundation/CSVReader.h"
#include "tests/support/TestWorld.h"
#include "ui/Localization_Ctrl.h"
#include "ui/Localization_Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

using engine::Node;

namespace {

// Sets the locale variables for one test and puts the old values back afterwards.
class LocaleEnvironment {
public:
    // The position in this array links a name to its saved value, so the constructor and the
    // destructor must both walk it in this order.
    static constexpr const char* kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

    // Starts a test from a known state, with none of the four variables set, whatever the
    // machine's own locale is.
    LocaleEnvironment() {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            // The value is copied into a string before unsetenv, because the pointer from getenv
            // may not survive a change to the environment. An unset variable is kept as nullopt,
            // so it stays distinct from one that is set but empty.
            saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    // Puts back each variable by index. One that was unset before is removed again, since setting
    // it to an empty string would not be the same state.
    ~LocaleEnvironment() {
        for (std::size_t i = 0; i < saved.size(); ++i) {
            if (saved[i]) setenv(kVariables[i], saved[i]->c_str(), 1);
            else unsetenv(kVariables[i]);
        }
        // The command-line language is static and outlives any controller, so without this reset a
        // language forced in one test would decide the next one.
        Localization_Ctrl::SetCommandLineLanguage(LanguageType::Auto);
    }
    // Overwrites an existing value. The destructor restores the names in kVariables and no others,
    // so a name outside that array would stay changed after the test.
    void Set(const char* name, const char* value) { setenv(name, value, 1); }

private:
    std::vector<std::optional<std::string>> saved;
};

// The rows carry the edge cases: the first Win has no Thai cell, a second Win repeats the id with
// a full row, Two holds the two characters "/n" inside its texts, and Lonely has no text at all.
const char* kTable =
    "id,Chinese,English,Thai\n"
    "Win,胜利,Victory\n"
    "Fail,失败,Defeat,แพ้\n"
    "Win,重复,Again,ซ้ำ\n"
    "Two,上/n下,Up/nDown,บน/nล่าง\n"
    "Lonely\n";

}  // namespace

// The language code counts in either letter case, but has to be the whole first part of the
// locale. "zh", "zh_CN" and "zh-Hant-HK" give Chinese, while "zha", "zh1" and "thai" fall to
// English because the code runs on into another character. In a list such as "zh_TW:en" the first
// entry decides.
TEST(LocalizationLanguage, TheDeviceLocaleGivesChineseThaiOrEnglish) {
    struct Case {
        const char* locale;
        LanguageType language;
    };
    const std::vector<Case> cases = {
        {"zh_CN.UTF-8", LanguageType::Chinese}, {"zh_TW.UTF-8", LanguageType::Chinese},
        {"zh-Hant-HK", LanguageType::Chinese},  {"zh", LanguageType::Chinese},
        {"ZH_cn", LanguageType::Chinese},       {"zh_TW:en", LanguageType::Chinese},
        {"th_TH.UTF-8", LanguageType::Thai},    {"th", LanguageType::Thai},
        {"ja_JP.UTF-8", LanguageType::English}, {"en_GB", LanguageType::English},
        {"zha", LanguageType::English},         {"C", LanguageType::English},
        {"C.UTF-8", LanguageType::English},     {"", LanguageType::English},
        {"thai", LanguageType::English},        {"zh1", LanguageType::English},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Localization_Ctrl::FromLocale(c.locale), c.language) << c.locale;
    }
}

// The first variable that is set decides, even if it names a language the game lacks. With LC_ALL
// at "ja_JP.UTF-8" and LANG at "zh_CN" the answer is English, because the search does not go on to
// LANG.
TEST(LocalizationLanguage, TheFirstLocaleVariableSetDecides) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> variables;
        LanguageType language;
    };
    const std::vector<Case> cases = {
        {"nothing set", {}, LanguageType::English},
        {"LANG alone", {{"LANG", "th_TH.UTF-8"}}, LanguageType::Thai},
        {"an empty LANGUAGE is skipped", {{"LANGUAGE", ""}, {"LANG", "zh_CN.UTF-8"}}, LanguageType::Chinese},
        {"LANGUAGE first", {{"LANGUAGE", "zh_TW:en"}, {"LANG", "en_US.UTF-8"}}, LanguageType::Chinese},
        {"LC_ALL over LANG", {{"LC_ALL", "ja_JP.UTF-8"}, {"LANG", "zh_CN"}}, LanguageType::English},
        {"LC_MESSAGES over LANG", {{"LC_MESSAGES", "th_TH"}, {"LANG", "en_US"}}, LanguageType::Thai},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so variables set by the case before are gone when this one
        // sets its own.
        LocaleEnvironment environment;
        for (const auto& [name, value] : c.variables) environment.Set(name, value);
        EXPECT_EQ(Localization_Ctrl::DeviceLanguage(), c.language);
    }
}

// The order of precedence is command line, then asset, then device. Auto at one level passes the
// choice to the next, and so does an asset value outside the known languages: the value 5 on a
// "th_TH" device gives Thai.
TEST(LocalizationLanguage, ACommandLineOrAssetLanguageOverridesTheDevice) {
    struct Case {
        const char* name;
        LanguageType asset;
        LanguageType commandLine;
        const char* device;
        LanguageType language;
    };
    const auto kNotALanguage = static_cast<LanguageType>(5);
    const std::vector<Case> cases = {
        {"traditional Chinese device", LanguageType::Auto, LanguageType::Auto, "zh_TW", LanguageType::Chinese},
        {"Thai device", LanguageType::Auto, LanguageType::Auto, "th_TH", LanguageType::Thai},
        {"Japanese device", LanguageType::Auto, LanguageType::Auto, "ja_JP", LanguageType::English},
        {"English forced on a Chinese device", LanguageType::English, LanguageType::Auto, "zh_CN",
         LanguageType::English},
        {"Thai forced on a Chinese device", LanguageType::Thai, LanguageType::Auto, "zh_CN", LanguageType::Thai},
        {"the command line over the asset", LanguageType::English, LanguageType::Chinese, "en_US",
         LanguageType::Chinese},
        {"the command line over the device", LanguageType::Auto, LanguageType::Thai, "zh_CN", LanguageType::Thai},
        {"an asset value that is no language", kNotALanguage, LanguageType::Auto, "th_TH", LanguageType::Thai},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocaleEnvironment environment;
        environment.Set("LANG", c.device);
        // This is set after the environment object exists, whose destructor returns it to Auto at
        // the end of the case.
        Localization_Ctrl::SetCommandLineLanguage(c.commandLine);
        // The controller is on no node here, so its answer comes from the static setting, its own
        // field and the environment alone.
        Localization_Ctrl localization;
        localization._language = c.asset;
        EXPECT_EQ(localization.language(), c.language);
        EXPECT_EQ(localization.IsChinese(), c.language == LanguageType::Chinese);
    }
}

// A lookup takes the first row with the id and then the cell at the language's position. For "Win"
// in Thai, the first row ends after English, so the result is nullopt and the Thai cell of the
// second Win row is not used instead.
TEST(LocalizationTable, TextsAreLookedUpByIdAndLanguage) {
    struct Case {
        const char* name;
        const char* table;
        const char* id;
        LanguageType language;
        std::optional<std::string> text;
    };
    // The carriage return before each line feed stays attached to the last cell of its row, so
    // Thai ends in "\r" while Chinese and English are unaffected.
    const char* crlf = "id,Chinese,English,Thai\r\nWin,胜利,Victory,ชนะ\r\n";
    // Cells are found by position and not by header name: in the table headed just "id", the row
    // "Fail,失败" still answers for Chinese, and asking it for English finds no cell.
    const std::vector<Case> cases = {
        {"Chinese", kTable, "Win", LanguageType::Chinese, "胜利"},
        {"English", kTable, "Win", LanguageType::English, "Victory"},
        {"a row without its Thai cell", kTable, "Win", LanguageType::Thai, std::nullopt},
        {"the first of two rows wins", kTable, "Win", LanguageType::English, "Victory"},
        {"Thai", kTable, "Fail", LanguageType::Thai, "แพ้"},
        {"/n is a line break", kTable, "Two", LanguageType::English, "Up\nDown"},
        {"/n in Thai", kTable, "Two", LanguageType::Thai, "บน\nล่าง"},
        {"a row with only its id", kTable, "Lonely", LanguageType::Chinese, std::nullopt},
        {"ids are case-sensitive", kTable, "win", LanguageType::English, std::nullopt},
        {"a missing id", kTable, "Nope", LanguageType::English, std::nullopt},
        {"the header is no row", kTable, "id", LanguageType::English, std::nullopt},
        {"CR LF: the last column keeps its carriage return", crlf, "Win", LanguageType::Thai, "ชนะ\r"},
        {"CR LF: the other columns do not", crlf, "Win", LanguageType::English, "Victory"},
        {"an empty table", "", "Win", LanguageType::English, std::nullopt},
        {"a header alone", "id,Chinese,English,Thai", "Win", LanguageType::English, std::nullopt},
        {"no language columns at all", "id\nWin\nFail,失败\n", "Win", LanguageType::Chinese, std::nullopt},
        {"only a Chinese column", "id\nWin\nFail,失败\n", "Fail", LanguageType::Chinese, "失败"},
        {"only a Chinese column, asked in English", "id\nWin\nFail,失败\n", "Fail", LanguageType::English,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Localization_Ctrl localization;
        localization._language = c.language;
        localization.LoadTable(c.table);
        // Both sides are optionals, so a missing text has to come back as nullopt. An empty string
        // would not match it.
        EXPECT_EQ(localization.GetText(c.id), c.text);
    }
}

TEST(LocalizationTexts, ElementsShowTheirTextOrKeepTheAuthoredOne) {
    // Keeps the machine's locale out of the steps that run before _language is set below.
    LocaleEnvironment environment;
    // An element that wakes before the controller is filled too.
    test::TestWorld world;
    Node* early = world.root()->CreateChild("Early");
    auto* earlyText = early->AddComponent<engine::Text>();
    // The id is assigned after AddComponent returns and no controller exists yet, so the text
    // found after the step has to come from a later fill.
    early->AddComponent<Localization_Text>()->id = "Fail";
    auto* controller = world.root()->CreateChild("Localization")->AddComponent<Localization_Ctrl>();
    controller->_language = LanguageType::English;
    controller->LoadTable(kTable);
    Node* result = world.root()->CreateChild("Result");
    auto* resultText = result->AddComponent<engine::Text>();
    resultText->text = "authored";
    auto* resultId = result->AddComponent<Localization_Text>();
    resultId->id = "Nope";
    Node* hidden = world.root()->CreateChild("Hidden");
    // Switched off before its components are added, so they do not wake until the node is shown
    // further down.
    hidden->SetActive(false);
    auto* hiddenText = hidden->AddComponent<engine::Text>();
    hidden->AddComponent<Localization_Text>()->id = "Two";

    world.Step();
    EXPECT_EQ(earlyText->text, "Defeat");
    EXPECT_EQ(resultText->text, "authored") << "no text for the id: the authored text stays";
    EXPECT_EQ(hiddenText->text, "") << "not woken yet";
    // Showing the node wakes the element, which fills its text at once with no further step.
    // "Up/nDown" arrives with a real line break.
    hidden->SetActive(true);
    EXPECT_EQ(hiddenText->text, "Up\nDown");

    // A language change shows on the next refill; a destroyed element leaves the list.
    controller->_language = LanguageType::Chinese;
    // Assigning a language or an id changes nothing on screen by itself. The text stays "Defeat"
    // on the next line until something fills it again.
    resultId->id = "Win";
    EXPECT_EQ(earlyText->text, "Defeat");
    world.world().Destroy(early);
    // Three elements had registered, and the destroyed one is gone without waiting for a step. Had
    // it stayed in the list, the refill below would reach a dead element.
    EXPECT_EQ(controller->localization_Texts.size(), 2u);
    controller->AllTextInit();
    EXPECT_EQ(resultText->text, "胜利");
    EXPECT_EQ(hiddenText->text, "上\n下");
}

TEST(LocalizationTexts, AnElementNamesTheTextItFills) {
    test::TestWorld world;
    auto* controller = world.root()->CreateChild("Localization")->AddComponent<Localization_Ctrl>();
    controller->_language = LanguageType::Thai;
    controller->LoadTable(kTable);
    Node* holder = world.root()->CreateChild("Holder");
    auto* own = holder->AddComponent<engine::Text>();
    auto* target = world.root()->CreateChild("Label")->AddComponent<engine::Text>();
    auto* localized = holder->AddComponent<Localization_Text>();
    localized->id = "Fail";
    // Without _text an element fills the Text on its own node, as in the test above. With it, the
    // named Text is filled and the one beside the element stays empty.
    localized->_text = target;
    // Called by hand because the id and the target were set after the component was added.
    localized->Init();
    EXPECT_EQ(target->text, "แพ้");
    EXPECT_EQ(own->text, "");
}

// The shipped table.

namespace {

// Every id that the code or the interface's texts ask for.
const std::vector<std::string> kInterfaceIds = {
    "Win",           "Fail",         "Settlement_Reward", "Settlement_Triple", "Settlement_Continue", "Revive_Title",
    "Revive_Button", "Revive_Skip",  "Menu_Start",        "Menu_Figure",       "Menu_Helmet",         "Menu_Glove",
    "Menu_Hint",     "Menu_Return",  "Menu_City",         "Menu_Shop",         "Game_TapHint",        "Option_Title",
    "Option_Voice",  "Option_Shake", "Option_Close",      "Rate_Title",        "Rate_Message",        "Rate_Thanks",
    "Rate_Later",    "City_Build",   "City_Back",         "City_ScrollHelp",
};

}  // namespace

TEST(ShippedLocalization, TheTableIsCleanLfTextWithEveryRowComplete) {
    const std::optional<std::string> content = engine::Resources::LoadText(Localization_Ctrl::kResource);
    ASSERT_TRUE(content.has_value());
    // A carriage return would end up inside the last column, the Thai text, as the CR LF table
    // case shows.
    EXPECT_EQ(content->find('\r'), std::string::npos) << "LF line ends only";
    // Searching backwards from position 0 can match at the very start and nowhere else, so a
    // result of 0 means that the file begins with the mark.
    EXPECT_NE(content->rfind("\xEF\xBB\xBF", 0), 0u) << "no byte-order mark";
    EXPECT_EQ(content->substr(0, content->find('\n')), "id,Chinese,English,Thai");
    EXPECT_EQ(content->back(), '\n');

    std::set<std::string> ids;
    engine::Font& font = engine::Font::Default();
    for (const std::vector<std::string>& row : CSVReader::ReadCSVData(*content, 1)) {
        ASSERT_FALSE(row.empty());
        SCOPED_TRACE(row[0]);
        EXPECT_EQ(row.size(), 4u) << "id and three texts; a text holds no \",\" or \"|\"";
        // The first of two rows with one id wins a lookup, so a repeated id would leave its second
        // row unreachable.
        EXPECT_TRUE(ids.insert(row[0]).second) << "ids are unique";
        for (std::size_t column = 1; column < row.size(); ++column) {
            EXPECT_FALSE(row[column].empty());
            // Every character can be drawn by the game's font.
            for (std::size_t at = 0; at < row[column].size();) {
                // Next moves `at` past the whole character, which is why the loop has no
                // increment. A Thai letter, for example, takes three bytes.
                const char32_t c = engine::utf8::Next(row[column], at);
                EXPECT_TRUE(font.HasCharacter(c)) << "U+" << std::hex << static_cast<unsigned>(c);
            }
        }
    }
}

TEST(ShippedLocalization, EveryInterfaceIdHasItsTextInAllThreeLanguages) {
    test::TestWorld world;
    auto* controller = world.root()->CreateChild("Localization")->AddComponent<Localization_Ctrl>();
    for (const LanguageType language : {LanguageType::Chinese, LanguageType::English, LanguageType::Thai}) {
        // The language is read at each lookup, so one controller serves all three without loading
        // the table again.
        controller->_language = language;
        for (const std::string& id : kInterfaceIds) {
            const std::optional<std::string> text = controller->GetText(id);
            ASSERT_TRUE(text.has_value()) << id << " in language " << static_cast<int>(language);
            EXPECT_FALSE(text->empty()) << id;
        }
    }
    controller->_language = LanguageType::English;
    // Compares one text in full, line break included, because the loop above asks only that a text
    // exists and is not empty.
    EXPECT_EQ(controller->GetText("Menu_Hint"), "Upgrade your gear\nto hit harder!");
}
