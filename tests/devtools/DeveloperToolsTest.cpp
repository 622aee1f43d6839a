/*
 * Drives the developer panel and small scene helpers frame by frame and checks what they leave
 * behind in the game, the profile and the node tree. The panel tests share a fixture that runs a
 * game with two level rows; they type into an input field, call the panel method a control would
 * call, then read the profile or the interface. The remaining tests build a bare world holding
 * little more than the component under test. In both, components are wired up first and a step
 * then lets them run, so setup has to come before the first step.
 */
#include "devtools/BackEnd_Ctrl.h"
#include "devtools/CJ_build.h"
#include "devtools/InputFieldNumb_Ctrl.h"
#include "devtools/Sprite_shadows.h"
#include "devtools/ceshi.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "flow/GameManager.h"
#include "player/User_Ctrl.h"
#include "tests/support/GameFixture.h"
#include "tests/support/TestWorld.h"
#include "ui/UiManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// Puts the field on a new node under the given parent; the world owns both, so the returned
// pointer is just borrowed.
engine::InputField* Field(engine::World& world, const char* name, engine::Node* parent) {
    return world.CreateNode(name, parent)->AddComponent<engine::InputField>();
}

// The back-end panel in a game world: a level field with its step control and the money and experience fields.
class BackEndTest : public ::testing::Test {
protected:
    static test::GameFixture::Options TwoLevels() {
        test::GameFixture::Options options;
        // The first row has two rounds, the second one.
        options.levelRows = {"Mode_0,1,outDoor|Wood,3|Wood,2", "Mode_0,1,outDoor|Wood,5"};
        return options;
    }

    // The input field goes on the Level node before the step control, which takes the field of its
    // own node. The panel's own fields are set before the step, so its first frame already finds
    // them.
    BackEndTest() {
        engine::Node* root = fixture.world().CreateNode("BackEnd_Panel");
        engine::Node* level = fixture.world().CreateNode("Level", root);
        level->AddComponent<engine::InputField>();
        panel = root->AddComponent<BackEnd_Ctrl>();
        panel->levelNumb_Ctrl = level->AddComponent<InputFieldNumb_Ctrl>();
        panel->money_InputField = Field(fixture.world(), "Money", root);
        panel->Exp_InputField = Field(fixture.world(), "Exp", root);
        fixture.Step();
    }

    // Goes through the control's pointer, so a test types into the same field that the panel
    // reads.
    engine::InputField& levelField() { return *panel->levelNumb_Ctrl->inputField; }

    test::GameFixture fixture{TwoLevels()};
    BackEnd_Ctrl* panel = nullptr;
};

// The field counts levels from one while gameLevel counts from zero: gameLevel 4 shows as "5", and
// the opening "2" means the fixture's game begins at gameLevel 1.
TEST_F(BackEndTest, LevelFieldFollowsTheLevelBeingPlayed) {
    EXPECT_EQ(levelField().text(), "2");
    fixture.user->userData.gameLevel = 4;
    // No step follows the event, so the field has to be rewritten inside Invoke itself.
    fixture.ui->gameLevelChangeEvent.Invoke();
    EXPECT_EQ(levelField().text(), "5");
}

TEST_F(BackEndTest, LevelOneRestartsTheFirstLevelWithTheTutorial) {
    fixture.user->userData.experience = 30;
    fixture.ui->RefreshLevelAndExperience();
    auto* shown = fixture.ui->ChildAs<engine::Text>("Game_Panel", "Exp_Case", "Exp_Text");
    ASSERT_NE(shown, nullptr);
    // Proves the label showed the 30 first, so the later "0/" can come only from the level change.
    ASSERT_EQ(shown->text.substr(0, 3), "30/");
    levelField().SetText("1");
    panel->LevelNumbChange();
    EXPECT_EQ(fixture.user->userData.gameLevel, 0);
    EXPECT_EQ(fixture.user->userData.experience, 0);
    EXPECT_EQ(shown->text.substr(0, 2), "0/");

    fixture.game->StartGame();
    fixture.Step();
    // The first row has two rounds and the second has one, so a count of 2 shows that the first
    // row was started.
    EXPECT_EQ(fixture.game->currentLevelData.roundPacks.size(), 2u);
    EXPECT_EQ(fixture.game->teachIndex, 1);
}

