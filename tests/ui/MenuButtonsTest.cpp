/*
 * Builds the menu and city screens from the game's own assets in a headless world, then checks
 * what they show as money, levels, language and time change. MenuWorld loads the panels and tables
 * and adds the profile, shop, game manager and localization that the screens read. A typical test
 * sets profile values first, lets UiManager's Init paint the screens, triggers a change, steps the
 * clock and reads nodes by group and name. The component registry and the city formulas are
 * process-wide, so registration comes before any panel loads and the fixture clears the formula
 * sources when it ends. The closing tests check that names used in code exist in the assets and
 * that buttons call the intended methods.
 */
#include "app/RegisterGameComponents.h"
#include "engine/anim/Animator.h"
#include "engine/resources/Resources.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/GameManager.h"
#include "flow/Shop_Ctrl.h"
#include "foundation/MiniDataPack.h"
#include "platform/headless/HeadlessAudio.h"
#include "player/Formula_Data.h"
#include "player/User_Ctrl.h"
#include "tests/ui/UiManagerTestSupport.h"
#include "ui/InterfaceTables.h"
#include "ui/Localization_Ctrl.h"
#include "ui/widgets/RatePanel.h"
#include "ui/widgets/Scroll_Ctrl.h"
#include "ui/widgets/Switch_Ctrl.h"
#include "ui/widgets/Switch_Image.h"
#include "ui/widgets/Switch_Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using engine::Node;
using engine::Vector2;

namespace {

// Registers the game's components before any panel is read, so that every component of the panels exists.
struct Registered {
    // Doing the work in a constructor lets this type serve as a base class, which runs ahead of
    // the code that loads panels.
    Registered() { RegisterGameComponents(); }
};

// The first number of an entry is the price the city button shows at that level: 10 at level 0 and
// 24 at level 1. The formulas receive the address of this vector, so it has to outlive each world
// built here.
const std::vector<CityScenesData> kCityScenes = {{10, 2}, {24, 3}, {42, 3}};

// A plain function cannot capture a fixture, so it reaches the profile through the singleton. It
// gives level 0 while there is no User_Ctrl, and otherwise follows the profile as tests change it.
int TestCityLevel() { return User_Ctrl::instance ? User_Ctrl::instance->userData.cityLevel : 0; }

// The menu and city screens, the counters and the experience bar shown over them, and both option layouts as the
// game builds them, with the profile, the shop, the game manager, the localization that the menu reads and
// headless sound. A 12-entry shop list backs the menu's list.
class MenuWorld : private Registered, public ui_test::InterfaceWorld {
public:
    // Bases are built in the order they are declared, so Registered has added the component types
    // before InterfaceWorld reads the four panels. Swapping the two bases would load panels with
    // their components still unknown.
    MenuWorld() : InterfaceWorld({1080, 1920}, {"Menu_Panel", "City_Panel", "Game_Panel", "Public_Panel"}) {
        // The operations the option buttons call by name.
        engine::ComponentRegistry::Instance()
            .Register<GameManager>("GameManager")
            .Method("ChangeVoice", &GameManager::ChangeVoice)
            .Method("ChangeShake", &GameManager::ChangeShake);
        // The popups are loaded ahead of the tables below, whose entries refer to nodes by path
        // and need them to be there.
        engine::SceneLoader loader(world());
        for (const char* popup : {"ui/panels/Option_Case", "ui/panels/Option_China_Case"}) {
            // A constructor cannot use the ASSERT macros, because they return a value-less result
            // from the function. A failed load is recorded here and the setup goes on.
            if (!loader.Load(popup, root)) ADD_FAILURE() << popup << " did not load";
        }
        EXPECT_TRUE(LoadInterfaceTable(*ui, *root, "ui/tables/Popups_C"));
        // The popup group is listed by the popup panel's own fragment in the game.
        EXPECT_TRUE(ApplyInterfaceTable(*ui, *root, R"({"groups": [{"groupName": "Popup_Panel", "items": [
            {"name": "Option_Case", "path": "Option_Case"},
            {"name": "Option_China_Case", "path": "Option_China_Case"}]}]})",
                                        "test popups"));

        user = world().CreateNode("User")->AddComponent<User_Ctrl>();
        shop = world().CreateNode("Shop")->AddComponent<Shop_Ctrl>();
        // Only the number of entries is given here. It has to equal the itemCount authored on the
        // Shop_List, which the asset test compares.
        shop->goodsGroup.goodsDatas.resize(12);
        shop->Init();
        game = world().CreateNode("Game")->AddComponent<GameManager>();
        // Only its operations are used: the tests run the interface's start-up themselves.
        game->SetEnabled(false);
        localization = world().CreateNode("Localization")->AddComponent<Localization_Ctrl>();
        // A fixed language keeps labels such as "LV3" independent of the machine's locale. Tests
        // for Chinese switch it afterwards.
        localization->_language = LanguageType::English;
        Formula_Data::SetCityTable(&kCityScenes);
        Formula_Data::SetCityLevelSource(&TestCityLevel);
        // The list is looked up after the panels and tables are in place, and the shop tests use
        // it through this field.
        ui->shopScroll = ui->ElementAs<Scroll_Ctrl>("Menu_Panel", "Shop_List");
        // Lets the nodes created above go through one frame before a test touches them.
        Step();
    }
    // The formulas hold a raw table pointer and a function pointer beyond the life of this object,
    // so both are cleared. This body runs before the base class takes the world down.
    ~MenuWorld() {
        Formula_Data::SetCityTable(nullptr);
        Formula_Data::SetCityLevelSource(nullptr);
    }

    UserData& profile() { return user->userData; }
    engine::Text* MenuText(std::string_view item, std::string_view child) {
        return ChildAs<engine::Text>("Menu_Panel", item, child);
    }
    engine::RectTransform* Rect(std::string_view group, std::string_view item) {
        return ui->ElementAs<engine::RectTransform>(group, item);
    }
    void StepSeconds(float seconds) { scene.StepSeconds(seconds); }
    // Changes the setting and repaints nothing. Call it before Init or a refresh, or the labels
    // keep their English form.
    void Chinese() { localization->_language = LanguageType::Chinese; }
    // Points a call that the assets leave without target (a manager of the game scene) at `target`.
    static void Aim(engine::Button& button, Node* target) {
        for (engine::PersistentCall& call : button.onClick.persistentCalls) call.target = target;
    }

    // These point at components on nodes of the world. The fixture does not delete them, and they
    // must not be used after it ends.
    User_Ctrl* user = nullptr;
    Shop_Ctrl* shop = nullptr;
    GameManager* game = nullptr;
    Localization_Ctrl* localization = nullptr;
    // The sound switch fades the listener of the world's sound.
    platform::HeadlessAudio audio{world()};
};

