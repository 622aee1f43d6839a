/*
 * Exercises the settlement screen through a full game UI: the shipped panel and its button
 * bindings, the black fader, the revive offer, the settlement card, the triple reward and the rate
 * prompt. A test builds a GameUiWorld, calls the UI manager or presses a button, steps frames, and
 * reads the outcome back from nodes, user data, saved profile and sent commands. Durations become
 * frame counts through FrameOf, often with a frame added for the step that finishes an animation.
 * State carries over between calls within one world, so the order in which a test shows its cards
 * matters.
 */
#include "engine/anim/AnimationCurve.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "flow/ZelkorAds.h"
#include "foundation/Public_Ctrl.h"
#include "tests/ui/GameUiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using engine::Image;
using engine::Node;
using engine::Text;
using ui_test::GameUiWorld;
using ui_test::kFrame;
using ui_test::Shown;

namespace {

// Rounds up to whole frames. Taking off 1e-3 first keeps float noise from adding a frame to an
// exact multiple. With the 0.04 s frames that the rolls below work out to, 0.4 s gives 10 and not
// 11, while 1.5 s is 37.5 frames and gives 38.
int FrameOf(float seconds) { return static_cast<int>(std::ceil(seconds / kFrame - 1e-3f)); }

Node* Card(GameUiWorld& ui) { return ui.Element("Settlement_Panel", "Settlement_Case"); }
Node* ReviveCard(GameUiWorld& ui) { return ui.Element("Settlement_Panel", "Revive_Case"); }
Node* TripleButton(GameUiWorld& ui) { return ui.Child("Settlement_Panel", "Settlement_Case", "MultipleMoney_Button"); }
// Takes the first match below the card, depth first. The triple button carries texts of the same
// names, so this finds the card's own gain only as long as it stands before the button in the
// tree.
Text* CardText(GameUiWorld& ui, const char* name) {
    return ui.ChildAs<Text>("Settlement_Panel", "Settlement_Case", name);
}
Text* ButtonText(GameUiWorld& ui, const char* name) { return Public_Ctrl::GetChild<Text>(TripleButton(ui), name); }
Text* ReviveText(GameUiWorld& ui, const char* name) {
    return ui.ChildAs<Text>("Settlement_Panel", "Revive_Case", name);
}

// Reads what was saved, not what is in memory, so a test can tell that a change reached the store.
// A profile that was never written reads as empty text.
std::string ProfileText(GameUiWorld& ui) { return ui.store.GetString("userData").value_or(""); }

// A null node or one without a button gives an empty list, so the comparison with the expected
// method fails with a message instead of reading through null.
std::vector<std::string> Methods(const Node* node) {
    std::vector<std::string> methods;
    if (const auto* button = node ? node->GetComponent<engine::Button>() : nullptr)
        for (const auto& call : button->onClick.persistentCalls) methods.push_back(call.method);
    return methods;
}

}  // namespace

// ---- The panel's contract with the code ----

TEST(SettlementAssets, EveryElementChildAndCurveTheCardsAskForIsThere) {
    GameUiWorld ui;
    EXPECT_NE(ui.Element("Panel", "Settlement_Panel"), nullptr);
    ASSERT_NE(ReviveCard(ui), nullptr);
    ASSERT_NE(Card(ui), nullptr);
    auto* ring = ui.ChildAs<Image>("Settlement_Panel", "Revive_Case", "CountDown_Case");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->type, engine::ImageType::Filled);
    EXPECT_NE(Public_Ctrl::GetChild<Text>(ring->node(), "CountDown_Text"), nullptr);
    EXPECT_NE(ReviveText(ui, "Continue_Text"), nullptr);
    for (const char* name : {"Result_Text", "GainMoney_Text", "GainDiamond_Text"})
        EXPECT_NE(CardText(ui, name), nullptr) << name;
    ASSERT_NE(TripleButton(ui), nullptr);
    // The card's own gains are found before the button's, which are its own descendants.
    for (const char* name : {"GainMoney_Text", "GainDiamond_Text"}) {
        Text* own = CardText(ui, name);
        Text* onButton = ButtonText(ui, name);
        ASSERT_NE(onButton, nullptr) << name;
        EXPECT_NE(own, onButton) << name;
        EXPECT_FALSE(own->node()->IsChildOf(*TripleButton(ui))) << name;
    }
    // The countdown turns this curve into font size. Starting and ending at 0 avoids a jump
    // between two seconds, and a peak near 1 gives the full swell of 192 + 128 * 1 = 320.
    const engine::AnimationCurve* beat = ui.ui->curves.Get("HearthBeat");
    ASSERT_NE(beat, nullptr);
    EXPECT_FLOAT_EQ(beat->Evaluate(0), 0);
    EXPECT_FLOAT_EQ(beat->Evaluate(1), 0);
    float peak = 0;
    for (int i = 0; i <= 100; ++i) peak = std::max(peak, beat->Evaluate(static_cast<float>(i) / 100.0f));
    EXPECT_NEAR(peak, 1, 0.01f);
}

