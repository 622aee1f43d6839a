// Screen switching, the full-screen fader, the revive offer, the settlement card and the popup queue.

#include "ui/UiManager.h"

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Require.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/GameManager.h"
#include "flow/Statistics_Ctrl.h"
#include "flow/ZelkorAdsInstance.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/WholePart.h"
#include "player/User_Ctrl.h"
#include "ui/InterfaceSounds.h"
#include "ui/Localization_Ctrl.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// These two names play two parts: as a group they lead to the items inside the panel, and within
// the group "Panel" the settlement name leads to the panel itself.
constexpr std::string_view kSettlementPanel = "Settlement_Panel";
constexpr std::string_view kPopupPanel = "Popup_Panel";

// Every show of this file runs in real time, so it keeps its pace while the game is slowed or paused.

constexpr engine::Color kClearBlack{0, 0, 0, 0};
constexpr engine::Color kPopupBackdrop{0, 0, 0, 0.64f};

using engine::Lerp;

// Turns the time left into a share done, from 0 to 1: 0.08 s left of 0.32 s gives 0.75. A duration
// of zero counts as finished, which also avoids dividing by it.
float Progress(float remaining, float duration) { return duration > 0 ? 1 - remaining / duration : 1; }

void SetActive(engine::Node* node, bool active) {
    if (node) node->SetActive(active);
}

// Draws one step of a gain counting up from zero: a value of 50 at progress 0.5 reads "+25". The
// box is measured again at each step, because the text widens as digits are added.
void RollSettlementGain(engine::Text* text, int value, float progress) {
    if (!text) return;
    text->text = fmt::format("+{}", WholePart(Lerp(0, static_cast<float>(value), progress)));
    if (auto* rect = text->rectTransform())
        rect->SetSizeDelta({static_cast<float>(Public_Ctrl::GetTextWidth(*text) + 128), 96});
}

// Checked before a name enters the queue. A name that leads to no element would sit at the front
// with nothing to show.
bool PopupExists(const UiManager& ui, std::string_view name) { return ui.Element(kPopupPanel, name) != nullptr; }

// The backdrop behind popups darkens while any is open and clears when the last closes.
void FadePopupBackdrop(const UiManager& ui, bool darken) {
    auto* backdrop = ui.ElementAs<engine::Image>(kPopupPanel, "Black_Image");
    REQUIRE_OR_RETURN(backdrop);
    if (darken) backdrop->node()->SetActive(true);
    // Switches at the start of the fade, not at its end: touches are blocked as soon as a popup
    // opens and let through as soon as the last one closes.
    backdrop->raycastTarget = darken;
    const engine::Color from = darken ? kClearBlack : kPopupBackdrop;
    const engine::Color to = darken ? kPopupBackdrop : kClearBlack;
    Public_Ctrl::Instance->KeepTimeDoing(0.32f, TaskTime::Real, "Black", [backdrop, from, to](float remaining) {
        backdrop->color = engine::Lerp(from, to, Progress(remaining, 0.32f));
    });
}

}  // namespace

// ---- Screens and fader ----

engine::Node* UiManager::HideAllPanelExceptTarget(const std::vector<std::string>& names) {
    // Returns the shown panel, or null if none matched. If several names match, all of those
    // panels are shown and the last in group order is returned. An empty list hides every panel.
    const ObjectGroup* panels = sundries.objectTeam.GetObjectGroup("Panel");
    REQUIRE_OR_RETURN(panels, nullptr);
    engine::Node* shown = nullptr;
    for (const ObjectPack& panel : panels->objectPacks) {
        if (!panel.gameObject) continue;
        const bool show = std::find(names.begin(), names.end(), panel.Name) != names.end();
        panel.gameObject->SetActive(show);
        if (show) shown = panel.gameObject;
    }
    return shown;
}

