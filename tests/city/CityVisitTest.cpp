// The city through the shipped main scene: the scene built at start-up, the way in from the menu, the way back,
// and the game opening the city by itself after a level.

#include "tests/city/CityWorld.h"

#include "engine/render/Light.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/Public_Ctrl.h"
#include "player/Formula_Data.h"

#include <string>

namespace city_test {
namespace {

// Levels count from zero here, so level 2 is the third row of the table. The caller keeps the
// level within the table, as the index is not checked.
const engine::Node* Template(const CityMode_Manager& city, int level) {
    return city.scenes[static_cast<std::size_t>(level)].scene;
}

// The pool files the copies under the instance id of the template they were made from, so the id
// of the built scene would not find them.
int CopiesOf(const engine::Node* scene) {
    return Public_Ctrl::Instance->PoolCount("City", std::to_string(scene->InstanceId()));
}

TEST(CityVisit, StartUpBuildsTheSavedLevelAndTheMenuButtonOpensIt) {
    CityWorld w(Player(50, 2));
    CityMode_Manager& city = *w.city;
    ASSERT_GE(city.scenes.size(), 6u) << "the shipped city has at least six levels";
    // Built once at start-up, out of sight until the city opens.
    ASSERT_NE(city.currentScene, nullptr);
    // Exactly one: a second build during start-up would raise the count to 2.
    EXPECT_EQ(CopiesOf(Template(city, 2)), 1);
    EXPECT_EQ(city.currentScene->parent(), city.cityCase);
    // The copy is compared with its template by the number of items, not item by item.
    EXPECT_EQ(CityMode_Manager::FindAllItems(city.currentScene).size(),
              CityMode_Manager::FindAllItems(Template(city, 2)).size());
    EXPECT_FLOAT_EQ(city.node()->localPosition().y, city.scenes[2].height);
    EXPECT_FALSE(w.CityOpen());
    EXPECT_TRUE(w.Shown("Panel", "Menu_Panel"));

    w.Press("GameManager", "ChangeToCityScene");
    EXPECT_TRUE(w.CityOpen());
    // The camera of the fighting scenes goes off while the city is open, and returning to the menu
    // turns it on again.
    EXPECT_FALSE(Camera_Ctrl::instance->node()->activeSelf());
    EXPECT_EQ(w.game().gameState, GameState::Pause);
    EXPECT_FALSE(city.isAutoReturn);
    EXPECT_EQ(city.levelUpIndex, 0);
    EXPECT_TRUE(w.Shown("Panel", "City_Panel"));
    EXPECT_FALSE(w.Shown("Panel", "Menu_Panel"));
    EXPECT_FALSE(w.Shown("City_Panel", "CityScrollHelp"));
    EXPECT_TRUE(city.currentScene->activeInHierarchy());
    // The colours and light of the level, and the button for the next one.
    EXPECT_EQ(city.main_Camara->backgroundColor, city.scenes[2].cameraColor);
    EXPECT_FLOAT_EQ(w.game().mainLight->intensity, city.scenes[2].lightIntensity);
    // The stored level counts from zero and the label from one, so city level 2 reads "LV 3".
    EXPECT_EQ(w.ui().ChildAs<engine::Text>("City_Panel", "Uplevel_Button", "Level_Text")->text, "LV 3");
    EXPECT_EQ(w.ui().ChildAs<engine::Text>("City_Panel", "Uplevel_Button", "Value_Text")->text, "42");
    // The screen turns black at once and clears over 0.64 s.
    EXPECT_FLOAT_EQ(w.ui().blackImage->color.a, 1);
    // At 1/64 s a frame the fade takes about 41 frames and 0.7 s is close to 45, which leaves a
    // few frames to spare.
    w.StepSeconds(0.7f);
    EXPECT_FLOAT_EQ(w.ui().blackImage->color.a, 0);
}

struct HandCase {
    int cityLevel;
    int diamond;
    bool shown;
};

TEST(CityVisit, PointingHandShowsOnlyForAFirstLevelThePlayerCanPay) {
    // With 10 diamonds the first level can just be paid and with 9 it cannot. The third case has
    // plenty of diamonds but is past the first level, so money alone does not bring the hand up.
    for (const HandCase& c : {HandCase{0, 10, true}, HandCase{0, 9, false}, HandCase{1, 500, false}}) {
        SCOPED_TRACE(testing::Message() << "city level " << c.cityLevel << ", diamonds " << c.diamond);
        CityWorld w(Player(c.diamond, c.cityLevel));
        engine::Node* hand = w.ui().Element("Public_Panel", "ClickHand_Image");
        ASSERT_NE(hand, nullptr);
        w.Press("GameManager", "ChangeToCityScene");
        EXPECT_EQ(hand->activeSelf(), c.shown);
        if (c.shown) {
            EXPECT_EQ(hand->GetComponent<engine::RectTransform>()->anchoredPosition(), engine::Vector2(0, -640));
        }
    }
}

struct ReturnCase {
    const char* name;
    // Chooses the way in: a direct call with `true`, as opposed to the press of the menu's button.
    bool openedByTheGame;
    bool bought;
    // The value expected in `isDontBackToCity` after the return, true only when the game opened
    // the city and the player bought nothing.
    bool neverAgain;
};

TEST(CityVisit, ReturnToTheMenuAndTheFlagForTurnedDownVisits) {
    for (const ReturnCase& c : {ReturnCase{"opened by the game, nothing bought", true, false, true},
                                ReturnCase{"opened by the game, a level bought", true, true, false},
                                ReturnCase{"opened by hand, nothing bought", false, false, false}}) {
        SCOPED_TRACE(c.name);
        CityWorld w(Player(100, 0));
        // The argument is what tells the two ways in apart. It ends up in `isAutoReturn`, which
        // has to be false again after the return.
        if (c.openedByTheGame) w.game().ChangeToCityScene(true);
        else w.Press("GameManager", "ChangeToCityScene");
        EXPECT_EQ(w.city->isAutoReturn, c.openedByTheGame);
        if (c.bought) {
            w.Press("CityMode_Manager", "CitySceneLevelUpButton");
            // The city screen, with its menu button, is back once the new buildings have grown.
            w.StepSeconds(5);
            ASSERT_TRUE(w.Shown("City_Panel", "Menu_Button"));
        }

        w.Press("CityMode_Manager", "ReturnToMenu");
        // Checked in the live profile and in the store, so a flag that was set but not saved fails
        // on the second line.
        EXPECT_EQ(w.profile().isDontBackToCity, c.neverAgain);
        EXPECT_EQ(w.Stored().isDontBackToCity, c.neverAgain);
        EXPECT_FALSE(w.city->isAutoReturn);
        EXPECT_FALSE(w.CityOpen());
        EXPECT_TRUE(Camera_Ctrl::instance->node()->activeSelf());
        EXPECT_EQ(w.game().gameState, GameState::None);
        // The city had put its own level's intensity on the shared main light, so leaving has to
        // set it back to 1.
        EXPECT_FLOAT_EQ(w.game().mainLight->intensity, 1);
        EXPECT_TRUE(w.Shown("Panel", "Menu_Panel"));
        EXPECT_FALSE(w.Shown("Panel", "City_Panel"));
    }
}

struct AutoCase {
    const char* name;
    int diamond;
    // The city level counted from the number of scenes when negative (-1: every scene built).
    int cityLevel;
    // Goes into the profile as `isDontBackToCity`, the flag that an earlier visit without a
    // purchase leaves behind.
    bool turnedDown;
    bool opens;
};

TEST(CityVisit, ContinuingAfterALevelOpensTheCityWhileTheNextSceneIsAffordable) {
    for (const AutoCase& c :
         {AutoCase{"affordable first level", 10, 0, false, true}, AutoCase{"one diamond short", 9, 0, false, false},
          AutoCase{"turned down before", 10, 0, true, false}, AutoCase{"the last scene left", 1000, -2, false, true},
          AutoCase{"every scene built", 1000, -1, false, false}}) {
        SCOPED_TRACE(c.name);
        // Starts at city level 0, since the number of scenes is known only once the world has
        // loaded. The level of the case is written into the live profile after that.
        CityWorld w(Player(c.diamond, 0));
        const int count = static_cast<int>(w.city->scenes.size());
        // With six scenes, -1 becomes 6 + 1 - 1 = 6, where nothing is left to build, and -2
        // becomes 5, where one scene is left.
        w.profile().cityLevel = c.cityLevel >= 0 ? c.cityLevel : count + 1 + c.cityLevel;
        w.profile().isDontBackToCity = c.turnedDown;
        w.Press("GameManager", "OnContinue");
        // When the city stays closed, the same four checks demand the opposite: no city camera, no
        // automatic return, no pause and no city panel.
        EXPECT_EQ(w.CityOpen(), c.opens);
        EXPECT_EQ(w.city->isAutoReturn, c.opens);
        EXPECT_EQ(w.game().gameState, c.opens ? GameState::Pause : GameState::None);
        EXPECT_EQ(w.Shown("Panel", "City_Panel"), c.opens);
    }
}

}  // namespace
}  // namespace city_test