// The triple button rolls its numbers as plain float text, which runs to many digits mid-roll: each number grows
// away from its own icon and stops short of the next icon and of the button's edge.
TEST(SettlementAssets, TheTripleButtonsRollingNumbersKeepClearOfTheIcons) {
    GameUiWorld ui;
    ui.ui->ShowSettlementCase(true, 40, 2);
    ui.Step();
    Text* money = ButtonText(ui, "GainMoney_Text");
    Text* diamond = ButtonText(ui, "GainDiamond_Text");
    ASSERT_NE(money, nullptr);
    ASSERT_NE(diamond, nullptr);
    // The long texts go in after the step and are measured without another one, so the running
    // roll cannot overwrite them first.
    money->text = "+16.406263";
    diamond->text = "+0.15625012";
    struct Span {
        float from;
        float to;
    };
    // Measures the characters and not the box, since a long number may run past it. Adding the
    // width to the left edge is right only for left aligned text, hence the check on the
    // alignment.
    const auto drawn = [](const Text& text) {
        EXPECT_EQ(text.alignment, engine::TextAnchor::MiddleLeft) << text.node()->name() << " grows to the right";
        const engine::Rect rect = text.node()->GetComponent<engine::RectTransform>()->ScreenRect();
        return Span{rect.min.x, rect.min.x + static_cast<float>(Public_Ctrl::GetTextWidth(text))};
    };
    const auto icon = [](const Text& text) {
        const auto* image = Public_Ctrl::GetChild<Image>(text.node(), "Icon_Image");
        EXPECT_NE(image, nullptr) << text.node()->name();
        const engine::Rect rect =
            image ? image->node()->GetComponent<engine::RectTransform>()->ScreenRect() : engine::Rect{};
        return Span{rect.min.x, rect.max().x};
    };
    const engine::Rect button = TripleButton(ui)->GetComponent<engine::RectTransform>()->ScreenRect();
    const Span moneyText = drawn(*money);
    const Span diamondText = drawn(*diamond);
    // The checks form one chain from left to right: button edge, money icon, money text, diamond
    // icon, diamond text, button edge. Parts may touch, except that the money text must end before
    // the diamond icon.
    EXPECT_GE(icon(*money).from, button.min.x);
    EXPECT_LE(icon(*money).to, moneyText.from);
    EXPECT_LT(moneyText.to, icon(*diamond).from);
    EXPECT_LE(icon(*diamond).to, diamondText.from);
    EXPECT_LE(diamondText.to, button.max().x);
}

TEST(SettlementAssets, ControlsAreBoundToTheGamesOperations) {
    GameUiWorld ui;
    struct Case {
        Node* control;
        const char* method;
    };
    const std::vector<Case> cases = {
        {ui.Child("Settlement_Panel", "Revive_Case", "Revive_Button"), "GameManager.Revive"},
        {ui.Child("Settlement_Panel", "Revive_Case", "Continue_Text"), "GameManager.SkipRevive"},
        {TripleButton(ui), "Statistics_Ctrl.TripleMoney"},
        {ui.Child("Settlement_Panel", "Settlement_Case", "Continue_Button"), "GameManager.OnContinue"},
    };
    // Compares the whole list of bindings, so a second call on the same button fails just as a
    // missing one does.
    for (const Case& c : cases) EXPECT_EQ(Methods(c.control), std::vector<std::string>{c.method}) << c.method;
}

