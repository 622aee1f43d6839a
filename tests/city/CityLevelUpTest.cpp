// Buying city levels through the shipped main scene: prices, payment and refusal, the scene change with its two
// waves, the economy that follows the new level, levels past the last scene, and waves with nothing to animate.

#include "tests/city/CityWorld.h"

#include "actors/Unit_Base.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/render/Light.h"
#include "engine/ui/Text.h"
#include "foundation/Public_Ctrl.h"
#include "player/Formula_Data.h"

#include <cmath>
#include <string>
#include <vector>

namespace city_test {
namespace {

constexpr float kFrame = CityWorld::kFrame;

// A diorama template made in the test: an inactive root with one item per position, each at rest scale 1; with
// `unit` the items move by themselves.
engine::Node* MakeScene(engine::World& world, const std::vector<engine::Vector3>& positions, bool unit = false) {
    engine::Node* root = world.CreateNode("TestScene");
    root->SetActive(false);
    for (const engine::Vector3& at : positions) {
        engine::Node* item = world.CreateNode("Item", root);
        item->SetTag("CityItem");
        item->SetLocalPosition(at);
        if (unit) item->AddComponent<Unit_Base>();
    }
    return root;
}

// The city in the test's own scenes and wave: radius 10, linear curves (the scale is the progress).
void UseTestScenes(CityWorld& w, engine::Node* level0, engine::Node* level1) {
    CityMode_Manager& city = *w.city;
    city.edge->SetLocalPosition({10, 0, 0});
    city.showItemAnime = engine::AnimationCurve::Linear(0, 0, 1, 1);
    city.hideItemAnime = engine::AnimationCurve::Linear(0, 1, 1, 0);
    city.scenes[0].scene = level0;
    city.scenes[1].scene = level1;
    city.allPos.vectorGroups.clear();
    city.RefreshScene();
}

float ScaleOf(const engine::Node* item) { return item->localScale().x; }

TEST(CityLevelUp, PricesRiseLevelByLevelAndTheEconomyReadsTheCurrentRow) {
    CityWorld w(Player(0, 0));
    ASSERT_EQ(w.city->scenes.size(), 6u);
    // A won level pays the row's price over its number of wins, truncated: 10 / 2 = 5, 24 / 3 = 8, 42 / 4 = 10,
    // 64 / 5 = 12, 90 / 6 = 15, 120 / 7 = 17. Levels past the last row keep its price and pay.
    struct Row {
        int cityLevel;
        int price;
        int diamondsPerWin;
    };
    const Row rows[] = {{0, 10, 5},  {1, 24, 8},   {2, 42, 10},  {3, 64, 12},
                        {4, 90, 15}, {5, 120, 17}, {6, 120, 17}, {11, 120, 17}};
    for (const Row& row : rows) {
        w.profile().cityLevel = row.cityLevel;
        EXPECT_EQ(Formula_Data::PayDiamondByCityLevel_1(), row.price) << row.cityLevel;
        EXPECT_EQ(Formula_Data::GetDiamondByGameLevel_1(), row.diamondsPerWin) << row.cityLevel;
    }
}

TEST(CityLevelUp, PayingBuildsTheNextSceneInAWave) {
    CityWorld w(Player(30, 0));
    CityMode_Manager& city = *w.city;
    w.Press("GameManager", "ChangeToCityScene");
    engine::Node* old = city.currentScene;
    const std::vector<engine::Node*> oldItems = CityMode_Manager::FindAllItems(old);
    ASSERT_FALSE(oldItems.empty());

    w.Press("CityMode_Manager", "CitySceneLevelUpButton");
    EXPECT_EQ(w.profile().diamond, 20);
    EXPECT_EQ(w.profile().cityLevel, 1);
    EXPECT_EQ(w.Stored().cityLevel, 1);
    EXPECT_EQ(w.Stored().diamond, 20);
    EXPECT_EQ(city.levelUpIndex, 1);
    // The drag hint is on, shown with the city screen when the new buildings have grown.
    EXPECT_TRUE(w.ui().Element("City_Panel", "CityScrollHelp")->activeSelf());
    EXPECT_FALSE(w.Shown("Public_Panel", "ClickHand_Image"));
    EXPECT_EQ(w.ui().ChildAs<engine::Text>("City_Panel", "Uplevel_Button", "Value_Text")->text, "24");
    EXPECT_EQ(w.ui().ChildAs<engine::Text>("City_Panel", "Uplevel_Button", "Level_Text")->text, "LV 2");
    // Won levels now pay by the new row.
    EXPECT_EQ(Formula_Data::GetDiamondByGameLevel_1(), 8) << "24 over 3 wins";

    // The new scene stands beside the old one, its buildings not grown yet; the screen and drags are off.
    ASSERT_NE(city.currentScene, old);
    EXPECT_EQ(city.lastScene, old);
    const std::vector<engine::Node*> items = CityMode_Manager::FindAllItems(city.currentScene);
    const std::vector<engine::Node*> authored = CityMode_Manager::FindAllItems(city.scenes[1].scene);
    ASSERT_EQ(items.size(), authored.size());
    ASSERT_FALSE(items.empty());
    for (const engine::Node* item : items) EXPECT_EQ(ScaleOf(item), 0);
    EXPECT_FALSE(city.touchActive);
    EXPECT_FALSE(w.Shown("Panel", "City_Panel"));
    EXPECT_EQ(city.main_Camara->backgroundColor, city.scenes[0].cameraColor);

    // Half way through the old scene's shrink some buildings are smaller; the colours have gone over by 1.6 s.
    w.StepSeconds(1.0f);
    int shrinking = 0;
    for (std::size_t i = 0; i < oldItems.size(); ++i) {
        const float rest = CityMode_Manager::FindAllItems(city.scenes[0].scene)[i]->localScale().x;
        if (ScaleOf(oldItems[i]) < rest * 0.999f) ++shrinking;
    }
    EXPECT_GT(shrinking, 0);
    EXPECT_NEAR(w.rig->vectorProgress.y, 0.12f, 1e-4f) << "the quick zoom in";
    w.StepSeconds(0.7f);
    EXPECT_EQ(city.main_Camara->backgroundColor, city.scenes[1].cameraColor);
    EXPECT_FLOAT_EQ(w.game().mainLight->intensity, city.scenes[1].lightIntensity);

    // After the last growth: the old scene is put away with its sizes back, the new one stands at its authored
    // places and sizes (its units drive on from theirs), and the screen and drags return.
    w.StepSeconds(4.0f);
    EXPECT_FALSE(old->activeSelf());
    const std::vector<engine::Node*> oldAuthored = CityMode_Manager::FindAllItems(city.scenes[0].scene);
    for (std::size_t i = 0; i < oldItems.size(); ++i)
        EXPECT_EQ(oldItems[i]->localScale(), oldAuthored[i]->localScale());
    int buildings = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->localScale(), authored[i]->localScale());
        if (items[i]->GetComponent<Unit_Base>()) continue;
        EXPECT_EQ(items[i]->localPosition(), authored[i]->localPosition());
        ++buildings;
    }
    EXPECT_GT(buildings, 0);
    EXPECT_TRUE(city.touchActive);
    EXPECT_TRUE(w.Shown("Panel", "City_Panel"));
    EXPECT_TRUE(w.Shown("City_Panel", "CityScrollHelp"));
    EXPECT_NEAR(w.rig->vectorProgress.y, 0.8f, 1e-4f) << "the slow zoom out";
}

