/*
 * Checks the popup queue of the interface: which window is shown, in what order the waiting ones
 * follow, and how the spring and the backdrop move. The front of popupNameList is the popup on
 * screen; OpenPopup adds at the back, InserPopup at the front, and ClosePopup removes the front
 * and shows the next. Tests of the queue start with HideAllPopupWindows, so that no window is left
 * visible from loading. After that they call the queue and step whole frames, with FrameOf and
 * Settle turning seconds into frame counts.
 */
#include "engine/scene/ComponentRegistry.h"
#include "tests/ui/GameUiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using engine::Image;
using engine::Node;
using ui_test::GameUiWorld;
using ui_test::kFrame;
using ui_test::Shown;

namespace {

// Rounds up to whole frames. The small subtraction absorbs floating-point error: a quotient of
// 4.0000002 would otherwise become 5 frames and not 4.
int FrameOf(float seconds) { return static_cast<int>(std::ceil(seconds / kFrame - 1e-3f)); }

Node* Popup(GameUiWorld& ui, const char* name) { return ui.Element("Popup_Panel", name); }
Image* Backdrop(GameUiWorld& ui) { return ui.ui->ElementAs<Image>("Popup_Panel", "Black_Image"); }
float Scale(const Node* node) { return node->localScale().x; }

// A popup is on screen: shown, and its spring has settled at its own size.
::testing::AssertionResult Settled(GameUiWorld& ui, const char* name) {
    Node* popup = Popup(ui, name);
    if (!Shown(popup)) return ::testing::AssertionFailure() << name << " is hidden";
    // A popup in the middle of its spring is visible but not at size 1, so being shown is not
    // enough to count as settled.
    if (std::abs(Scale(popup) - 1) > 1e-4f) return ::testing::AssertionFailure() << name << " is at " << Scale(popup);
    return ::testing::AssertionSuccess();
}

// Runs the full 0.32 s of spring and backdrop fade plus three spare frames, so that the end values
// are reached and not just approached.
void Settle(GameUiWorld& ui) { ui.Step(FrameOf(0.32f) + 3); }

}  // namespace

TEST(PopupAssets, EveryPopupTheQueueKnowsAndTheBackdropAreThere) {
    GameUiWorld ui;
    for (const char* name : {"Black_Image", "Option_Case", "Option_China_Case", "RatePanel"})
        EXPECT_NE(Popup(ui, name), nullptr) << name;
    ASSERT_NE(Backdrop(ui), nullptr);
    // The scene fader draws over everything under the interface.
    ASSERT_NE(ui.ui->blackImage, nullptr);
    Node* fader = ui.ui->blackImage->node();
    EXPECT_EQ(fader->GetSiblingIndex(), fader->parent()->childCount() - 1);
    EXPECT_EQ(fader->parent(), Popup(ui, "Black_Image")->parent());
}

TEST(Popups, HideAllHidesEveryWindowAndTheBackdropButKeepsTheQueue) {
    GameUiWorld ui;
    // Hiding has to work on a popup that is really open. The second name is put straight into the
    // list, to show that waiting entries survive as well.
    ui.ui->OpenPopup("RatePanel");
    ui.ui->popupNameList.push_back("Option_Case");
    ui.ui->HideAllPopupWindows();
    for (const char* name : {"Black_Image", "Option_Case", "Option_China_Case", "RatePanel"})
        EXPECT_FALSE(Popup(ui, name)->activeSelf()) << name;
    EXPECT_EQ(ui.ui->popupNameList, (std::vector<std::string>{"RatePanel", "Option_Case"}));
    // The scene fader is a separate image from the popup backdrop and must not be hidden along
    // with it.
    EXPECT_TRUE(ui.ui->blackImage->node()->activeSelf());
}