TEST(SettlementAssets, ThePicturesOfTheCardsAreShipped) {
    GameUiWorld ui;
    std::vector<Image*> images;
    ui.Element("Panel", "Settlement_Panel")->GetComponentsInChildren<Image>(images, true);
    int pictures = 0;
    for (const Image* image : images) {
        if (!image->sprite) continue;
        ++pictures;
        EXPECT_TRUE(engine::Resources::Resolve(image->sprite->texture, {".png"})) << image->sprite->texture;
    }
    EXPECT_GT(pictures, 5);
}

TEST(SettlementControls, ReachTheGameWhenPressed) {
    GameUiWorld ui;
    ui.game->getMoney = 30;
    ui.game->getDiamond = 4;
    const auto press = [&](Node* control) {
        ASSERT_NE(control, nullptr);
        control->GetComponent<engine::Button>()->Press();
    };

    // Declining the revive shows the card as lost with the level's gains.
    ui.ui->ShowReviveCase(10);
    // The way out appears two seconds into the offer: 50 frames of waiting and one more for the
    // step that shows it.
    ui.Step(FrameOf(2) + 1);
    press(ui.Child("Settlement_Panel", "Revive_Case", "Continue_Text"));
    EXPECT_FALSE(Shown(ReviveCard(ui)));
    EXPECT_EQ(CardText(ui, "Result_Text")->text, "You Lose");
    EXPECT_TRUE(ui.commands().empty());

    // Taking it sends the revive event and leaves the offer.
    ui.ui->ShowReviveCase(10);
    press(ui.Child("Settlement_Panel", "Revive_Case", "Revive_Button"));
    EXPECT_FALSE(Shown(ReviveCard(ui)));
    EXPECT_EQ(std::vector<engine::NativeBridge::Command>(ui.commands().begin(), ui.commands().end()),
              (std::vector<engine::NativeBridge::Command>{{engine::NativeBridge::Door::Ads, 109, "av_revieve"}}));

    // The triple reward pays once however often it is pressed.
    const int money = ui.user->userData.money;
    ui.ui->ShowSettlementCase(true, 30, 4);
    Node* triple = TripleButton(ui);
    press(triple);
    EXPECT_FALSE(Shown(triple));
    // Showing the button again by hand undoes its hiding, so the second press proves that the
    // payment itself is limited: 30 * 3 = 90, not 180.
    triple->SetActive(true);
    press(triple);
    EXPECT_EQ(ui.user->userData.money - money, 90);
    EXPECT_EQ(ui.commands().size(), 2u);
    EXPECT_EQ(ui.commands().back().text, "av_gold");
}

// ---- Screens ----

TEST(Screens, ExactlyTheNamedScreensAreShown) {
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> shown;
        const char* returned;  // nullptr: nothing
    };
    // The first two cases swap the names and still get Top_Panel back, so the result does not
    // follow the order asked for. Names match exactly: another letter case or a trailing space
    // shows nothing and returns null.
    const std::vector<Case> cases = {
        {{"Game_Panel", "Top_Panel"}, {"Game_Panel", "Top_Panel"}, "Top_Panel"},
        {{"Top_Panel", "Game_Panel"}, {"Game_Panel", "Top_Panel"}, "Top_Panel"},
        {{"Settlement_Panel"}, {"Settlement_Panel"}, "Settlement_Panel"},
        {{""}, {}, nullptr},
        {{"game_panel", "Top_Panel "}, {}, nullptr},
        {{"Menu_Panel", "Game_Panel"}, {"Game_Panel"}, "Game_Panel"},
    };
    for (const Case& c : cases) {
        GameUiWorld ui;
        Node* returned = ui.ui->HideAllPanelExceptTarget(c.names);
        for (const ObjectPack& panel : ui.ui->sundries.objectTeam.GetObjectGroup("Panel")->objectPacks) {
            const bool expected = std::find(c.shown.begin(), c.shown.end(), panel.Name) != c.shown.end();
            EXPECT_EQ(panel.gameObject->activeSelf(), expected) << panel.Name;
        }
        EXPECT_EQ(returned, c.returned ? ui.Element("Panel", c.returned) : nullptr);
    }
}