TEST_F(BackEndTest, LevelFieldValues) {
    struct Case {
        const char* text;
        int gameLevel;
        int experience;
    };
    // From level 4 with 10 experience: no level below the first row, and no change without a whole number.
    const Case cases[] = {{"3", 2, 0}, {"0", 0, 0}, {"-5", 0, 0}, {"abc", 4, 10}, {"2.5", 4, 10}, {"", 4, 10}};
    // Each case starts again from level 4 with 10 experience. Both differ from what an accepted
    // number leaves, so "3" must give gameLevel 2 and experience 0, while "2.5" must leave 4 and
    // 10.
    for (const Case& c : cases) {
        fixture.user->userData.gameLevel = 4;
        fixture.user->userData.experience = 10;
        levelField().SetText(c.text);
        panel->LevelNumbChange();
        EXPECT_EQ(fixture.user->userData.gameLevel, c.gameLevel) << c.text;
        EXPECT_EQ(fixture.user->userData.experience, c.experience) << c.text;
    }
}

TEST_F(BackEndTest, MoneyFliesInFromTheSky) {
    const int before = fixture.user->userData.money;
    panel->money_InputField->SetText("250");
    panel->GetMoney();
    // The sum is in the profile as soon as GetMoney returns, with no frame in between; the coins
    // are checked separately.
    EXPECT_EQ(fixture.user->userData.money, before + 250);
    EXPECT_FALSE(fixture.game->coins.empty());

    panel->money_InputField->SetText("lots");
    panel->GetMoney();
    EXPECT_EQ(fixture.user->userData.money, before + 250);
}

// The amount is added to viceExperience, not to the profile's experience, and an empty field adds
// nothing.
TEST_F(BackEndTest, ExperienceJoinsTheShownExperience) {
    const int before = fixture.user->viceExperience;
    panel->Exp_InputField->SetText("40");
    panel->GetExp();
    EXPECT_EQ(fixture.user->viceExperience, before + 40);
    panel->Exp_InputField->SetText("");
    panel->GetExp();
    EXPECT_EQ(fixture.user->viceExperience, before + 40);
}

// Asks for the reset from inside a frame, as a control of the panel does.
class ResetButton : public engine::Component {
public:
    BackEnd_Ctrl* panel = nullptr;
    void Update() override { panel->ResetAllDataAndReloadGame(); }
};

TEST_F(BackEndTest, ResetRestartsAsAFirstTimePlayer) {
    fixture.user->userData.gameLevel = 6;
    fixture.user->userData.money = 900;
    // Writes a profile to the store, so that its absence after the reset means something.
    fixture.user->Save();
    engine::KeyValueStore& store = *fixture.world().GetService<engine::KeyValueStore>();
    // Keeps the id as a plain number, because the old node does not outlive the reload and must
    // not be read afterwards.
    const int oldGame = fixture.game->node()->InstanceId();

    fixture.world().CreateNode("Press")->AddComponent<ResetButton>()->panel = panel;
    fixture.Step();
    EXPECT_NE(fixture.game->node()->InstanceId(), oldGame);
    // The button's node went with the old scene, so its Update cannot ask for a second reset.
    EXPECT_EQ(fixture.world().root()->Find("Press"), nullptr);
    EXPECT_FALSE(store.GetString("userData").has_value());

    // The new game gets two more frames before its profile and tutorial are checked against a
    // first-time start: gameLevel 0 and 50 money.
    fixture.Step(2);
    EXPECT_TRUE(User_Ctrl::isFirstPlay);
    EXPECT_EQ(fixture.user->userData.gameLevel, 0);
    EXPECT_EQ(fixture.user->userData.money, 50);
    EXPECT_EQ(fixture.game->teachIndex, 1);
}

// This world has a store but no game manager to reload. The stored profile still goes, and the
// panel's node stays where it is.
TEST(BackEndReset, WithoutAReloadTheProfileIsStillDeleted) {
    test::TestWorld testWorld;
    engine::MemoryKeyValueStore store;
    testWorld.world().SetService<engine::KeyValueStore>(&store);
    store.SetString("userData", "{}");
    auto* panel = testWorld.world().CreateNode("Panel")->AddComponent<BackEnd_Ctrl>();
    testWorld.Step();
    panel->ResetAllDataAndReloadGame();
    EXPECT_FALSE(store.GetString("userData").has_value());
    EXPECT_NE(testWorld.world().root()->Find("Panel"), nullptr);
}