TEST(CityLevelUp, TooFewDiamondsChangeNothing) {
    CityWorld w(Player(9, 0));
    CityMode_Manager& city = *w.city;
    User_Ctrl::isFirstPlay = true;
    w.Press("GameManager", "ChangeToCityScene");
    engine::Node* scene = city.currentScene;
    w.Press("CityMode_Manager", "CitySceneLevelUpButton");
    User_Ctrl::isFirstPlay = false;
    EXPECT_EQ(w.profile().diamond, 9);
    EXPECT_EQ(w.profile().cityLevel, 0);
    EXPECT_EQ(city.currentScene, scene);
    EXPECT_EQ(city.levelUpIndex, 0);
    EXPECT_TRUE(city.touchActive);
    EXPECT_TRUE(w.Shown("Panel", "City_Panel"));
    EXPECT_FALSE(w.Shown("City_Panel", "CityScrollHelp"));
    EXPECT_EQ(w.Sent("click_city_0"), 0);
}

TEST(CityLevelUp, FirstRunReportsEachLevelAboutToBeBuilt) {
    for (bool firstRun : {true, false}) {
        SCOPED_TRACE(firstRun ? "first run" : "later run");
        CityWorld w(Player(100, 1));
        User_Ctrl::isFirstPlay = firstRun;
        w.Press("GameManager", "ChangeToCityScene");
        w.Press("CityMode_Manager", "CitySceneLevelUpButton");
        User_Ctrl::isFirstPlay = false;
        EXPECT_EQ(w.Sent("click_city_1"), firstRun ? 1 : 0);
        EXPECT_EQ(w.Sent("click_city_2"), 0);
        // The drag hint belongs to the very first level.
        EXPECT_FALSE(w.Shown("City_Panel", "CityScrollHelp"));
    }
}