// ---- Fader ----

TEST(Fader, SetsAtOnceOrFadesInRealTimeThenRunsItsEndAction) {
    GameUiWorld ui;
    Image* fader = ui.ui->blackImage;
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->color, engine::Color::Clear());
    EXPECT_FALSE(fader->raycastTarget);

    int ended = 0;
    ui.ui->BlackAnime(1, 0, [&] { ++ended; });
    EXPECT_EQ(fader->color, engine::Color::Black());
    // The fader catches touches while it aims at a visible colour. A fade to 0 lets them through
    // from its very start, as the next call shows.
    EXPECT_TRUE(fader->raycastTarget);
    EXPECT_EQ(ended, 1);

    // A stopped game clock must not stop the fade, so the frames below count in unscaled time.
    ui.world().SetTimeScale(0);
    ui.ui->BlackAnime(0, 0.4f, [&] { ++ended; });
    EXPECT_FALSE(fader->raycastTarget);
    std::vector<float> alphas;
    // Stops one frame short of the end: 0.4 s are 10 frames, so after 9 the alpha is still about
    // 0.1 and the end action has not run a second time.
    for (int frame = 0; frame < FrameOf(0.4f) - 1; ++frame) {
        ui.Step();
        alphas.push_back(fader->color.a);
    }
    EXPECT_NEAR(alphas[4], 0.5f, 1e-4f);
    EXPECT_GT(fader->color.a, 0);
    EXPECT_EQ(ended, 1);
    ui.Step(2);
    EXPECT_FLOAT_EQ(fader->color.a, 0);
    EXPECT_EQ(fader->color.r, 0);
    EXPECT_EQ(ended, 2);
}

TEST(Fader, ANewFadeStartsFromTheColourReached) {
    GameUiWorld ui;
    Image* fader = ui.ui->blackImage;
    ui.ui->BlackAnime(1, 0.4f);
    ui.Step(5);
    const float reached = fader->color.a;
    EXPECT_NEAR(reached, 0.5f, 1e-4f);
    // The new fade aims at about the alpha already reached. If the first fade kept running beside
    // it, the alpha would climb on towards 1.
    ui.ui->BlackAnime(0.5f, 0.4f);
    EXPECT_FLOAT_EQ(fader->color.a, reached);
    ui.Step(FrameOf(0.4f) + 2);
    EXPECT_NEAR(fader->color.a, 0.5f, 1e-5f);
    EXPECT_TRUE(fader->raycastTarget);
}

TEST(Fader, TheSceneChangeFadeIsBlackAtOnceAndClearsIn064Seconds) {
    GameUiWorld ui;
    Image* fader = ui.ui->blackImage;
    // The arguments are first target, first time, wait, second target, second time. With a first
    // time and a wait of 0, both the black and the start of the fade back fall inside this call.
    ui.ui->BlackAnime(1, 0, 0, 0, 0.64f);
    EXPECT_FLOAT_EQ(fader->color.a, 1);
    // Touches pass again from the start of the fade back.
    EXPECT_FALSE(fader->raycastTarget);
    ui.Step(FrameOf(0.32f));
    EXPECT_NEAR(fader->color.a, 0.5f, 1e-4f);
    ui.Step(FrameOf(0.32f) + 1);
    EXPECT_FLOAT_EQ(fader->color.a, 0);
}