// Fades the screen cover to the given opacity from whatever colour it has now. endEvent runs on
// each path, at once when there is no image or no time to fade, so steps chained behind a fade are
// not lost.
void UiManager::BlackAnime(float value, float time, VoidEvent endEvent) {
    const engine::Color target{0, 0, 0, value};
    if (!blackImage) {
        endEvent();
        return;
    }
    // Any target above 0 blocks touches from the start of the fade, and a target of 0 frees them
    // while the cover is still clearing.
    blackImage->raycastTarget = value > 0;
    if (time > 0) {
        const engine::Color start = blackImage->color;
        Public_Ctrl::Instance->KeepTimeDoing(
            time, TaskTime::Real, "GlobleBlackAnime",
            [this, start, target, time](float remaining) {
                blackImage->color = engine::Lerp(start, target, Progress(remaining, time));
            },
            std::move(endEvent));
    } else {
        blackImage->color = target;
        endEvent();
    }
}

void UiManager::BlackAnime(float value_0, float time_0, float waitTime, float value_1, float time_1) {
    BlackAnime(value_0, time_0, [this, time_0, waitTime, value_1, time_1] {
        Public_Ctrl::Instance->WaitTimeToDo(time_0 + waitTime, TaskTime::Real, "GlobleBlackAnime",
                                            [this, value_1, time_1] { BlackAnime(value_1, time_1); });
    });
}

// ---- Revive offer ----

void UiManager::ShowReviveCase(float time) {
    // Opens the settlement panel with the offer in place of the card. If the countdown runs out,
    // its end callback shows the card as a loss.
    engine::Node* reviveCase = Element(kSettlementPanel, "Revive_Case");
    SetActive(Element("Panel", kSettlementPanel), true);
    SetActive(reviveCase, true);
    SetActive(Element(kSettlementPanel, "Settlement_Case"), false);

    auto* ring = Public_Ctrl::GetChild<engine::Image>(reviveCase, "CountDown_Case");
    auto* number = Public_Ctrl::GetChild<engine::Text>(reviveCase, "CountDown_Text");
    engine::Node* skip = Public_Ctrl::GetChild(reviveCase, "Continue_Text");
    // The countdown below changes the font size all the time, so an earlier offer can have left it
    // at another value. 192 is also the resting size of the pulse.
    if (number) number->fontSize = 192;
    SetActive(skip, false);

    Public_Ctrl& tasks = *Public_Ctrl::Instance;
    // The way out appears only after a moment, so that the offer is seen first.
    tasks.WaitTimeToDo(2, TaskTime::Real, "", [skip] { SetActive(skip, true); });

    const engine::AnimationCurve* heartBeat = curves.Get("HearthBeat");
    tasks.KeepTimeDoing(
        time, TaskTime::Real, "ReviveCountDown",
        [ring, number, heartBeat, time](float remaining) {
            if (number) {
                // One beat per second: the curve runs from 0 at the start of each second to 1 at its end.
                const float beat = 1 - (remaining - std::floor(remaining));
                // Limits the curve so that the font stays between 192 and 320; a pulse of 0.5
                // gives 256. Without the curve the number keeps its resting size.
                const float pulse = heartBeat ? std::clamp(heartBeat->Evaluate(beat), 0.0f, 1.0f) : 0;
                number->fontSize = WholePart(Lerp(192, 320, pulse));
                number->text = fmt::format("{}", CeilWholePart(remaining));
            }
            // The ring starts full and empties with the time left: 2 s left of 5 s gives 0.4. A
            // countdown of no length shows it empty rather than dividing by zero.
            if (ring) ring->SetFillAmount(time > 0 ? remaining / time : 0);
        },
        [this] {
            // Read when the countdown ends, not when the offer opens, so the card gets the amounts
            // as they stand then. Without a game manager it shows zeros.
            const GameManager* game = GameManager::instance;
            ShowSettlementCase(false, game ? game->getMoney : 0, game ? game->getDiamond : 0);
        });
}

// ---- Settlement card ----