TEST(CityLevelUp, BuildingsGrowAndShrinkInAWaveFromTheCentre) {
    CityWorld w(Player(100, 0));
    CityMode_Manager& city = *w.city;
    // Old: a building and a unit 5 from the centre. New: buildings 5 and 10 from the centre.
    engine::Node* before = MakeScene(w.world(), {{5, 0, 0}});
    engine::Node* unit = w.world().CreateNode("Walker", before);
    unit->SetTag("CityItem");
    unit->AddComponent<Unit_Base>();
    unit->SetLocalPosition({0, 0, -5});
    UseTestScenes(w, before, MakeScene(w.world(), {{0, 0, 5}, {-10, 0, 0}}));
    const std::vector<engine::Node*> oldItems = CityMode_Manager::FindAllItems(city.currentScene);
    ASSERT_EQ(oldItems.size(), 2u);

    w.Press("GameManager", "ChangeToCityScene");
    w.Press("CityMode_Manager", "CitySceneLevelUpButton");
    const std::vector<engine::Node*> items = CityMode_Manager::FindAllItems(city.currentScene);
    ASSERT_EQ(items.size(), 2u);
    engine::Node* old = city.lastScene;

    // The old building starts shrinking 5 / 10 x 2 = 1 s after the change and is gone in 0.4 s; the unit stays.
    w.StepSeconds(1.0f - 3 * kFrame);
    EXPECT_EQ(ScaleOf(oldItems[0]), 1);
    w.StepSeconds(0.2f + 3 * kFrame);
    EXPECT_NEAR(ScaleOf(oldItems[0]), 0.5f, 0.1f);
    EXPECT_EQ(ScaleOf(oldItems[1]), 1);
    w.StepSeconds(0.2f + 3 * kFrame);
    EXPECT_FALSE(old->activeSelf());
    EXPECT_EQ(ScaleOf(oldItems[0]), 1) << "sizes come back once the old scene is put away";

    // The near building starts growing 1.6 + 1 s after the change, the far one 1.6 + 2 s; each grows in 0.8 s.
    w.StepSeconds(1.2f - 6 * kFrame);
    EXPECT_EQ(ScaleOf(items[0]), 0);
    w.StepSeconds(0.4f + 3 * kFrame);
    EXPECT_NEAR(ScaleOf(items[0]), 0.5f, 0.1f);
    EXPECT_EQ(ScaleOf(items[1]), 0);
    EXPECT_FALSE(city.touchActive);
    w.StepSeconds(1.0f);
    EXPECT_GT(ScaleOf(items[1]), 0);
    EXPECT_FALSE(city.touchActive);
    EXPECT_FALSE(w.Shown("Panel", "City_Panel"));
    w.StepSeconds(0.4f + 3 * kFrame);
    EXPECT_EQ(ScaleOf(items[0]), 1);
    EXPECT_EQ(ScaleOf(items[1]), 1);
    EXPECT_TRUE(city.touchActive);
    EXPECT_TRUE(w.Shown("Panel", "City_Panel"));
}

struct EmptyWaveCase {
    const char* name;
    bool oldHasOnlyUnits;
    bool newIsEmpty;
};

TEST(CityLevelUp, AWaveWithNothingToAnimateEndsAtOnce) {
    for (const EmptyWaveCase& c : {EmptyWaveCase{"a new scene without buildings", false, true},
                                   EmptyWaveCase{"an old scene of units only", true, false}}) {
        SCOPED_TRACE(c.name);
        CityWorld w(Player(100, 0));
        CityMode_Manager& city = *w.city;
        UseTestScenes(w, MakeScene(w.world(), {{3, 0, 0}}, c.oldHasOnlyUnits),
                      MakeScene(w.world(),
                                c.newIsEmpty ? std::vector<engine::Vector3>{} : std::vector{engine::Vector3{1, 0, 0}}));
        w.Press("GameManager", "ChangeToCityScene");
        w.Press("CityMode_Manager", "CitySceneLevelUpButton");
        if (c.newIsEmpty) {
            // Drags and the city screen (with its menu button) come back at once.
            EXPECT_TRUE(city.touchActive);
            EXPECT_TRUE(w.Shown("Panel", "City_Panel"));
        }
        if (c.oldHasOnlyUnits) {
            EXPECT_FALSE(city.lastScene->activeSelf());
        }
    }
}

TEST(CityLevelUp, PastTheLastSceneTheLastSceneAndPriceRepeat) {
    CityWorld w(Player(1000, 0));
    CityMode_Manager& city = *w.city;
    const int last = static_cast<int>(city.scenes.size()) - 1;
    w.profile().cityLevel = last;
    city.RefreshScene();
    w.Press("GameManager", "ChangeToCityScene");
    engine::Node* first = city.currentScene;
    // A building pushed out of place goes back to its recorded rest place when the wave takes it.
    engine::Node* moved = CityMode_Manager::FindAllItems(first).front();
    const engine::Vector3 rest = moved->localPosition();
    moved->SetLocalPosition(rest + engine::Vector3(3, 0, 0));

    const int price = city.scenes[static_cast<std::size_t>(last)].nextCityNeedValue;
    w.Press("CityMode_Manager", "CitySceneLevelUpButton");
    EXPECT_EQ(w.profile().cityLevel, last + 1);
    EXPECT_EQ(w.profile().diamond, 1000 - price);
    EXPECT_EQ(Formula_Data::PayDiamondByCityLevel_1(), price);
    EXPECT_EQ(moved->localPosition(), rest);
    ASSERT_NE(city.currentScene, first);
    EXPECT_EQ(Public_Ctrl::Instance->PoolCount("City", std::to_string(city.scenes.back().scene->InstanceId())), 2);
    EXPECT_NE(city.allPos.GetVectorGroup(std::to_string(last)), nullptr);
    EXPECT_EQ(city.allPos.GetVectorGroup(std::to_string(last + 1)), nullptr);

    w.StepSeconds(6);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_TRUE(city.currentScene->activeSelf());
    EXPECT_TRUE(city.touchActive);
}

}  // namespace
}  // namespace city_test