TEST(Fader, TheTwoStageFadeWaitsTheFirstTimeAndTheWaitAfterTheFirstFade) {
    GameUiWorld ui;
    Image* fader = ui.ui->blackImage;
    // The fade back waits for the first time and the wait together, counted from the end of the
    // first fade. Black is reached at 0.2 s, clearing starts at about 0.2 + 0.2 + 0.2 = 0.6 s and
    // ends at about 0.8 s.
    ui.ui->BlackAnime(1, 0.2f, 0.2f, 0, 0.2f);
    ui.Step(FrameOf(0.2f) + 1);
    EXPECT_FLOAT_EQ(fader->color.a, 1);
    EXPECT_TRUE(fader->raycastTarget);
    // Still black for 0.2 + 0.2 s after the first fade ended.
    ui.Step(FrameOf(0.4f) - 2);
    EXPECT_FLOAT_EQ(fader->color.a, 1);
    EXPECT_TRUE(fader->raycastTarget);
    ui.Step(3);
    EXPECT_LT(fader->color.a, 1);
    EXPECT_FALSE(fader->raycastTarget);
    ui.Step(FrameOf(0.2f) + 1);
    EXPECT_FLOAT_EQ(fader->color.a, 0);
}

// ---- Revive offer ----

TEST(ReviveCard, CountsTenSecondsWithAHeartBeatAndHandsOverToALostCard) {
    GameUiWorld ui;
    ui.game->getMoney = 25;
    ui.game->getDiamond = 3;
    // A won card comes first so that the offer has something to replace. The offer must hide it,
    // and the loss at the end must take its triple button away.
    ui.ui->ShowSettlementCase(true, 1, 1);
    ui.world().SetTimeScale(0);

    ui.ui->ShowReviveCase(10);
    auto* ring = ui.ChildAs<Image>("Settlement_Panel", "Revive_Case", "CountDown_Case");
    Text* number = ReviveText(ui, "CountDown_Text");
    Node* skip = ui.Child("Settlement_Panel", "Revive_Case", "Continue_Text");
    EXPECT_TRUE(Shown(ui.Element("Panel", "Settlement_Panel")));
    EXPECT_TRUE(Shown(ReviveCard(ui)));
    EXPECT_FALSE(Shown(Card(ui)));
    EXPECT_FALSE(Shown(skip));
    EXPECT_FLOAT_EQ(ring->fillAmount(), 1);
    EXPECT_EQ(number->text, "10");
    EXPECT_EQ(number->fontSize, 192);

    const engine::AnimationCurve& beat = *ui.ui->curves.Get("HearthBeat");
    std::vector<std::string> numbers = {number->text};
    int biggest = 0;
    // Ten seconds are 250 frames and the loop ends at 249, so the offer stays up throughout and
    // the handover falls into the steps after it.
    const int frames = FrameOf(10);
    for (int frame = 1; frame < frames; ++frame) {
        ui.Step();
        const float remaining = 10 - static_cast<float>(frame) * kFrame;
        // The ring empties with the time left.
        EXPECT_NEAR(ring->fillAmount(), remaining / 10, 1e-3f) << frame;
        if (numbers.back() != number->text) numbers.push_back(number->text);
        // The part of the current second already gone: 9.76 s left gives 1 - 0.76 = 0.24. A whole
        // second gives 1, where the curve is back at 0.
        const float inSecond = 1 - (remaining - std::floor(remaining));
        const float size = 192 + 128 * std::clamp(beat.Evaluate(inSecond), 0.0f, 1.0f);
        EXPECT_NEAR(number->fontSize, size, 2) << frame;
        biggest = std::max(biggest, number->fontSize);
        // Two seconds are 50 frames, and the way out is expected one frame after them.
        EXPECT_EQ(Shown(skip), frame * kFrame >= 2 + kFrame) << frame;
        EXPECT_TRUE(Shown(ReviveCard(ui))) << frame;
    }
    // The number is the time left rounded up: 9.96 s still reads 10, and 1 stays until the time
    // runs out.
    EXPECT_EQ(numbers, (std::vector<std::string>{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}));
    EXPECT_GT(biggest, 300);

    // The last step shows 0, then the settlement card replaces the offer as a loss with the game's gains.
    ui.Step(2);
    EXPECT_EQ(number->text, "0");
    EXPECT_FLOAT_EQ(ring->fillAmount(), 0);
    EXPECT_FALSE(Shown(ReviveCard(ui)));
    EXPECT_TRUE(Shown(Card(ui)));
    EXPECT_EQ(CardText(ui, "Result_Text")->text, "You Lose");
    EXPECT_FALSE(Shown(TripleButton(ui)));
    // The gains roll for 0.8 s, so 20 frames and one more bring them to the game's 25 and 3.
    ui.Step(FrameOf(0.8f) + 1);
    EXPECT_EQ(CardText(ui, "GainMoney_Text")->text, "+25");
    EXPECT_EQ(CardText(ui, "GainDiamond_Text")->text, "+3");
}

