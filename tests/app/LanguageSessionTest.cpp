// A session of the shipped game in each language it offers, the autoplay bot at the screen: the menu, a level of
// every mode with its first-time hint, the revive and settlement cards, upgrades and the city. Every text that is
// on screen at any moment is in the session's language: a text that stays in another one shows letters of another
// script, or the id it was to be looked up by.
#include "app/GameHost.h"
#include "devtools/AutoplayBot.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"
#include "levels/LevelData.h"
#include "levels/LevelDataConfig.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessHaptics.h"
#include "platform/headless/ScriptedInput.h"
#include "player/User_Ctrl.h"
#include "ui/Localization_Ctrl.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60;
// Texts change at most a few times a second; a glance every few frames sees each of them.
constexpr int kGlanceFrames = 6;
// The seed's career plays every mode of the table within this many levels.
constexpr int kMostLevels = 60;
constexpr int kLevelFrames = 60 * 600;

enum class Script { Latin, Thai, Han };

Script ScriptOf(char32_t c) {
    if (c >= 0x0E00 && c <= 0x0E7F) return Script::Thai;
    if ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF))
        return Script::Han;
    return Script::Latin;
}

struct Language {
    LanguageType type;
    const char* name;
    // Letters of these scripts belong to the other languages.
    std::set<Script> foreign;
};

// The words in Latin letters that every language shows as they are: the game's name, the "LV" of a level label
// and the unit of the shop's values.
const std::set<std::string> kLatinEverywhere = {"BREAKSTACK", "LV", "HB"};

// The runs of Latin letters in a text.
std::vector<std::string> LatinWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + ' ') {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// What a session showed: every distinct text seen on screen, with the element it was first seen on.
using Seen = std::map<std::string, std::string>;

std::string PathOf(const engine::Node& node) {
    std::vector<const engine::Node*> line;
    for (const engine::Node* up = &node; up; up = up->parent()) line.push_back(up);
    std::string path;
    for (auto at = line.rbegin(); at != line.rend(); ++at) {
        if (!path.empty()) path += '/';
        path += (*at)->name();
    }
    return path;
}

class LanguageSession {
public:
    explicit LanguageSession(LanguageType language) : host(Options()) {
        Localization_Ctrl::SetCommandLineLanguage(language);
        host.Open();
        audio = std::make_unique<platform::HeadlessAudio>(host.world());
        haptics = std::make_unique<platform::HeadlessHaptics>(host.world());
        input = std::make_unique<headless::ScriptedInput>(host.world());
        started = host.StartUp();
        bot = std::make_unique<AutoplayBot>(host.world(), [this](int ahead, const engine::InputEvent& event) {
            input->Add(input->currentFrame() + ahead, event);
        });
    }
    ~LanguageSession() { Localization_Ctrl::SetCommandLineLanguage(LanguageType::Auto); }
    LanguageSession(const LanguageSession&) = delete;
    LanguageSession& operator=(const LanguageSession&) = delete;

    bool started = false;
    const AutoplayBot& player() const { return *bot; }

    // Plays until every mode of the level table has ended a level, a revive was taken and the city was built;
    // false when a level does not end or that takes more than kMostLevels levels.
    bool PlayThrough(Seen& seen) {
        std::int64_t levelStart = 0;
        for (std::int64_t frame = 0; !SawEverything(); ++frame) {
            const int before = bot->tally().levels;
            host.world().Step(kFrame);
            bot->Tick();
            if (frame % kGlanceFrames == 0) Glance(seen);
            if (bot->tally().levels != before) levelStart = frame;
            if (frame - levelStart > kLevelFrames || bot->tally().levels > kMostLevels) return false;
        }
        return true;
    }

private:
    static GameHost::Options Options() {
        GameHost::Options options;
        options.persistent = false;
        options.seed = 2;
        return options;
    }

    bool SawEverything() const {
        const AutoplayBot::Tally& tally = bot->tally();
        if (tally.revived == 0 || !User_Ctrl::instance || User_Ctrl::instance->userData.cityLevel == 0) return false;
        for (const LevelData& row : LevelDataConfig::instance->levelDatas) {
            if (tally.modes.count(row.modeName) == 0) return false;
        }
        return true;
    }

    void Glance(Seen& seen) {
        shown.clear();
        host.world().root()->GetComponentsInChildren(shown, true);
        for (const engine::Text* text : shown) {
            if (text->isActiveAndEnabled() && !text->text.empty() && seen.count(text->text) == 0)
                seen[text->text] = PathOf(*text->node());
        }
    }

    GameHost host;
    std::unique_ptr<platform::HeadlessAudio> audio;
    std::unique_ptr<platform::HeadlessHaptics> haptics;
    std::unique_ptr<headless::ScriptedInput> input;
    std::unique_ptr<AutoplayBot> bot;
    std::vector<engine::Text*> shown;
};

}  // namespace

TEST(LanguageSession, EveryTextOnScreenThroughAWholeSessionIsInItsLanguage) {
    const Language languages[] = {
        {LanguageType::Chinese, "Chinese", {Script::Thai}},
        {LanguageType::English, "English", {Script::Thai, Script::Han}},
        {LanguageType::Thai, "Thai", {Script::Han}},
    };
    for (const Language& language : languages) {
        SCOPED_TRACE(language.name);
        LanguageSession session(language.type);
        ASSERT_TRUE(session.started);
        Seen seen;
        ASSERT_TRUE(session.PlayThrough(seen)) << "the session did not see every mode, a revive and the city; the "
                                               << "bot was " << session.player().activity();
        std::set<std::string> ids;
        for (const Localization_Pack& pack : Localization_Ctrl::instance->localizationData.Localization_Packs)
            ids.insert(pack.id);
        std::set<Script> scripts;
        for (const auto& [text, element] : seen) {
            SCOPED_TRACE(::testing::Message() << element << " \"" << text << "\"");
            EXPECT_EQ(ids.count(text), 0u) << "a table id shown instead of its text";
            for (std::size_t at = 0; at < text.size();) {
                const Script script = ScriptOf(engine::utf8::Next(text, at));
                scripts.insert(script);
                EXPECT_EQ(language.foreign.count(script), 0u) << "letters of another language";
            }
            if (language.type == LanguageType::English) continue;
            for (const std::string& word : LatinWords(text))
                EXPECT_EQ(kLatinEverywhere.count(word), 1u) << "the English word \"" << word << "\"";
        }
        if (language.type != LanguageType::English) {
            EXPECT_EQ(scripts.count(language.type == LanguageType::Thai ? Script::Thai : Script::Han), 1u)
                << "the session's own script was on screen";
        }
    }
}
