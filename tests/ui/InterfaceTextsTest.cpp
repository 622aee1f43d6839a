#include "engine/resources/Resources.h"
#include "tests/support/TestWorld.h"
#include "ui/Localization_Ctrl.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// One text element authored in an interface asset.
struct AuthoredText {
    std::string file;
    std::string path;
    std::string text;
    // The id of the Localization_Text on the same node; empty when there is none.
    std::string id;
};

void Collect(const nlohmann::json& node, const std::string& file, const std::string& parent,
             std::vector<AuthoredText>& out) {
    const std::string path = parent + "/" + node.value("name", node.value("prefab", std::string("?")));
    if (node.contains("components")) {
        const nlohmann::json* text = nullptr;
        std::string id;
        for (const nlohmann::json& component : node["components"]) {
            const std::string type = component.value("type", "");
            const nlohmann::json fields = component.value("fields", nlohmann::json::object());
            if (type == "Text") text = &component;
            if (type == "Localization_Text") id = fields.value("id", "");
        }
        if (text) out.push_back({file, path, text->value("fields", nlohmann::json::object()).value("text", ""), id});
    }
    if (node.contains("children")) {
        for (const nlohmann::json& child : node["children"]) Collect(child, file, path, out);
    }
}

// Every text element of the interface's panels, as the asset files author them.
std::vector<AuthoredText> InterfaceTexts() {
    std::vector<AuthoredText> texts;
    const std::filesystem::path panels = engine::Resources::AssetRoot() / "ui/panels";
    for (const auto& entry : std::filesystem::directory_iterator(panels)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream file(entry.path());
        Collect(nlohmann::json::parse(file), entry.path().filename().string(), "", texts);
    }
    return texts;
}

// Whether a player reads words in it: letters of any script, as opposed to numbers and signs alone.
bool HasWords(const std::string& text) {
    for (const unsigned char c : text) {
        if (c >= 0x80 || std::isalpha(c)) return true;
    }
    return false;
}

// Texts that are not the table's: the game's name, the level labels that the code writes as a prefix and a
// number ("LV3", "等级3"), and the shop strip's entries, which the shop writes from its goods.
bool WrittenElsewhere(const AuthoredText& text) {
    static const std::regex levelLabel("LV ?[0-9]+");
    return text.text == "BREAKSTACK" || std::regex_match(text.text, levelLabel) ||
           text.path.find("/Shop_List/") != std::string::npos;
}

}  // namespace

// Every text a player reads on the interface comes from the localization table, in Chinese, English and Thai.
TEST(InterfaceTexts, EveryWordThePlayerReadsComesFromTheTableInAllThreeLanguages) {
    test::TestWorld world;
    auto* table = world.root()->CreateChild("Localization")->AddComponent<Localization_Ctrl>();
    const std::vector<AuthoredText> texts = InterfaceTexts();
    ASSERT_GT(texts.size(), 20u) << "the interface panels were not found under " << engine::Resources::AssetRoot();
    int localized = 0;
    for (const AuthoredText& text : texts) {
        SCOPED_TRACE(text.file + " " + text.path + " \"" + text.text + "\"");
        if (text.id.empty()) {
            EXPECT_FALSE(HasWords(text.text) && !WrittenElsewhere(text)) << "a fixed text with no localization id";
            continue;
        }
        ++localized;
        for (const LanguageType language : {LanguageType::Chinese, LanguageType::English, LanguageType::Thai}) {
            table->_language = language;
            const std::optional<std::string> shown = table->GetText(text.id);
            EXPECT_TRUE(shown && !shown->empty())
                << "id \"" << text.id << "\" has no text in language " << static_cast<int>(language);
        }
    }
    EXPECT_GT(localized, 10);
}
