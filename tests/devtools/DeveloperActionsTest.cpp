// The developer actions through the real game: each key runs its action in the game manager's frame, and an
// action whose part of the game is missing is left out without harm.

#include "devtools/DeveloperActions.h"

#include "actors/Player_Data.h"
#include "actors/Unit_Ctrl.h"
#include "engine/scene/Node.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/GameManager.h"
#include "modes/Mode_0.h"
#include "player/User_Ctrl.h"
#include "tests/support/GameFixture.h"
#include "ui/UiManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::KeyCode;

// A chop mode that notes what the developer actions ask of it and does nothing else, so that one game can take
// every key in turn.
class RecordingChop : public Mode_0 {
public:
    int revives = 0;
    std::vector<int> roundLevels;
    std::vector<bool> finishes;

    void Revive() override { ++revives; }
    void SetRoundData(int roundLevel) override { roundLevels.push_back(roundLevel); }
    void GameFinish(bool result) override { finishes.push_back(result); }
};

test::GameFixture::Options Recording() {
    test::GameFixture::Options options;
    options.makeMode = [](engine::Node& node) -> Mode_Base* { return node.AddComponent<RecordingChop>(); };
    return options;
}

// The game on the menu, ready for every action: scene records to switch between, bands for the meter, a fighter
// free to strike and a charge to show.
class KeyGame {
public:
    KeyGame() : game(Recording()), chop(*static_cast<RecordingChop*>(game.mode)) {
        for (const char* name : {"inDoor", "Galaxy"}) game.game->SceneDataGroup.sceneDatas.emplace_back().name = name;
        game.game->currentSceneData = game.game->SceneDataGroup.Get("outDoor");
        game.game->progressGroup.progressPacks = {{"good", 0.25f, 0.7f}};
        game.fighter->canAttack = true;
        game.fighter->chargeForce = 0.5f;
    }

    void Press(KeyCode key) {
        before = game.user->userData;
        game.PressKey(key);
        game.Step(2);
    }

    engine::KeyValueStore& store() { return *game.world().GetService<engine::KeyValueStore>(); }
    int LastRoundLevel() const { return chop.roundLevels.empty() ? -99 : chop.roundLevels.back(); }
    bool Shown(std::string_view group, std::string_view item) {
        engine::Node* element = game.ui->Element(group, item);
        return element && element->activeSelf();
    }

    // The meter's band arcs drawn from the "Progress_Image" template (the template itself stays hidden).
    std::vector<engine::Image*> BandArcs() {
        std::vector<engine::Image*> arcs;
        engine::Node* arc = game.ui->Child("Game_Panel", "Force_Progress", "Progress_Image");
        if (!arc || !arc->parent()) return arcs;
        for (int i = 0; i < arc->parent()->childCount(); ++i) {
            engine::Node* child = arc->parent()->GetChild(i);
            auto* image = child->GetComponent<engine::Image>();
            if (child != arc && image && child->activeSelf()) arcs.push_back(image);
        }
        return arcs;
    }

    test::GameFixture game;
    RecordingChop& chop;
    UserData before;
};

struct KeyCase {
    KeyCode key;
    const char* effect;
    std::function<void(KeyGame&)> check;
};

// The round data each key asks of the mode.
std::vector<KeyCase> RoundDataCases() {
    const std::vector<std::pair<KeyCode, int>> levels = {
        {KeyCode::Alpha1, 1},  {KeyCode::Alpha2, 2},  {KeyCode::Alpha3, 3},   {KeyCode::F1, -1},
        {KeyCode::F2, -2},     {KeyCode::F3, -3},     {KeyCode::Keypad4, -2}, {KeyCode::Keypad5, -1},
        {KeyCode::Keypad6, 0}, {KeyCode::Keypad7, 1}, {KeyCode::Keypad8, 2},  {KeyCode::Keypad9, 3}};
    std::vector<KeyCase> cases;
    cases.reserve(levels.size());
    for (const auto& [key, level] : levels) {
        cases.push_back({key, "round data", [level = level](KeyGame& t) {
                             EXPECT_EQ(t.LastRoundLevel(), level);
                             t.chop.roundLevels.clear();
                         }});
    }
    return cases;
}