TEST(ReviveCard, TakingTheSettlementCardStopsTheCountdown) {
    GameUiWorld ui;
    ui.ui->ShowReviveCase(10);
    ui.Step(FrameOf(1));
    // What the game manager's Revive and SkipRevive do.
    ui.ui->ShowSettlementCase(false, 5, 1);
    EXPECT_FALSE(Shown(ReviveCard(ui)));
    const std::string shown = ReviveText(ui, "CountDown_Text")->text;
    // Ten more seconds would have ended the offer had it kept counting, and its lost card would
    // have replaced the +5 with the game's own gains.
    ui.Step(FrameOf(10));
    EXPECT_EQ(ReviveText(ui, "CountDown_Text")->text, shown);
    EXPECT_FALSE(Shown(ReviveCard(ui)));
    EXPECT_EQ(CardText(ui, "GainMoney_Text")->text, "+5");
}

TEST(ReviveCard, ItsTwoSecondWaitCannotBeCancelledButANewOfferHidesTheWayOutAgain) {
    GameUiWorld ui;
    Node* skip = ui.Child("Settlement_Panel", "Revive_Case", "Continue_Text");
    ui.ui->ShowReviveCase(10);
    ui.Step(FrameOf(1));
    ui.ui->ShowSettlementCase(false, 0, 0);
    // 25 + 38 = 63 frames are 2.52 s from the offer, so the two second wait has run out although
    // its card is gone. The node's own flag is read because the card around it is hidden.
    ui.Step(FrameOf(1.5f));
    EXPECT_TRUE(skip->activeSelf());
    ui.ui->ShowReviveCase(10);
    EXPECT_FALSE(skip->activeSelf());
    EXPECT_EQ(ReviveText(ui, "CountDown_Text")->fontSize, 192);
}

TEST(ReviveCard, ANewOfferRestartsTheCountdown) {
    GameUiWorld ui;
    ui.ui->ShowReviveCase(10);
    ui.Step(FrameOf(6));
    ui.ui->ShowReviveCase(10);
    // 163 frames into the second offer about 3.48 s are left, which reads 4. The first countdown
    // would have ended by now, 313 frames or 12.52 s after its start.
    ui.Step(FrameOf(6.5f));
    EXPECT_TRUE(Shown(ReviveCard(ui)));
    EXPECT_EQ(ReviveText(ui, "CountDown_Text")->text, "4");
}

// ---- Settlement card ----