void UiManager::ShowSettlementCase(bool result, int money, int diamond) {
    engine::Node* card = Element(kSettlementPanel, "Settlement_Case");
    SetActive(Element("Panel", kSettlementPanel), true);
    Public_Ctrl& tasks = *Public_Ctrl::Instance;
    // The card can open while the countdown is still running. Left alone, the countdown would
    // reach its end and open the card again as a loss.
    tasks.StopIE("ReviveCountDown");
    SetActive(Element(kSettlementPanel, "Revive_Case"), false);
    SetActive(card, true);

    if (auto* resultText = Public_Ctrl::GetChild<engine::Text>(card, "Result_Text")) {
        std::optional<std::string> localized;
        if (Localization_Ctrl::instance) localized = Localization_Ctrl::instance->GetText(result ? "Win" : "Fail");
        // Without a translation the text is emptied, so that the word from an earlier card does
        // not stay.
        resultText->text = localized.value_or(std::string());
    }
    interface_sounds::Play(result ? interface_sounds::kWin : interface_sounds::kLose);

    // The card's own numbers come before the triple-reward button in its tree, so these are not the button's.
    auto* gainMoney = Public_Ctrl::GetChild<engine::Text>(card, "GainMoney_Text");
    auto* gainDiamond = Public_Ctrl::GetChild<engine::Text>(card, "GainDiamond_Text");
    // One task rolls both gains, so money and diamonds reach their final values together.
    tasks.KeepTimeDoing(0.8f, TaskTime::Real, "gainMoney", [gainMoney, gainDiamond, money, diamond](float remaining) {
        const float p = Progress(remaining, 0.8f);
        RollSettlementGain(gainMoney, money, p);
        RollSettlementGain(gainDiamond, diamond, p);
    });

    // The triple reward is offered afresh on every won card and taken at most once on it.
    SetActive(Public_Ctrl::GetChild(card, "MultipleMoney_Button"), false);
    if (Statistics_Ctrl::instance) Statistics_Ctrl::instance->OfferTripleMoney(result);
    // A lost card is complete here: the button stays hidden and the rate prompt is not considered.
    if (!result) return;

    // The button shows three times the card's amounts: 50 money on the card becomes 150 on the
    // button.
    SettementMultipleMoneyButtonPerformance(SaturatingMultiply(3, money), SaturatingMultiply(3, diamond));
    SetActive(Public_Ctrl::GetChild(card, "MultipleMoney_Button"), true);

    // The rate prompt, at most once for a profile.
    User_Ctrl* user = User_Ctrl::instance;
    const ZelkorAdsInstance* services = ZelkorAdsInstance::instance;
    // Asks only after a win, from game level 2 on, and only while the ad data has isReview set.
    // Without a profile or the ad data there is no prompt.
    if (user && !user->userData.alreadRate && services && services->adData.isReview && user->userData.gameLevel >= 2) {
        // Marked and saved before the prompt is shown, so it does not come back even if the game
        // is closed while it is open.
        user->userData.alreadRate = true;
        user->Save();
        // Turned on directly, not through OpenPopup: it does not join the queue and the backdrop
        // does not darken for it.
        SetActive(Element(kPopupPanel, "RatePanel"), true);
    }
}

void UiManager::SettementMultipleMoneyButtonPerformance(int money, int diamond) {
    engine::Node* button = Child(kSettlementPanel, "Settlement_Case", "MultipleMoney_Button");
    // Searches below the button, because the card has texts with the same names and a search from
    // the card would find those first.
    auto* gainMoney = Public_Ctrl::GetChild<engine::Text>(button, "GainMoney_Text");
    auto* gainDiamond = Public_Ctrl::GetChild<engine::Text>(button, "GainDiamond_Text");
    // Written as plain floating-point text: fractions show while rolling, whole numbers at the end.
    Public_Ctrl::Instance->KeepTimeDoing(
        0.32f, TaskTime::Real, "MultipleMoneyButtonPerformence",
        [gainMoney, gainDiamond, money, diamond](float remaining) {
            const float p = Progress(remaining, 0.32f);
            if (gainMoney) gainMoney->text = fmt::format("+{}", Lerp(0, static_cast<float>(money), p));
            if (gainDiamond) gainDiamond->text = fmt::format("+{}", Lerp(0, static_cast<float>(diamond), p));
        });
}