// Text that is no number stays as it was and the step returns false. Blanks around a number are
// accepted, and a whole result is written without decimals: "2.5" less 0.5 gives "2".
TEST(InputFieldNumb, StepsAddOrSubtractTheStep) {
    struct Case {
        const char* text;
        float step;
        bool add;
        const char* result;
    };
    const Case cases[] = {
        {"1", 1, true, "2"},     {"1", 1, false, "0"},  {"2.5", 0.5f, false, "2"},
        {"0.5", 1, true, "1.5"}, {"-3", 2, true, "-1"}, {" 7 ", 1, true, "8"},
        {"abc", 1, true, "abc"}, {"", 1, false, ""},    {"1,5", 1, true, "1,5"},
    };
    for (const Case& c : cases) {
        test::TestWorld testWorld;
        engine::Node* node = testWorld.world().CreateNode("Field");
        auto* field = node->AddComponent<engine::InputField>();
        auto* steps = node->AddComponent<InputFieldNumb_Ctrl>();
        ASSERT_EQ(steps->inputField, field) << "the control takes the field of its own node";
        field->SetText(c.text);
        steps->additiveNumb = c.step;
        const bool stepped = c.add ? steps->AddNumb() : steps->SubtractNumb();
        EXPECT_EQ(field->text(), c.result) << c.text;
        // The expected return value is derived from the row: "abc" stays "abc", so false; "1"
        // becomes "2", so true. Wrapping one side in std::string compares the characters instead
        // of the pointers.
        EXPECT_EQ(stepped, std::string(c.text) != c.result) << c.text;
    }
}

TEST(CJBuild, ScattersAroundTheWorldOriginWithTheKindsCountsAndSizes) {
    test::TestWorld testWorld;
    engine::World& world = testWorld.world();
    // A fixed seed makes the scatter the same on each run, so the spread checks at the end give a
    // steady result.
    engine::Random random(3);
    world.SetRandom(&random);
    auto prop = [&](const char* name, engine::Vector3 euler) {
        engine::Node* source = world.CreateNode(name, world.templates());
        source->SetEulerAngles(euler);
        return source;
    };
    engine::Node* area = world.CreateNode("Area");
    // Inactive until the scale and the four template lists are set, so the component starts its
    // work with all of them in place.
    area->SetActive(false);
    // Far from the origin on purpose: props placed around the area instead of the world origin
    // would fail the position checks below.
    area->SetPosition({50, 3, 30});
    area->SetLocalScale({20, 10, 1});
    auto* build = area->AddComponent<CJ_build>();
    build->tree = {prop("TreeA", {}), prop("TreeB", {})};
    build->gress = {prop("Grass", {})};
    build->stone = {prop("StoneA", {0, 45, 0}), prop("StoneB", {})};
    build->mg = {prop("Mg", {10, 0, 0})};
    area->SetActive(true);
    testWorld.Step();

    // w and l are half the area's x and y scale: 20 / 2 = 10 and 10 / 2 = 5. They bound the props
    // along world x and z.
    EXPECT_FLOAT_EQ(build->w, 10);
    EXPECT_FLOAT_EQ(build->l, 5);
    ASSERT_EQ(area->childCount(), 60 + 150 + 25 + 30);

    struct Kind {
        int count = 0;
        std::vector<float> sizes;
    };
    // Sizes are 0.3 × a whole number in the kind's range.
    const std::map<std::string, std::vector<float>> allowed = {
        {"Tree", {0.6f, 0.9f, 1.2f}}, {"Grass", {0.3f, 0.6f}}, {"Stone", {0.3f, 0.6f, 0.9f}}, {"Mg", {0.3f, 0.6f}}};
    std::map<std::string, Kind> kinds;
    float minX = 0, maxX = 0;
    for (int i = 0; i < area->childCount(); ++i) {
        const engine::Node& child = *area->GetChild(i);
        // Cuts the name at the first A, B or bracket, so props from TreeA and TreeB both count as
        // "Tree".
        const std::string kind = child.name().substr(0, child.name().find_first_of("AB("));
        const engine::Vector3 at = child.position();
        EXPECT_GE(at.x, -10.001f);
        EXPECT_LE(at.x, 10.001f);
        EXPECT_NEAR(at.y, 0, 1e-3f);
        EXPECT_GE(at.z, -5.001f);
        EXPECT_LE(at.z, 5.001f);
        minX = std::min(minX, at.x);
        maxX = std::max(maxX, at.x);

        // Moved under the area keeping its world size axis by axis, as the area's scale divides it.
        const engine::Vector3 scale = child.localScale() * area->localScale();
        // A tree of size 0.6 has a local scale of (0.03, 0.06, 0.6) under the area's (20, 10, 1);
        // multiplying the two gives 0.6 on each axis again.
        bool sizeAllowed = false;
        for (float s : allowed.at(kind)) sizeAllowed = sizeAllowed || glm::length(scale - engine::Vector3(s)) < 1e-3f;
        EXPECT_TRUE(sizeAllowed) << kind << " " << scale.x << " " << scale.y << " " << scale.z;

        const engine::Quaternion rotation = child.rotation();
        if (kind == "Tree" || kind == "Grass") {
            // Turning -90 about x carries the local z axis to world up. Checking just its y leaves
            // the prop free to face any way around the vertical.
            const engine::Vector3 flat = child.rotation() * engine::Vector3(0, 0, 1);
            EXPECT_NEAR(flat.y, 1, 1e-3f) << "laid on its back by -90 about x";
        } else {
            // Stones take the rotation of the first template, even those made from StoneB: its
            // unturned rotation would give a dot of about 0.92 against StoneA's 45 degrees. The
            // absolute value is needed because q and -q are the same rotation.
            const engine::Quaternion first = (kind == "Stone" ? build->stone : build->mg).front()->rotation();
            EXPECT_NEAR(std::abs(glm::dot(rotation, first)), 1, 1e-4f) << kind;
        }
        ++kinds[kind].count;
    }
    EXPECT_EQ(kinds["Tree"].count, 60);
    EXPECT_EQ(kinds["Grass"].count, 150);
    EXPECT_EQ(kinds["Stone"].count, 25);
    EXPECT_EQ(kinds["Mg"].count, 30);
    // Spread over the whole area, not bunched at one side.
    EXPECT_LT(minX, -8);
    EXPECT_GT(maxX, 8);
}