TEST(SettlementCard, RollsTheGainsUpAndFitsTheirWidth) {
    struct Case {
        LanguageType language;
        bool result;
        const char* title;
    };
    const std::vector<Case> cases = {{LanguageType::English, true, "You Win!"},
                                     {LanguageType::English, false, "You Lose"},
                                     {LanguageType::Chinese, true, "胜利！"},
                                     {LanguageType::Thai, false, "แพ้แล้ว"}};
    for (const Case& c : cases) {
        GameUiWorld ui(c.language);
        ui.world().SetTimeScale(0);
        ui.ui->ShowSettlementCase(c.result, 40, 2);
        EXPECT_TRUE(Shown(Card(ui)));
        EXPECT_FALSE(Shown(ReviveCard(ui)));
        EXPECT_EQ(CardText(ui, "Result_Text")->text, c.title);
        Text* money = CardText(ui, "GainMoney_Text");
        Text* diamond = CardText(ui, "GainDiamond_Text");
        EXPECT_EQ(money->text, "+0");
        EXPECT_EQ(diamond->text, "+0");
        // Half of the 0.8 s roll: 40 * 0.5 = 20 and 2 * 0.5 = 1. The money may be one off through
        // rounding.
        ui.Step(FrameOf(0.4f));
        EXPECT_NEAR(std::stoi(money->text.substr(1)), 20, 1);
        EXPECT_EQ(diamond->text, "+1");
        ui.Step(FrameOf(0.4f) + 1);
        EXPECT_EQ(money->text, "+40");
        EXPECT_EQ(diamond->text, "+2");
        // Each gain's box is as wide as its characters' advances plus 128 for the icon and the margins.
        const auto advances = [](const std::u32string& characters, int size) {
            int sum = 0;
            for (const char32_t character : characters) sum += engine::Font::Default().GetAdvance(character, size);
            return sum;
        };
        EXPECT_FLOAT_EQ(money->rectTransform()->sizeDelta().x,
                        static_cast<float>(advances(U"+40", money->fontSize) + 128));
        EXPECT_FLOAT_EQ(diamond->rectTransform()->sizeDelta().x,
                        static_cast<float>(advances(U"+2", diamond->fontSize) + 128));
        for (Text* gain : {money, diamond}) EXPECT_FLOAT_EQ(gain->rectTransform()->sizeDelta().y, 96);
        EXPECT_EQ(Shown(TripleButton(ui)), c.result);
    }
}

TEST(SettlementCard, AWinRollsTheTripleRewardAsFloatingPointText) {
    GameUiWorld ui;
    ui.ui->ShowSettlementCase(true, 40, 2);
    EXPECT_TRUE(Shown(TripleButton(ui)));
    Text* money = ButtonText(ui, "GainMoney_Text");
    Text* diamond = ButtonText(ui, "GainDiamond_Text");
    EXPECT_EQ(money->text, "+0");
    ui.Step(3);
    // 0.12 of 0.32 s: fractions show while rolling.
    ASSERT_EQ(money->text.front(), '+');
    // Three of eight frames: 0.375 * 40 * 3 = 45 money, and 0.375 * 2 * 3 = 2.25 diamonds.
    EXPECT_NEAR(std::stof(money->text.substr(1)), 45, 1e-3f);
    EXPECT_NE(diamond->text.find('.'), std::string::npos);
    EXPECT_NEAR(std::stof(diamond->text.substr(1)), 2.25f, 1e-3f);
    // Six more frames make nine, one past the roll's eight. The end values carry no fraction, so
    // the text is +120 and not +120.000000.
    ui.Step(FrameOf(0.32f) - 3 + 1);
    EXPECT_EQ(money->text, "+120");
    EXPECT_EQ(diamond->text, "+6");
    // The card's own numbers are still rolling to the plain gains.
    ui.Step(FrameOf(0.8f));
    EXPECT_EQ(CardText(ui, "GainMoney_Text")->text, "+40");
}

TEST(SettlementCard, MissingTextsShowNothing) {
    GameUiWorld ui;
    ui.localization->localizationData = {};
    ui.ui->ShowSettlementCase(true, 1, 1);
    EXPECT_EQ(CardText(ui, "Result_Text")->text, "");
}

// ---- Triple reward ----