std::vector<KeyCase> KeyCases() {
    std::vector<KeyCase> cases = {
        {KeyCode::R, "revive", [](KeyGame& t) { EXPECT_EQ(t.chop.revives, 1); }},
        {KeyCode::A, "options popup in front",
         [](KeyGame& t) {
             ASSERT_FALSE(t.game.ui->popupNameList.empty());
             EXPECT_EQ(t.game.ui->popupNameList.front(), "Option_Case");
         }},
        {KeyCode::S, "chained attack", [](KeyGame& t) { EXPECT_TRUE(t.game.fighter->isAttacking); }},
        {KeyCode::C, "100 money", [](KeyGame& t) { EXPECT_EQ(t.game.user->userData.money, t.before.money + 100); }},
        {KeyCode::V, "100 diamonds",
         [](KeyGame& t) { EXPECT_EQ(t.game.user->userData.diamond, t.before.diamond + 100); }},
        {KeyCode::F12, "stored profile deleted, the game plays on",
         [](KeyGame& t) {
             EXPECT_FALSE(t.store().HasKey("userData"));
             EXPECT_EQ(t.game.user->userData.gameLevel, t.before.gameLevel);
         }},
        {KeyCode::D, "level lost", [](KeyGame& t) { EXPECT_EQ(t.chop.finishes, std::vector<bool>{false}); }},
        {KeyCode::U, "experience to the limit, so one level up",
         [](KeyGame& t) {
             EXPECT_EQ(t.game.user->userData.userLevel, t.before.userLevel + 1);
             EXPECT_EQ(t.game.user->userData.experience, 0);
         }},
        {KeyCode::KeypadPlus, "body button focused",
         [](KeyGame& t) { EXPECT_TRUE(t.Shown("Menu_Panel", "Hint_Text")); }},
        {KeyCode::KeypadMinus, "body button home",
         [](KeyGame& t) { EXPECT_FALSE(t.Shown("Menu_Panel", "Hint_Text")); }},
        {KeyCode::UpArrow, "inDoor", [](KeyGame& t) { EXPECT_EQ(t.game.game->currentSceneData->name, "inDoor"); }},
        {KeyCode::RightArrow, "Galaxy", [](KeyGame& t) { EXPECT_EQ(t.game.game->currentSceneData->name, "Galaxy"); }},
        {KeyCode::DownArrow, "outDoor", [](KeyGame& t) { EXPECT_EQ(t.game.game->currentSceneData->name, "outDoor"); }},
        // The band arcs fill to two thirds of the band's width, at once or over a moment.
        {KeyCode::Alpha9, "bands at once",
         [](KeyGame& t) {
             const std::vector<engine::Image*> arcs = t.BandArcs();
             ASSERT_EQ(arcs.size(), 1u);
             EXPECT_NEAR(arcs[0]->fillAmount(), 0.45f * 0.6666f, 1e-4f);
         }},
        {KeyCode::Alpha0, "bands animated",
         [](KeyGame& t) {
             std::vector<engine::Image*> arcs = t.BandArcs();
             ASSERT_EQ(arcs.size(), 1u);
             EXPECT_LT(arcs[0]->fillAmount(), 0.45f * 0.6666f - 0.01f);
             t.game.StepSeconds(0.5f);
             arcs = t.BandArcs();
             ASSERT_EQ(arcs.size(), 1u);
             EXPECT_NEAR(arcs[0]->fillAmount(), 0.45f * 0.6666f, 1e-4f);
         }},
        {KeyCode::Alpha8, "meter at the charge",
         [](KeyGame& t) {
             const auto* score = t.game.ui->ChildAs<engine::Text>("Game_Panel", "Force_Progress", "Score_Text");
             ASSERT_NE(score, nullptr);
             EXPECT_EQ(score->text, "50");
         }},
    };
    for (KeyCase& round : RoundDataCases()) cases.push_back(std::move(round));
    return cases;
}

TEST(DeveloperKeys, EveryKeyRunsItsAction) {
    KeyGame game;
    for (const KeyCase& c : KeyCases()) {
        SCOPED_TRACE(c.effect);
        game.Press(c.key);
        c.check(game);
    }
}

// Every key once, and a distinct label for each button (the panel finds its buttons by label).
TEST(DeveloperActionTable, HoldsExactlyTheDeveloperKeysEachOnceUnderDistinctLabels) {
    std::multiset<KeyCode> inTable;
    std::set<std::string> labels;
    for (const DeveloperAction& action : DeveloperActions::All()) {
        EXPECT_NE(action.run, nullptr) << action.label;
        EXPECT_TRUE(labels.insert(action.label).second) << action.label;
        for (const KeyCode key : action.keys) {
            if (key != KeyCode::None) inTable.insert(key);
        }
    }
    std::multiset<KeyCode> tested;
    for (const KeyCase& c : KeyCases()) tested.insert(c.key);
    EXPECT_EQ(inTable, tested);
}

// No interface, no mode, no profile and no fighter: only the actions that need none of them run.
TEST(DeveloperActionNeeds, MissingPartsSkipTheirActionsWithoutHarm) {
    test::GameFixture::Options options;
    options.loadInterface = false;
    test::GameFixture game(options);
    engine::KeyValueStore& store = *game.world().GetService<engine::KeyValueStore>();
    for (const char* name : {"inDoor", "Galaxy"}) game.game->SceneDataGroup.sceneDatas.emplace_back().name = name;
    game.game->currentSceneData = game.game->SceneDataGroup.Get("outDoor");
    game.game->mode = nullptr;
    User_Ctrl* user = User_Ctrl::instance;
    const UserData before = user->userData;
    User_Ctrl::instance = nullptr;
    Player_Data::instance->player_Ctrl = nullptr;

    const DeveloperTarget target = DeveloperActions::TargetOf(*game.game);
    for (const DeveloperAction& action : DeveloperActions::All()) {
        const DeveloperNeeds& needs = action.needs;
        const bool needsSomething = needs.mode || needs.ui || needs.profile || needs.fighter;
        if (needsSomething) {
            EXPECT_FALSE(DeveloperActions::Run(action, target)) << action.label;
        }
        for (const KeyCode key : action.keys) {
            if (key != KeyCode::None) game.PressKey(key);
        }
        game.Step(2);
    }
    EXPECT_FALSE(store.HasKey("userData"));
    // The scene keys run in the table's order; the last one shows the galaxy.
    EXPECT_EQ(game.game->currentSceneData->name, "Galaxy");
    // The sky's money and diamonds have no profile to go to.
    EXPECT_EQ(user->userData.money, before.money);
    EXPECT_EQ(user->userData.diamond, before.diamond);

    User_Ctrl::instance = user;
    Player_Data::instance->player_Ctrl = game.fighter;
}

}  // namespace