// Three lists stay empty and add no nodes, so the 25 children are the stones alone.
TEST(CJBuild, AKindWithoutTemplatesAddsNothing) {
    test::TestWorld testWorld;
    engine::Node* area = testWorld.world().CreateNode("Area");
    auto* build = area->AddComponent<CJ_build>();
    build->stone = {testWorld.world().CreateNode("Stone", testWorld.world().templates())};
    testWorld.Step();
    EXPECT_EQ(area->childCount(), 25);
}

TEST(SpriteShadows, DirectChildSpritesReceiveShadows) {
    test::TestWorld testWorld;
    engine::World& world = testWorld.world();
    engine::Node* holder = world.CreateNode("Sprites");
    holder->SetActive(false);
    holder->AddComponent<Sprite_shadows>();
    auto sprite = [&](const char* name, engine::Node* parent) {
        auto* renderer = world.CreateNode(name, parent)->AddComponent<engine::SpriteRenderer>();
        // Starts switched off, so a true value afterwards must have been set by the component.
        renderer->receiveShadows = false;
        return renderer;
    };
    engine::SpriteRenderer* child = sprite("Child", holder);
    engine::SpriteRenderer* grandchild = sprite("Grandchild", child->node());
    // Despite its name this is a second direct child; the holder itself carries no renderer.
    engine::SpriteRenderer* own = sprite("Own", holder);
    holder->SetActive(true);
    testWorld.Step();
    EXPECT_TRUE(child->receiveShadows);
    EXPECT_TRUE(own->receiveShadows);
    EXPECT_FALSE(grandchild->receiveShadows);
}

TEST(Ceshi, ForcesItsMaterialOnTheListedModelRenderers) {
    test::TestWorld testWorld;
    engine::World& world = testWorld.world();
    auto* inspector = world.CreateNode("Inspector")->AddComponent<ceshi>();
    auto* mesh = world.CreateNode("Body")->AddComponent<engine::MeshRenderer>();
    auto* skinned = world.CreateNode("Skin")->AddComponent<engine::SkinnedMeshRenderer>();
    auto* unlisted = world.CreateNode("Other")->AddComponent<engine::MeshRenderer>();
    // The list mixes both renderer types and ends in a null entry, which has to be passed over
    // without stopping the frame.
    inspector->childs = {mesh->node(), skinned->node(), nullptr};
    testWorld.Step();
    EXPECT_EQ(mesh->sharedMaterial, nullptr) << "no material set: the renderers keep theirs";

    inspector->mat = std::make_shared<engine::Material>("Inspect");
    testWorld.Step();
    EXPECT_EQ(mesh->sharedMaterial, inspector->mat);
    EXPECT_EQ(skinned->sharedMaterial, inspector->mat);
    EXPECT_EQ(unlisted->sharedMaterial, nullptr);

    // Swapped back by something else, it is forced again the next frame.
    mesh->sharedMaterial = nullptr;
    testWorld.Step();
    EXPECT_EQ(mesh->sharedMaterial, inspector->mat);
}

}  // namespace