TEST(TripleReward, IsPaidOncePerWonCard) {
    GameUiWorld ui;
    ui.game->getMoney = 40;
    ui.game->getDiamond = 2;
    const int money = ui.user->userData.money;
    const int diamond = ui.user->userData.diamond;
    const auto paid = [&] {
        return std::make_pair(ui.user->userData.money - money, ui.user->userData.diamond - diamond);
    };
    const auto goldEvents = [&] {
        int count = 0;
        for (const auto& command : ui.commands())
            if (command == engine::NativeBridge::Command{engine::NativeBridge::Door::Ads, 109, "av_gold"}) ++count;
        return count;
    };

    // No card yet: nothing to take.
    ui.statistics->TripleMoney();
    EXPECT_EQ(paid(), std::make_pair(0, 0));

    ui.ui->ShowSettlementCase(true, 40, 2);
    // Calls the operation directly, so the hidden button cannot be what limits it. Five calls pay
    // 40 * 3 = 120 and 2 * 3 = 6 a single time.
    for (int press = 0; press < 5; ++press) ui.statistics->TripleMoney();
    EXPECT_EQ(paid(), std::make_pair(120, 6));
    EXPECT_EQ(goldEvents(), 1);
    EXPECT_FALSE(Shown(TripleButton(ui)));
    EXPECT_EQ(ui.commands().size(), 1u);

    // A lost card offers nothing.
    ui.ui->ShowSettlementCase(false, 40, 2);
    ui.statistics->TripleMoney();
    EXPECT_EQ(paid(), std::make_pair(120, 6));

    // The next won card offers it again, once.
    ui.ui->ShowSettlementCase(true, 40, 2);
    EXPECT_TRUE(Shown(TripleButton(ui)));
    ui.statistics->TripleMoney();
    ui.statistics->TripleMoney();
    EXPECT_EQ(paid(), std::make_pair(240, 12));
    EXPECT_EQ(goldEvents(), 2);
    EXPECT_EQ(ui.commands().size(), 2u);
}

// ---- Rate prompt ----

TEST(RatePrompt, ShowsOnAWinFromTheThirdLevelWhileReviewsAreAllowed) {
    struct Case {
        int gameLevel;
        bool result;
        bool review;
        bool services;
        bool shown;
    };
    // gameLevel counts from 0, so 2 is the third level and the lowest that prompts. The four cases
    // without a prompt each change one condition of the first case.
    const std::vector<Case> cases = {
        {2, true, true, true, true},   {5, true, true, true, true},   {1, true, true, true, false},
        {2, false, true, true, false}, {2, true, false, true, false}, {2, true, true, false, false},
    };
    for (const Case& c : cases) {
        GameUiWorld ui;
        ui.user->userData.gameLevel = c.gameLevel;
        ui.services->adData.isReview = c.review;
        // The review flag is set before this, because the service goes with its node and its
        // instance is null from here on.
        if (!c.services) ui.world().Destroy(ui.services->node());
        ASSERT_EQ(ZelkorAdsInstance::instance != nullptr, c.services);
        ui.ui->ShowSettlementCase(c.result, 10, 1);
        Node* prompt = ui.Element("Popup_Panel", "RatePanel");
        EXPECT_EQ(Shown(prompt), c.shown) << c.gameLevel << " " << c.result << " " << c.review;
        EXPECT_EQ(ui.user->userData.alreadRate, c.shown);
        // The stored text must hold the flag with no frame stepped in between, so showing the
        // prompt also saves the profile.
        EXPECT_EQ(ProfileText(ui).find("\"alreadRate\":true") != std::string::npos, c.shown);
        // Shown directly, not through the popup queue.
        EXPECT_TRUE(ui.ui->popupNameList.empty());
    }
}

TEST(RatePrompt, ShowsOncePerProfileEvenAfterARestart) {
    std::string saved;
    {
        // The block ends the first world before the second is built, so only the saved text passes
        // from one to the other.
        GameUiWorld ui;
        ui.user->userData.gameLevel = 3;
        ui.ui->ShowSettlementCase(true, 10, 1);
        Node* prompt = ui.Element("Popup_Panel", "RatePanel");
        ASSERT_TRUE(Shown(prompt));
        // Closed by hand, so a prompt seen after the next win could only have been opened anew.
        prompt->SetActive(false);
        ui.ui->ShowSettlementCase(true, 10, 1);
        EXPECT_FALSE(Shown(prompt));
        saved = ProfileText(ui);
    }
    GameUiWorld restarted(LanguageType::English, saved);
    EXPECT_TRUE(restarted.user->userData.alreadRate);
    restarted.ui->ShowSettlementCase(true, 10, 1);
    EXPECT_FALSE(Shown(restarted.Element("Popup_Panel", "RatePanel")));
}