// ---- Upgrade buttons ----

struct UpgradeButton {
    const char* name;
    // A pointer to member lets one loop read three different level fields, as in
    // `menu.profile().*b.level`.
    int UserData::*level;
};
::testing::AssertionResult Near(Vector2 actual, Vector2 expected) {
    // Places reached by a timed move are compared within a thousandth of a unit, because float
    // steps need not land exactly.
    if (glm::length(actual - expected) < 1e-3f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << actual.x << ", " << actual.y << "), expected (" << expected.x
                                         << ", " << expected.y << ")";
}

const UpgradeButton kUpgradeButtons[] = {
    {"Figure_Button", &UserData::userLevel},
    {"Helmet_Button", &UserData::helmetLevel},
    {"Glove_Button", &UserData::gloveLevel},
};

// Compares the picture now shown with the "on" picture of the button's own switch. False means
// that some other picture is shown, without saying which.
bool ShowsOnLook(MenuWorld& menu, const char* name) {
    Node* button = menu.Element("Menu_Panel", name);
    const auto* look = button->GetComponent<Switch_Image>();
    return button->GetComponent<engine::Image>()->sprite == look->onSpriteData.sprite;
}

TEST(MenuUpgradeButtons, AreOnAtExactlyThePriceAndOffOneCoinBelow) {
    MenuWorld menu;
    menu.profile().helmetLevel = 2;
    menu.profile().gloveLevel = 4;
    // Read after the levels are set and before the money, so the balance below can be put exactly
    // on the price. All three buttons show this one price, although their levels differ.
    const int price = menu.shop->AllPrice();
    ASSERT_GT(price, 0);
    menu.profile().money = price;
    menu.ui->Init();

    for (const UpgradeButton& b : kUpgradeButtons) {
        SCOPED_TRACE(b.name);
        EXPECT_TRUE(ShowsOnLook(menu, b.name));
        EXPECT_EQ(menu.MenuText(b.name, "Price_Text")->text, std::to_string(price));
        // The label shows the stored level plus one: a helmet level of 2 reads "LV3" and a glove
        // level of 4 reads "LV5".
        EXPECT_EQ(menu.MenuText(b.name, "Level_Text")->text, "LV" + std::to_string(menu.profile().*b.level + 1));
        EXPECT_TRUE(menu.Child("Menu_Panel", b.name, "Price_Case")->activeSelf());
        EXPECT_EQ(menu.MenuText(b.name, "Price_Text")->color, engine::Color::White());
    }

    // Every change of money refreshes them: one coin less switches all three off, one more back on.
    ASSERT_TRUE(menu.user->AddMoney(-1, {}, false, ""));
    for (const UpgradeButton& b : kUpgradeButtons) {
        SCOPED_TRACE(b.name);
        EXPECT_FALSE(ShowsOnLook(menu, b.name));
        const auto* words = menu.Child("Menu_Panel", b.name, "Price_Text")->GetComponent<Switch_Text>();
        // The expected colour comes from the switch's own data, so restyling the asset does not
        // break the check.
        EXPECT_EQ(menu.MenuText(b.name, "Price_Text")->color, words->offTextData.color);
    }
    // The balance is back at exactly the price, which shows that the comparison includes equality.
    ASSERT_TRUE(menu.user->AddMoney(1, {}, true, ""));
    for (const UpgradeButton& b : kUpgradeButtons) EXPECT_TRUE(ShowsOnLook(menu, b.name)) << b.name;
}

TEST(MenuUpgradeButtons, ShowTheChineseLevelPrefix) {
    MenuWorld menu;
    menu.Chinese();
    menu.profile().userLevel = 6;
    // The refresh takes the on or off state as an argument and Init is not called, so the off look
    // comes from `false` and not from comparing money with the price. Level 6 reads "等级7".
    menu.ui->RefreshFigureButton(false);
    EXPECT_EQ(menu.MenuText("Figure_Button", "Level_Text")->text, "等级7");
    EXPECT_FALSE(ShowsOnLook(menu, "Figure_Button"));
}

TEST(MenuInit, RecordsTheAuthoredPlacesAsHomes) {
    MenuWorld menu;
    menu.ui->Init();
    const std::vector<VectorPack>& packs = menu.ui->vectorGroup.vectorPacks;
    // Guards the unsigned subtraction below, which would wrap to a huge index with fewer than
    // three packs.
    ASSERT_GE(packs.size(), 3u);
    const char* expected[] = {"Helmet_Button", "Figure_Button", "Glove_Button"};
    for (std::size_t i = 0; i < 3; ++i) {
        // The three homes are the last entries of the list, so they are counted from its end. If
        // it held 5 packs, the loop would read indexes 2, 3 and 4.
        const VectorPack& pack = packs[packs.size() - 3 + i];
        EXPECT_EQ(pack.name, expected[i]);
        const Vector2 place = menu.Rect("Menu_Panel", expected[i])->anchoredPosition();
        // Homes are stored as three-part vectors, so the flat place is compared with a z of 0.
        EXPECT_EQ(pack.vector, engine::Vector3(place.x, place.y, 0)) << expected[i];
    }
}

// ---- Focus view ----

TEST(MenuFocus, PullsTheButtonToTheCentreOverTheBackdrop) {
    MenuWorld menu;
    // Init has to run before a focus, since it records the homes that a later return uses.
    menu.ui->Init();
    Node* button = menu.Element("Menu_Panel", "Figure_Button");
    auto* backdrop = menu.ui->ElementAs<engine::Image>("Menu_Panel", "Black_Image");
    Node* hint = menu.Element("Menu_Panel", "Hint_Text");
    Node* back = menu.Element("Menu_Panel", "Return_Text");

    menu.ui->FigureButtonForcus();
    // These checks come before any time has passed: the backdrop is on and catches presses at
    // once, the hint is shown, and the way back is still hidden.
    EXPECT_TRUE(backdrop->node()->activeSelf());
    EXPECT_TRUE(backdrop->raycastTarget);
    EXPECT_TRUE(hint->activeSelf());
    EXPECT_FALSE(back->activeSelf());
    Node* parent = button->parent();
    const int last = parent->childCount() - 1;
    // The focus reorders the siblings so that the last three are the backdrop, the hint and the
    // button. With 10 children they would sit at 7, 8 and 9, leaving the button in front.
    EXPECT_EQ(parent->GetChild(last), button);
    EXPECT_EQ(parent->GetChild(last - 1), hint);
    EXPECT_EQ(parent->GetChild(last - 2), backdrop->node());

    // Two steps of 0.16 s make 0.32 s. The scale is still short of 2 after the first and exactly 2
    // after the second.
    menu.StepSeconds(0.16f);
    EXPECT_LT(button->localScale().x, 2.0f) << "halfway";
    menu.StepSeconds(0.16f);
    EXPECT_FLOAT_EQ(button->localScale().x, 2.0f);
    EXPECT_TRUE(Near(menu.Rect("Menu_Panel", "Figure_Button")->anchoredPosition(), Vector2(0, 0)));
    EXPECT_FLOAT_EQ(backdrop->color.a, 0.64f);
    EXPECT_FALSE(back->activeSelf()) << "the way back is offered after 0.8 s";
    // Brings the total to 0.84 s, just past the 0.8 s delay of the return text.
    menu.StepSeconds(0.52f);
    EXPECT_TRUE(back->activeSelf());
}

TEST(MenuFocus, HomingMidwaySendsTheButtonBackAndHidesTheBackdrop) {
    MenuWorld menu;
    menu.ui->Init();
    Node* button = menu.Element("Menu_Panel", "Helmet_Button");
    auto* rect = menu.Rect("Menu_Panel", "Helmet_Button");
    const Vector2 home = rect->anchoredPosition();
    auto* backdrop = menu.ui->ElementAs<engine::Image>("Menu_Panel", "Black_Image");

    menu.ui->HelmetButtonForcus();
    menu.StepSeconds(0.08f);
    // The button must have left home by now, or the return tested next would prove nothing.
    ASSERT_FALSE(Near(rect->anchoredPosition(), home));
    // The return starts while the outward move is still running. The backdrop gives up its presses
    // and the hint goes in the same call, before the clock moves again.
    menu.ui->HelmetBottonHoming();
    EXPECT_FALSE(backdrop->raycastTarget);
    EXPECT_FALSE(menu.Element("Menu_Panel", "Hint_Text")->activeSelf());

    menu.StepSeconds(0.08f);
    EXPECT_FALSE(Near(rect->anchoredPosition(), home)) << "not home yet";
    // The backdrop no longer catches presses, but its node stays active until the return has
    // finished.
    EXPECT_TRUE(backdrop->node()->activeSelf());
    // At 0.20 s after the return began, the button is home at normal size and the backdrop is off.
    menu.StepSeconds(0.12f);
    EXPECT_TRUE(Near(rect->anchoredPosition(), home));
    EXPECT_FLOAT_EQ(button->localScale().x, 1.0f);
    EXPECT_FALSE(backdrop->node()->activeSelf());
    // The total since the focus began is now 0.88 s, past the length of its move and past the 0.8
    // s delay. A focus move that had merely been paused would have carried the button away again,
    // while the delayed return text is not cancelled by going home.
    menu.StepSeconds(0.6f);
    EXPECT_TRUE(Near(rect->anchoredPosition(), home)) << "the focus move was replaced, not resumed";
    EXPECT_TRUE(menu.Element("Menu_Panel", "Return_Text")->activeSelf()) << "shown at 0.8 s all the same";
}

// ---- Option toggles ----

TEST(MenuOptions, TheSwitchesShowTheirStateInTheLayoutOfTheLanguage) {
    struct Case {
        bool chinese;
        const char* shown;
        const char* other;
    };
    for (const Case& c :
         {Case{false, "Option_Case", "Option_China_Case"}, Case{true, "Option_China_Case", "Option_Case"}}) {
        SCOPED_TRACE(c.shown);
        // A new world for each language, so no sprites or switch states carry over from the first
        // case to the second.
        MenuWorld menu;
        if (c.chinese) menu.Chinese();
        menu.ui->Init();
        // The lambdas look the sprite up on each call, so they report the state after the latest
        // change.
        auto voice = [&](const char* layout) {
            return menu.ChildAs<engine::Image>("Popup_Panel", layout, "Voice_Button")->sprite;
        };
        auto shake = [&](const char* layout) {
            return menu.ChildAs<engine::Image>("Popup_Panel", layout, "Shake_Button")->sprite;
        };
        // Kept to show that the layout of the other language is left as it was.
        const engine::SpriteRef before = voice(c.other);

        // The two switches get opposite values, so code that mixed them up would show the wrong
        // picture on both.
        menu.game->SwitchVoice(false);
        menu.game->SwitchShake(true);
        EXPECT_EQ(voice(c.shown), menu.ui->Sprite("Option_OnOff", "Voice_Off"));
        EXPECT_EQ(shake(c.shown), menu.ui->Sprite("Option_OnOff", "Shake_On"));
        EXPECT_EQ(voice(c.other), before);

        // The layout's buttons toggle the profile's switches by name, while the popup is shown.
        menu.Element("Popup_Panel", c.shown)->SetActive(true);
        auto* button = menu.ChildAs<engine::Button>("Popup_Panel", c.shown, "Voice_Button");
        // Without a target the call would not reach the game manager, because the asset names the
        // method and leaves the node open.
        MenuWorld::Aim(*button, menu.game->node());
        // Voice was switched off above, so one press turns it on in the profile and repaints the
        // button. The shake button below goes the other way, from on to off.
        button->Press();
        EXPECT_TRUE(menu.profile().haveVoice);
        EXPECT_EQ(voice(c.shown), menu.ui->Sprite("Option_OnOff", "Voice_On"));
        auto* shakeButton = menu.ChildAs<engine::Button>("Popup_Panel", c.shown, "Shake_Button");
        MenuWorld::Aim(*shakeButton, menu.game->node());
        shakeButton->Press();
        EXPECT_FALSE(menu.profile().haveShake);
        EXPECT_EQ(shake(c.shown), menu.ui->Sprite("Option_OnOff", "Shake_Off"));
    }
}

// ---- City buttons ----

TEST(MenuCityButtons, TheLevelUpButtonShowsTheNextLevelAndItsPrice) {
    struct Case {
        bool chinese;
        int cityLevel;
        bool affordable;
        const char* level;
        const char* value;
        const char* sprite;
    };
    // The button shows the next level and the price of reaching it. City level 0 gives "LV 1" and
    // 10, level 1 gives "LV 2" and 24, both from kCityScenes. Unlike the menu's "LV3", these
    // labels have a space before the number.
    const Case cases[] = {
        {false, 0, true, "LV 1", "10", "UpLevel_On"},
        {true, 0, true, "等级 1", "10", "UpLevel_On"},
        {false, 1, false, "LV 2", "24", "UpLevel_Off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        MenuWorld menu;
        if (c.chinese) menu.Chinese();
        menu.profile().cityLevel = c.cityLevel;
        // Whether the level can be paid is passed in, so the profile needs no diamonds for the
        // "on" cases.
        menu.ui->RefreshCityUpLevelButton(c.affordable);
        EXPECT_EQ(menu.ChildAs<engine::Text>("City_Panel", "Uplevel_Button", "Level_Text")->text, c.level);
        EXPECT_EQ(menu.ChildAs<engine::Text>("City_Panel", "Uplevel_Button", "Value_Text")->text, c.value);
        EXPECT_EQ(menu.ui->ElementAs<engine::Image>("City_Panel", "Uplevel_Button")->sprite,
                  menu.ui->Sprite("City_Panel", c.sprite));
    }
}

TEST(MenuCityButtons, DiamondsRefreshTheLevelUpButtonAndTheBadgeFollowsItsSwitch) {
    MenuWorld menu;
    // One short of the first level's price of 10, so Init paints the button off.
    menu.profile().diamond = 9;
    menu.ui->Init();
    auto* image = menu.ui->ElementAs<engine::Image>("City_Panel", "Uplevel_Button");
    EXPECT_EQ(image->sprite, menu.ui->Sprite("City_Panel", "UpLevel_Off"));
    // The balance becomes 9 + 1 = 10. AddDiamond alone brings the repaint, as the test calls no
    // refresh.
    ASSERT_TRUE(menu.user->AddDiamond(1, {}, false, ""));
    EXPECT_EQ(image->sprite, menu.ui->Sprite("City_Panel", "UpLevel_On")) << "10 diamonds pay the first level";

    Node* badge = menu.Child("Menu_Panel", "City_Button", "Hint_Image");
    // The badge follows the argument directly. No city level or diamond count is set up for it.
    menu.ui->RefreshChangeCityModeButton(true);
    EXPECT_TRUE(badge->activeSelf());
    menu.ui->RefreshChangeCityModeButton(false);
    EXPECT_FALSE(badge->activeSelf());
}

// ---- City screen fade ----

TEST(MenuCityFade, FadesEveryShownGraphicAndGatesTheButtons) {
    MenuWorld menu;
    Node* panel = menu.Element("Panel", "City_Panel");
    auto* levelUp = menu.ui->ElementAs<engine::Image>("City_Panel", "Uplevel_Button");
    auto* label = menu.ChildAs<engine::Text>("City_Panel", "Uplevel_Button", "Level_Text");
    auto* help = menu.ui->ElementAs<engine::Image>("City_Panel", "CityScrollHelp");
    // The help picture has to start hidden, because it stands for the graphics a fade must skip.
    ASSERT_FALSE(help->node()->activeSelf());
    const engine::Color helpColour = help->color;

    // False fades the screen out, here over 0.32 s. The button stops catching presses in the call
    // itself, so it cannot be pressed while it is still partly visible.
    menu.ui->CityPanelShowHidePerformance(false, 0.32f);
    EXPECT_FALSE(levelUp->raycastTarget);
    menu.StepSeconds(0.12f);
    EXPECT_GT(label->color.a, 0.0f);
    EXPECT_LT(label->color.a, 1.0f);
    // The total of 0.36 s is past the fade, so the colours are compared exactly with clear and not
    // within a tolerance.
    menu.StepSeconds(0.24f);
    EXPECT_EQ(levelUp->color, engine::Color::Clear());
    EXPECT_EQ(label->color, engine::Color::Clear());
    EXPECT_EQ(help->color, helpColour) << "hidden objects are left alone";

    // The city's scene events drive it: shown again, only the city screen is on.
    menu.ui->CityShowPerformance(0);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(menu.Element("Panel", "Menu_Panel")->activeSelf());
    // Presses are accepted as soon as the screen is shown, before its colours have come back.
    EXPECT_TRUE(levelUp->raycastTarget);
    menu.StepSeconds(0.2f);
    EXPECT_EQ(levelUp->color, engine::Color::White());
    EXPECT_EQ(label->color, engine::Color::White());

    menu.ui->CityHidePerformance(0);
    EXPECT_FALSE(panel->activeSelf()) << "every screen hides while the camera moves";

    // A fade of no time lands at once, and replaces the running one.
    panel->SetActive(true);
    menu.ui->CityPanelShowHidePerformance(true, 0);
    EXPECT_EQ(levelUp->color, engine::Color::White());
    // Longer than the 0.32 s fade used earlier, so an old fade left running would have changed the
    // colour by now.
    menu.StepSeconds(0.4f);
    EXPECT_EQ(levelUp->color, engine::Color::White());
}

// ---- Shop list ----

struct ShopRow {
    // The position in the shop's goods list, counted from 0. The label on the entry counts from 1.
    int index;
    const char* state;  // nullptr: hidden
    const char* sprite;
    engine::Color colour;
};

// Checks one list entry against the shop's goods and the expected marks. The list must have been
// sorted or scrolled so that the entry is in view, because an item holds one index at a time.
void ExpectShopItem(MenuWorld& menu, const ShopRow& row) {
    SCOPED_TRACE(row.index);
    Scroll_Ctrl* list = menu.ui->shopScroll;
    // A small pool of items serves the list, and an index maps to a slot by remainder: in a pool
    // of 8, entries 1 and 9 would share slot 1. The stored value checked below proves that the
    // slot currently holds the wanted entry.
    Node* item = list->items[static_cast<std::size_t>(row.index) % list->items.size()]->node();
    const GoodsData& goods = menu.shop->goodsGroup.goodsDatas[static_cast<std::size_t>(row.index)];
    EXPECT_EQ(item->GetComponent<MiniDataPack>()->value, row.index);
    EXPECT_EQ(Public_Ctrl::GetChild<engine::Text>(item, "Pay_Text")->text, std::to_string(goods.price));
    EXPECT_TRUE(Public_Ctrl::GetChild(item, "Pay_Text")->activeSelf());
    // Index 4, for example, reads "Level 5".
    EXPECT_EQ(Public_Ctrl::GetChild<engine::Text>(item, "Level_Text")->text, "Level " + std::to_string(row.index + 1));
    EXPECT_EQ(Public_Ctrl::GetChild<engine::Text>(item, "Value_Text")->text, std::to_string(goods.value) + " HB");
    Node* state = Public_Ctrl::GetChild(item, "State_Text");
    // A row without a state word needs the text node itself switched off, and not just emptied.
    EXPECT_EQ(state->activeSelf(), row.state != nullptr);
    if (row.state) {
        EXPECT_EQ(state->GetComponent<engine::Text>()->text, row.state);
    }
    auto* image = item->GetComponent<engine::Image>();
    EXPECT_EQ(image->sprite, menu.ui->Sprite("ShopButtonCase", row.sprite));
    EXPECT_EQ(image->color, row.colour);
    // Holds for locked entries too: they differ in picture and colour but can still be pressed.
    EXPECT_TRUE(item->GetComponent<engine::Button>()->interactable);
}

TEST(MenuShopList, MarksEachEntryForTheProfile) {
    MenuWorld menu;
    ASSERT_TRUE(menu.ui->shopScroll);
    // With these values entries 0 to 3 are unlocked and entry 2 is the one in use. Entry 4 is next
    // to be bought, and from 5 on entries are locked whatever the money.
    menu.profile().unlockItemIndex = 3;
    menu.profile().gameLevel = 2;
    menu.profile().money = 0;
    menu.ui->Init();
    // Lays the items out again, so that each one is judged by the profile values set above.
    menu.ui->shopScroll->Sort();

    const engine::Color darkRed = menu.ui->Colour("darkRed");
    const engine::Color grey{0.5f, 0.5f, 0.5f, 1};
    const engine::Color white = engine::Color::White();
    // With no money, entry 4 is dark red because it cannot be paid, and shows no state word. Entry
    // 5 is grey, since it is not yet its turn.
    const ShopRow poor[] = {
        {0, "Use", "Use", white}, {1, "Use", "Use", white},      {2, "Using", "Using", white},
        {3, "Use", "Use", white}, {4, nullptr, "Lock", darkRed}, {5, "Lock", "Lock", grey},
    };
    for (const ShopRow& row : poor) ExpectShopItem(menu, row);

    // Money changes make the items judge again: entry 4 costs 1280.
    ASSERT_EQ(menu.shop->goodsGroup.goodsDatas[4].price, 1280);
    // The balance goes from 0 to exactly the price. Entry 4 changes to its "Unlock" picture in
    // white, while entry 5 stays locked because the entry before it has not been bought.
    ASSERT_TRUE(menu.user->AddMoney(1280, {}, false, ""));
    ExpectShopItem(menu, {4, nullptr, "Unlock", white});
    ExpectShopItem(menu, {5, "Lock", "Lock", grey});
}

TEST(MenuShopList, IgnoresEntriesPastTheShopList) {
    MenuWorld menu;
    Node* item = menu.ui->shopScroll->items[0]->node();
    auto* value = Public_Ctrl::GetChild<engine::Text>(item, "Value_Text");
    const std::string before = value->text;
    // The third argument is the list index. Twelve goods have indexes 0 to 11, so 12 is the first
    // one past the end, and -1 covers the other side. Either would read outside the goods if it
    // were used.
    menu.ui->ShopFlipEvent(item, 0, 12, 0);
    menu.ui->ShopFlipEvent(item, 0, -1, 0);
    EXPECT_EQ(value->text, before);
}

// ---- The shipped assets ----

TEST(MenuAssets, EveryElementChildSpriteAndColourTheCodeAsksForIsThere) {
    MenuWorld menu;
    struct Lookup {
        const char* group;
        const char* item;
        const char* child;  // nullptr: the element itself
    };
    const Lookup lookups[] = {
        {"Panel", "Menu_Panel", nullptr},
        {"Panel", "City_Panel", nullptr},
        {"Menu_Panel", "Figure_Button", "Price_Case"},
        {"Menu_Panel", "Figure_Button", "Price_Text"},
        {"Menu_Panel", "Figure_Button", "Level_Text"},
        {"Menu_Panel", "Helmet_Button", "Price_Case"},
        {"Menu_Panel", "Helmet_Button", "Price_Text"},
        {"Menu_Panel", "Helmet_Button", "Level_Text"},
        {"Menu_Panel", "Glove_Button", "Price_Case"},
        {"Menu_Panel", "Glove_Button", "Price_Text"},
        {"Menu_Panel", "Glove_Button", "Level_Text"},
        {"Menu_Panel", "Black_Image", nullptr},
        {"Menu_Panel", "Return_Text", nullptr},
        {"Menu_Panel", "Hint_Text", nullptr},
        {"Menu_Panel", "City_Button", "Hint_Image"},
        {"Menu_Panel", "Shop_List", nullptr},
        {"City_Panel", "Uplevel_Button", "Level_Text"},
        {"City_Panel", "Uplevel_Button", "Value_Text"},
        {"City_Panel", "Menu_Button", nullptr},
        {"City_Panel", "CityScrollHelp", nullptr},
        {"Popup_Panel", "Option_Case", "Voice_Button"},
        {"Popup_Panel", "Option_Case", "Shake_Button"},
        {"Popup_Panel", "Option_China_Case", "Voice_Button"},
        {"Popup_Panel", "Option_China_Case", "Shake_Button"},
    };
    for (const Lookup& l : lookups) {
        SCOPED_TRACE(testing::Message() << l.group << "/" << l.item << "/" << (l.child ? l.child : ""));
        // EXPECT is used in this loop so that one run reports each missing name instead of
        // stopping at the first.
        Node* found = l.child ? menu.Child(l.group, l.item, l.child) : menu.Element(l.group, l.item);
        EXPECT_TRUE(found);
    }

    // The kinds the code takes from them.
    for (const UpgradeButton& b : kUpgradeButtons) {
        SCOPED_TRACE(b.name);
        // The element is asked for as several types, because one node carries the switch, the
        // rectangle and the texts below it that the refresh code uses.
        auto* look = menu.ui->ElementAs<Switch_Ctrl>("Menu_Panel", b.name);
        ASSERT_TRUE(look);
        EXPECT_EQ(look->switchs.size(), 2u);
        EXPECT_TRUE(menu.ui->ElementAs<engine::RectTransform>("Menu_Panel", b.name));
        EXPECT_TRUE(menu.MenuText(b.name, "Price_Text"));
        EXPECT_TRUE(menu.MenuText(b.name, "Level_Text"));
    }
    EXPECT_TRUE(menu.ui->ElementAs<engine::Image>("Menu_Panel", "Black_Image"));
    EXPECT_TRUE(menu.ui->ElementAs<engine::Text>("Menu_Panel", "Return_Text"));
    EXPECT_TRUE(menu.ui->ElementAs<engine::Text>("Menu_Panel", "Hint_Text"));
    EXPECT_TRUE(menu.ui->ElementAs<engine::Image>("City_Panel", "Uplevel_Button"));
    EXPECT_TRUE(menu.ui->ElementAs<engine::Animator>("City_Panel", "Menu_Button"));
    EXPECT_TRUE(menu.ChildAs<engine::Text>("City_Panel", "Uplevel_Button", "Level_Text"));
    EXPECT_TRUE(menu.ChildAs<engine::Text>("City_Panel", "Uplevel_Button", "Value_Text"));
    for (const char* layout : {"Option_Case", "Option_China_Case"}) {
        for (const char* button : {"Voice_Button", "Shake_Button"}) {
            EXPECT_TRUE(menu.ChildAs<engine::Image>("Popup_Panel", layout, button)) << layout << "/" << button;
        }
    }

    // The shop list and its pooled items.
    Scroll_Ctrl* list = menu.ui->ElementAs<Scroll_Ctrl>("Menu_Panel", "Shop_List");
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->scrollRect && list->scrollRect->content && list->Item);
    EXPECT_EQ(list->itemCount, static_cast<int>(menu.shop->goodsGroup.goodsDatas.size()));
    // The pool must fill whole rows. With 3 columns, 9 items would pass and 10 would leave a row
    // incomplete.
    EXPECT_EQ(list->items.size() % static_cast<std::size_t>(list->columnCount), 0u);
    for (engine::RectTransform* item : list->items) {
        ASSERT_TRUE(item);
        // These are the parts that filling an item writes to or reads from, so a pooled item that
        // lacked one would break as soon as it was given an entry.
        EXPECT_TRUE(item->node()->GetComponent<engine::Button>());
        EXPECT_TRUE(item->node()->GetComponent<engine::Image>());
        EXPECT_TRUE(item->node()->GetComponent<MiniDataPack>());
        for (const char* text : {"Value_Text", "State_Text", "Pay_Text", "Level_Text"}) {
            EXPECT_TRUE(Public_Ctrl::GetChild<engine::Text>(item->node(), text)) << item->node()->name() << text;
        }
    }

    // Sprites and colours, each naming a picture that ships.
    const std::pair<const char*, const char*> sprites[] = {
        {"City_Panel", "UpLevel_On"},  {"City_Panel", "UpLevel_Off"}, {"Option_OnOff", "Voice_On"},
        {"Option_OnOff", "Voice_Off"}, {"Option_OnOff", "Shake_On"},  {"Option_OnOff", "Shake_Off"},
        {"ShopButtonCase", "Using"},   {"ShopButtonCase", "Use"},     {"ShopButtonCase", "Lock"},
        {"ShopButtonCase", "Unlock"},
    };
    for (const auto& [group, name] : sprites) {
        engine::SpriteRef sprite = menu.ui->Sprite(group, name);
        ASSERT_TRUE(sprite) << group << "/" << name;
        // A sprite entry can exist and still name a missing picture, so its texture is also looked
        // up as a .png among the resources.
        EXPECT_TRUE(engine::Resources::Resolve(sprite->texture, {".png"})) << sprite->texture;
    }
    const auto& colours = menu.ui->sundries.colorGroup.colorPacks;
    // The list is searched directly, so the result does not depend on what Colour gives for an
    // unknown name.
    EXPECT_TRUE(std::any_of(colours.begin(), colours.end(), [](const ColorPack& p) { return p.name == "darkRed"; }));
}

TEST(MenuAssets, ButtonsCallTheGameByName) {
    MenuWorld menu;
    struct Binding {
        const char* group;
        const char* item;
        const char* child;
        const char* method;
    };
    const Binding bindings[] = {
        {"Menu_Panel", "Figure_Button", nullptr, "GameManager.PayMoneyUpLevel"},
        {"Menu_Panel", "Helmet_Button", nullptr, "GameManager.PayMoneyHelmetUpLevel"},
        {"Menu_Panel", "Glove_Button", nullptr, "GameManager.PayMoneyGloveUpLevel"},
        {"Menu_Panel", "Black_Image", nullptr, "GameManager.ShopButtonForcusHoming"},
        {"Menu_Panel", "City_Button", nullptr, "GameManager.ChangeToCityScene"},
        {"Panel", "Menu_Panel", "Start_Button", "GameManager.StartGame"},
        {"City_Panel", "Uplevel_Button", nullptr, "CityMode_Manager.CitySceneLevelUpButton"},
        {"City_Panel", "Menu_Button", nullptr, "CityMode_Manager.ReturnToMenu"},
        {"Popup_Panel", "Option_Case", "Voice_Button", "GameManager.ChangeVoice"},
        {"Popup_Panel", "Option_Case", "Shake_Button", "GameManager.ChangeShake"},
        {"Popup_Panel", "Option_China_Case", "Voice_Button", "GameManager.ChangeVoice"},
        {"Popup_Panel", "Option_China_Case", "Shake_Button", "GameManager.ChangeShake"},
        {"Popup_Panel", "Option_Case", "Close_Button", "UiManager.ClosePopup"},
        {"Popup_Panel", "Option_China_Case", "Close_Button", "UiManager.ClosePopup"},
    };
    for (const Binding& b : bindings) {
        SCOPED_TRACE(b.method);
        // A binding without a child refers to the element itself, and one with a child to a node
        // below that element.
        Node* node = b.child ? menu.Child(b.group, b.item, b.child) : menu.Element(b.group, b.item);
        ASSERT_TRUE(node);
        auto* button = node->GetComponent<engine::Button>();
        ASSERT_TRUE(button);
        // Exactly one call per button, so a press cannot run a second action as well. It also
        // makes index 0 below valid.
        ASSERT_EQ(button->onClick.persistentCalls.size(), 1u);
        // Compares the name as text and presses nothing. The name joins component and method with
        // a dot, so renaming either in code means changing the assets too.
        EXPECT_EQ(button->onClick.persistentCalls[0].method, b.method);
    }
}

TEST(MenuAssets, TheRatingPromptHasFiveStarsAndItsStates) {
    // This test does not use MenuWorld, so it has to register the components itself before the
    // prompt is loaded.
    Registered registered;
    // An empty panel list gives a bare interface world, as the prompt is loaded on its own below.
    ui_test::InterfaceWorld world({1080, 1920}, {});
    engine::SceneLoader loader(world.world());
    Node* root = loader.Load("ui/panels/RatePanel", world.root);
    ASSERT_TRUE(root);
    auto* panel = root->GetComponent<RatePanel>();
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->starList.size(), 5u);
    for (engine::Image* star : panel->starList) {
        ASSERT_TRUE(star);
        // Each star is a button as well as a picture, so it can be pressed on its own.
        EXPECT_TRUE(star->node()->GetComponent<engine::Button>());
        EXPECT_NE(star->sprite, nullptr);
    }
    ASSERT_TRUE(panel->yellowStar);
    EXPECT_TRUE(engine::Resources::Resolve(panel->yellowStar->texture, {".png"}));
    ASSERT_TRUE(panel->switchAnim);
    const auto& controller = panel->switchAnim->controller();
    ASSERT_TRUE(controller);
    // The lookups return an index, and a negative one means that the name was not found. The
    // parameter and the three states are found by name, so renaming one in the animation asset
    // fails here.
    EXPECT_GE(controller->FindParameter("AnimState"), 0);
    for (const char* state : {"In", "Out", "Thanks"}) EXPECT_GE(controller->FindState(state), 0) << state;
}

}  // namespace