TEST(Popups, OpenShowsTheFirstWithASpringOverADarkeningBackdrop) {
    GameUiWorld ui;
    ui.ui->HideAllPopupWindows();
    // With the time scale at 0 the spring and the backdrop still have to move, so popups keep
    // working while the game is paused.
    ui.world().SetTimeScale(0);
    ui.ui->OpenPopup("RatePanel");
    Node* popup = Popup(ui, "RatePanel");
    EXPECT_TRUE(Shown(popup));
    EXPECT_TRUE(Shown(Backdrop(ui)->node()));
    EXPECT_TRUE(Backdrop(ui)->raycastTarget);
    EXPECT_FLOAT_EQ(Scale(popup), 0);
    EXPECT_FLOAT_EQ(Backdrop(ui)->color.a, 0);

    // Grows to 1.2 in 0.16 s, then settles back to 1 in 0.16 s; the backdrop darkens to 0.64 in 0.32 s.
    std::vector<float> scales = {Scale(popup)};
    // One sample per frame, with the value before the first step at index 0, so an index equals
    // the number of frames passed.
    for (int frame = 1; frame <= FrameOf(0.32f) + 2; ++frame) {
        ui.Step();
        scales.push_back(Scale(popup));
    }
    // The growing half takes four frames, so after two the scale is 1.2 * 2 / 4 = 0.6.
    EXPECT_NEAR(scales[2], 0.6f, 1e-4f);
    EXPECT_NEAR(*std::max_element(scales.begin(), scales.end()), 1.2f, 1e-4f);
    // Two frames into the settling half.
    EXPECT_NEAR(scales[static_cast<std::size_t>(FrameOf(0.16f) + 2)], 1.2f - 0.2f * 2 / 4, 1e-4f);
    EXPECT_FLOAT_EQ(scales.back(), 1);
    EXPECT_NEAR(Backdrop(ui)->color.a, 0.64f, 1e-5f);
    EXPECT_EQ(Backdrop(ui)->color.r, 0);
}

TEST(Popups, AQueuedPopupWaitsAndClosingShowsTheNext) {
    GameUiWorld ui;
    ui.ui->HideAllPopupWindows();
    ui.ui->OpenPopup("RatePanel");
    ui.ui->OpenPopup("Option_Case");
    Settle(ui);
    EXPECT_TRUE(Settled(ui, "RatePanel"));
    EXPECT_FALSE(Shown(Popup(ui, "Option_Case")));
    // The popup on screen keeps its place at the front of the list until it is closed, so the
    // waiting one comes second.
    EXPECT_EQ(ui.ui->popupNameList, (std::vector<std::string>{"RatePanel", "Option_Case"}));

    ui.ui->ClosePopup();
    EXPECT_FALSE(Shown(Popup(ui, "RatePanel")));
    EXPECT_TRUE(Shown(Popup(ui, "Option_Case")));
    // The next popup starts its own spring from zero, while the backdrop stays dark for it.
    EXPECT_FLOAT_EQ(Scale(Popup(ui, "Option_Case")), 0);
    Settle(ui);
    EXPECT_TRUE(Settled(ui, "Option_Case"));
    EXPECT_NEAR(Backdrop(ui)->color.a, 0.64f, 1e-5f);
    EXPECT_TRUE(Backdrop(ui)->raycastTarget);

    // The last close clears the backdrop, which stays in place and lets touches through.
    ui.ui->ClosePopup();
    EXPECT_TRUE(ui.ui->popupNameList.empty());
    EXPECT_FALSE(Shown(Popup(ui, "Option_Case")));
    EXPECT_FALSE(Backdrop(ui)->raycastTarget);
    // Half of the 0.32 s fade, so the opacity has gone from 0.64 to 0.32.
    ui.Step(FrameOf(0.16f));
    EXPECT_NEAR(Backdrop(ui)->color.a, 0.32f, 1e-4f);
    Settle(ui);
    EXPECT_FLOAT_EQ(Backdrop(ui)->color.a, 0);
    EXPECT_TRUE(Shown(Backdrop(ui)->node()));
}

TEST(Popups, AnInsertedPopupGoesInFrontAndTheOneBehindComesBack) {
    GameUiWorld ui;
    ui.ui->HideAllPopupWindows();
    ui.ui->OpenPopup("RatePanel");
    Settle(ui);
    ui.ui->InserPopup("Option_Case");
    // The popup that was showing is hidden but not removed: it moves to second place and springs
    // in again once the inserted one is closed.
    EXPECT_FALSE(Shown(Popup(ui, "RatePanel")));
    EXPECT_TRUE(Shown(Popup(ui, "Option_Case")));
    EXPECT_EQ(ui.ui->popupNameList, (std::vector<std::string>{"Option_Case", "RatePanel"}));
    Settle(ui);
    EXPECT_TRUE(Settled(ui, "Option_Case"));

    ui.ui->ClosePopup();
    EXPECT_TRUE(Shown(Popup(ui, "RatePanel")));
    EXPECT_FLOAT_EQ(Scale(Popup(ui, "RatePanel")), 0);
    Settle(ui);
    EXPECT_TRUE(Settled(ui, "RatePanel"));
    EXPECT_NEAR(Backdrop(ui)->color.a, 0.64f, 1e-5f);
}

TEST(Popups, AnInsertIntoAnEmptyQueueDarkensTheBackdrop) {
    GameUiWorld ui;
    ui.ui->HideAllPopupWindows();
    ui.ui->InserPopup("Option_Case");
    EXPECT_TRUE(Shown(Backdrop(ui)->node()));
    // With nothing open before, inserting has to bring up the backdrop and block touches itself,
    // just as opening does.
    EXPECT_TRUE(Backdrop(ui)->raycastTarget);
    Settle(ui);
    EXPECT_NEAR(Backdrop(ui)->color.a, 0.64f, 1e-5f);
}