// Hides the button only; the next won card turns it on again.
void UiManager::HideMultipleMoneyButton() {
    SetActive(Child(kSettlementPanel, "Settlement_Case", "MultipleMoney_Button"), false);
}

// ---- Popups ----

void UiManager::OpenPopup(const std::string& name) {
    // The options popup has a separate layout for Chinese. The name is swapped before the check
    // and the queueing, so the queue holds the layout that is really shown.
    const bool chinese = Localization_Ctrl::instance && Localization_Ctrl::instance->IsChinese();
    const std::string_view popup = name == "Option_Case" && chinese ? std::string_view("Option_China_Case") : name;
    REQUIRE_OR_RETURN(PopupExists(*this, popup));
    popupNameList.emplace_back(popup);
    // A popup opened behind others waits until they are closed.
    if (popupNameList.size() > 1) return;
    ShowPopup();
    FadePopupBackdrop(*this, true);
}

// Puts a popup in front of the one on screen, which is hidden but keeps its place. With A and B
// queued, inserting C gives C, A, B, and closing C brings A back.
void UiManager::InserPopup(const std::string& name) {
    REQUIRE_OR_RETURN(PopupExists(*this, name));
    if (!popupNameList.empty()) SetActive(Element(kPopupPanel, popupNameList.front()), false);
    popupNameList.emplace(popupNameList.begin(), name);
    ShowPopup();
    // A size of 1 means the queue was empty before. Otherwise the backdrop is dark already and a
    // new fade would start again from clear.
    if (popupNameList.size() == 1) FadePopupBackdrop(*this, true);
}

// Shows the front of the queue, the one popup meant to be on screen. It leaves the backdrop to its
// callers, which know whether the queue has just started.
void UiManager::ShowPopup() {
    if (popupNameList.empty()) return;
    engine::Node* popup = Element(kPopupPanel, popupNameList.front());
    if (!popup) return;
    popup->SetActive(true);
    // Grows from nothing past its size, then settles back.
    Public_Ctrl::Instance->KeepTimeDoing(
        0.16f, TaskTime::Real, "JumpPopup",
        [popup](float remaining) {
            // Halfway through, at 0.08 s left, the scale is 0.6. It ends at 1.2, where the second
            // tween takes over and brings it to 1, for 0.32 s in all.
            const float scale = 1.2f * Progress(remaining, 0.16f);
            popup->SetLocalScale({scale, scale, scale});
        },
        [popup] {
            Public_Ctrl::Instance->KeepTimeDoing(0.16f, TaskTime::Real, "JumpPopup", [popup](float remaining) {
                const float scale = Lerp(1.2f, 1, Progress(remaining, 0.16f));
                popup->SetLocalScale({scale, scale, scale});
            });
        });
}

// Takes the front popup off and moves on to the next. While others wait, the backdrop stays dark,
// so it does not flicker between them.
void UiManager::ClosePopup() {
    if (!popupNameList.empty()) {
        SetActive(Element(kPopupPanel, popupNameList.front()), false);
        popupNameList.erase(popupNameList.begin());
    }
    if (!popupNameList.empty()) {
        ShowPopup();
        return;
    }
    // The backdrop stays active, fully clear, and lets touches through.
    FadePopupBackdrop(*this, false);
}

void UiManager::HideAllPopupWindows() {
    const ObjectGroup* popups = sundries.objectTeam.GetObjectGroup(kPopupPanel);
    REQUIRE_OR_RETURN(popups);
    // Hides at once, without a tween. Packs without an object are passed over by SetActive.
    for (const ObjectPack& popup : popups->objectPacks) SetActive(popup.gameObject, false);
}