TEST(Popups, TheOptionsPopupTakesTheChineseLayoutInChinese) {
    struct Case {
        LanguageType language;
        bool insert;
        const char* shown;
    };
    const std::vector<Case> cases = {{LanguageType::Chinese, false, "Option_China_Case"},
                                     {LanguageType::English, false, "Option_Case"},
                                     {LanguageType::Thai, false, "Option_Case"},
                                     {LanguageType::Chinese, true, "Option_Case"}};
    for (const Case& c : cases) {
        GameUiWorld ui(c.language);
        ui.ui->HideAllPopupWindows();
        // Only OpenPopup swaps in the Chinese layout. InserPopup takes the name as given, which is
        // why the last case expects the plain layout even in Chinese.
        if (c.insert) ui.ui->InserPopup("Option_Case");
        else ui.ui->OpenPopup("Option_Case");
        // The list holds the name of the layout really shown, not the one that was asked for.
        EXPECT_EQ(ui.ui->popupNameList, std::vector<std::string>{c.shown});
        EXPECT_TRUE(Shown(Popup(ui, c.shown)));
    }
}

TEST(Popups, UnknownNamesChangeNothing) {
    GameUiWorld ui;
    ui.ui->HideAllPopupWindows();
    // Names must match exactly: the lower-case "option_case" is turned away although "Option_Case"
    // is known.
    for (const char* name : {"Shop_Case", "", "option_case", "Settlement_Panel"}) {
        ui.ui->OpenPopup(name);
        ui.ui->InserPopup(name);
    }
    EXPECT_TRUE(ui.ui->popupNameList.empty());
    EXPECT_FALSE(Shown(Backdrop(ui)->node()));
}

TEST(Popups, TheSameNameMayBeQueuedTwiceAndEachCloseRemovesOne) {
    GameUiWorld ui;
    ui.ui->HideAllPopupWindows();
    ui.ui->OpenPopup("RatePanel");
    ui.ui->OpenPopup("RatePanel");
    EXPECT_EQ(ui.ui->popupNameList.size(), 2u);
    ui.ui->ClosePopup();
    EXPECT_EQ(ui.ui->popupNameList.size(), 1u);
    // The second entry of the same name shows the window again after the first is closed, so
    // closing takes out one entry and not every match.
    EXPECT_TRUE(Shown(Popup(ui, "RatePanel")));
    ui.ui->ClosePopup();
    EXPECT_TRUE(ui.ui->popupNameList.empty());
    EXPECT_FALSE(Shown(Popup(ui, "RatePanel")));
}

TEST(Popups, ClosingWithNothingOpenOnlyClearsTheBackdrop) {
    GameUiWorld ui;
    ui.ui->HideAllPopupWindows();
    // Sets the backdrop by hand to the state an open popup leaves, with the queue empty, so that
    // ClosePopup has something to clear.
    Backdrop(ui)->node()->SetActive(true);
    Backdrop(ui)->color = {0, 0, 0, 0.64f};
    Backdrop(ui)->raycastTarget = true;
    ui.ui->ClosePopup();
    EXPECT_FALSE(Backdrop(ui)->raycastTarget);
    Settle(ui);
    EXPECT_FLOAT_EQ(Backdrop(ui)->color.a, 0);
    for (const char* name : {"Option_Case", "Option_China_Case", "RatePanel"})
        EXPECT_FALSE(Shown(Popup(ui, name))) << name;
}

TEST(Popups, PopupControlsReachTheQueueByName) {
    GameUiWorld ui;
    ui.ui->HideAllPopupWindows();
    const engine::ComponentType* type = engine::ComponentRegistry::Instance().Find("UiManager");
    ASSERT_NE(type, nullptr);
    // Invoke reports whether the operation was found under that name, and the list below shows
    // that the text argument arrived. The inserted popup must stand in front of the opened one, as
    // with direct calls.
    EXPECT_TRUE(type->Invoke(*ui.ui, "OpenPopup", "RatePanel"));
    EXPECT_TRUE(type->Invoke(*ui.ui, "InserPopup", "Option_Case"));
    EXPECT_EQ(ui.ui->popupNameList, (std::vector<std::string>{"Option_Case", "RatePanel"}));
    EXPECT_TRUE(type->Invoke(*ui.ui, "ClosePopup"));
    EXPECT_TRUE(type->Invoke(*ui.ui, "ClosePopup"));
    EXPECT_TRUE(ui.ui->popupNameList.empty());
    EXPECT_FALSE(Shown(Popup(ui, "RatePanel")));
}
