/*
 * Keeps the menu, city and shop widgets in step with the player's data and runs their transitions.
 * Init hooks the manager up to the player, option and list objects, draws the first state and
 * records where the upgrade buttons belong; later changes arrive through those hooks. Refresh
 * methods read the profile afresh and write texts and sprites, while the focus and homing pair
 * moves one upgrade button to the centre and back to its recorded place. Init therefore has to run
 * before a button is first focused.
 */
#include "ui/UiManager.h"

#include "engine/core/Require.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/GameManager.h"
#include "flow/Shop_Ctrl.h"
#include "foundation/MiniDataPack.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/WholePart.h"
#include "player/Formula_Data.h"
#include "player/User_Ctrl.h"
#include "ui/Localization_Ctrl.h"
#include "ui/UiTweens.h"
#include "ui/widgets/Scroll_Ctrl.h"
#include "ui/widgets/Switch_Ctrl.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// Every animation of the menu runs in real time, so it keeps its pace while the game is paused.

constexpr std::string_view kMenu = "Menu_Panel";
constexpr std::string_view kCity = "City_Panel";
// These three names serve both to find the buttons and as keys for their home positions in
// vectorGroup, so the two uses have to agree.
constexpr std::string_view kFigureButton = "Figure_Button";
constexpr std::string_view kHelmetButton = "Helmet_Button";
constexpr std::string_view kGloveButton = "Glove_Button";

constexpr engine::Color kBackdropDark{0, 0, 0, 0.64f};
constexpr engine::Color kLockedGrey{0.5f, 0.5f, 0.5f, 1};

// Without a localization object the answer is false, so texts fall back to the English form.
bool IsChinese() { return Localization_Ctrl::instance && Localization_Ctrl::instance->IsChinese(); }

// Points at the live data inside User_Ctrl rather than a copy, and is null while there is no
// User_Ctrl.
UserData* Profile() { return User_Ctrl::instance ? &User_Ctrl::instance->userData : nullptr; }

// One price for all three upgrades. Without a shop it is 0, which any balance of zero or more can
// pay.
int UpgradePrice() { return Shop_Ctrl::instance ? Shop_Ctrl::instance->AllPrice() : 0; }

// Ignores a null widget, so the result of a lookup can be passed in without a check.
void SetText(engine::Text* text, std::string value) {
    if (text) text->text = std::move(value);
}

void SetActive(engine::Node* node, bool active) {
    if (node) node->SetActive(active);
}

using engine::Lerp;

// A shop list text in the player's language; the English words where the table lacks the row.
std::string ShopText(std::string_view id, std::string_view english) {
    const Localization_Ctrl* localization = Localization_Ctrl::instance;
    std::optional<std::string> text = localization ? localization->GetText(id) : std::nullopt;
    return text ? *text : std::string(english);
}

// Focus and homing use the same name for the same button, while different buttons get different
// ones: instance id 42 gives "42ButtonMove".
std::string MoveTaskName(const engine::Node& button) { return fmt::format("{}ButtonMove", button.InstanceId()); }

}  // namespace

// Start-up.

void UiManager::Init() {
    // Popups are closed before anything else is wired or drawn.
    HideAllPopupWindows();

    if (User_Ctrl::instance) {
        // The hooks here and below capture this, so the manager has to stay alive for as long as
        // they can be called.
        User_Ctrl::instance->changedMoneyEvent = [this](bool isPerformance) { return MoneyChanged(isPerformance); };
        User_Ctrl::instance->changedDiamondEvent = [this](bool isPerformance) { return DiamondChanged(isPerformance); };
    }
    // The option switches live in the game manager, which shows their state through these hooks.
    if (GameManager::instance) {
        GameManager::instance->refreshVoiceButton = [this](bool Switch) { RefreshVoiceButton(Switch); };
        GameManager::instance->refreshShakeButton = [this](bool Switch) { RefreshShakeButton(Switch); };
    }
    // The shop list's placements carry the item and its entry, which calls bound in the assets cannot pass on.
    if (shopScroll) {
        shopScroll->scrollShowEvent.AddListener(
            [this](engine::Node* item, int flip, int index, int column) { ShopFlipEvent(item, flip, index, column); });
    }

    RefreshLevelAndExperience();
    // The first drawing calls the same refresh methods as later changes do, so the start state
    // needs no code of its own.
    if (const UserData* profile = Profile()) {
        ChangeMoneyCase(profile->money);
        ChangeDiamondCase(profile->diamond);
        RefreshUpgradeButtons();
        RefreshCityUpLevelButton(profile->diamond >= Formula_Data::PayDiamondByCityLevel_1());
    }

    // The authored places of the upgrade buttons are their homes; appended entries win over authored ones.
    for (std::string_view name : {kHelmetButton, kFigureButton, kGloveButton}) {
        // The position is read while the button is still in its authored place. Read during a
        // focus, it would record the centre of the screen as home.
        if (const auto* rect = ElementAs<engine::RectTransform>(kMenu, name)) {
            const engine::Vector2 home = rect->anchoredPosition();
            vectorGroup.vectorPacks.emplace_back(std::string(name), engine::Vector3(home.x, home.y, 0));
        }
    }
}

// Upgrade buttons and shop list are refreshed on both paths, since what can be bought depends on
// the new balance; only the counter is left out during a performance. The result is true in every
// case.
bool UiManager::MoneyChanged(bool isPerformance) {
    // With a performance the coin flight rolls the counter itself.
    if (!isPerformance && User_Ctrl::instance) ChangeMoneyCase(User_Ctrl::instance->userData.money);
    RefreshUpgradeButtons();
    if (shopScroll) shopScroll->Sort();
    return true;
}

// Also returns true when there is no profile, in which case nothing is redrawn.
bool UiManager::DiamondChanged(bool isPerformance) {
    const UserData* profile = Profile();
    REQUIRE_OR_RETURN(profile, true);
    if (!isPerformance) ChangeDiamondCase(profile->diamond);
    // Having exactly the price is enough for the button to show as available.
    RefreshCityUpLevelButton(profile->diamond >= Formula_Data::PayDiamondByCityLevel_1());
    return true;
}

// The argument is not used; the fade out takes a fixed 0.32 seconds.
void UiManager::CityHidePerformance(float) {
    HideAllPanelExceptTarget({""});
    CityPanelShowHidePerformance(false, 0.32f);
}

// The city panel is exempted from the hiding so that it can fade in, in half the time of the fade
// out.
void UiManager::CityShowPerformance(float) {
    HideAllPanelExceptTarget({std::string(kCity)});
    CityPanelShowHidePerformance(true, 0.16f);
}

// Upgrade buttons.

void UiManager::RefreshUpgradeButtons() {
    const UserData* profile = Profile();
    REQUIRE_OR_RETURN(profile);
    // Body, helmet and glove cost the same.
    const bool affordable = profile->money >= UpgradePrice();
    RefreshFigureButton(affordable);
    RefreshGloveButton(affordable);
    RefreshHelmetButton(affordable);
}

void UiManager::RefreshFigureButton(bool isActive) {
    if (const UserData* profile = Profile()) RefreshUpgradeButton(kFigureButton, profile->userLevel, isActive);
}

void UiManager::RefreshHelmetButton(bool isActive) {
    if (const UserData* profile = Profile()) RefreshUpgradeButton(kHelmetButton, profile->helmetLevel, isActive);
}

void UiManager::RefreshGloveButton(bool isActive) {
    if (const UserData* profile = Profile()) RefreshUpgradeButton(kGloveButton, profile->gloveLevel, isActive);
}

// Shared by the three upgrade buttons, which differ only in node name and in the level they show.
// Without a Switch_Ctrl on the button nothing is updated, not even the texts.
void UiManager::RefreshUpgradeButton(std::string_view name, int level, bool isActive) {
    auto* look = ElementAs<Switch_Ctrl>(kMenu, name);
    REQUIRE_OR_RETURN(look);
    look->Swich(isActive);
    SetText(ChildAs<engine::Text>(kMenu, name, "Price_Text"), fmt::format("{}", UpgradePrice()));
    // Levels are stored from zero and shown from one, so a stored 0 reads "LV1".
    SetText(ChildAs<engine::Text>(kMenu, name, "Level_Text"),
            fmt::format("{}{}", IsChinese() ? "等级" : "LV", SaturatingAdd(level, 1)));
    SetActive(Child(kMenu, name, "Price_Case"), true);
}

// City buttons.

void UiManager::RefreshCityUpLevelButton(bool Switch) {
    if (auto* image = ElementAs<engine::Image>(kCity, "Uplevel_Button")) {
        image->sprite = Sprite(kCity, Switch ? "UpLevel_On" : "UpLevel_Off");
    }
    // Without a profile the level counts as 0 and is shown as 1.
    const int cityLevel = Profile() ? Profile()->cityLevel : 0;
    SetText(ChildAs<engine::Text>(kCity, "Uplevel_Button", "Level_Text"),
            fmt::format("{}{}", IsChinese() ? "等级 " : "LV ", SaturatingAdd(cityLevel, 1)));
    SetText(ChildAs<engine::Text>(kCity, "Uplevel_Button", "Value_Text"),
            fmt::format("{}", Formula_Data::PayDiamondByCityLevel_1()));
}

void UiManager::RefreshChangeCityModeButton(bool Switch) {
    SetActive(Child(kMenu, "City_Button", "Hint_Image"), Switch);
}

// Focus view.

void UiManager::FigureButtonForcus() { ShopBottonForcus(Element(kMenu, kFigureButton)); }
void UiManager::HelmetButtonForcus() { ShopBottonForcus(Element(kMenu, kHelmetButton)); }
void UiManager::GloveButtonForcus() { ShopBottonForcus(Element(kMenu, kGloveButton)); }

void UiManager::FigureBottonHoming() { ButtonHoming(kFigureButton); }
void UiManager::HelmetBottonHoming() { ButtonHoming(kHelmetButton); }
void UiManager::GloveBottonHoming() { ButtonHoming(kGloveButton); }

// Looks up the place Init recorded under the button's name and uses it as the target of the way
// back.
void UiManager::ButtonHoming(std::string_view name) { ShopBottonHoming(Element(kMenu, name), vectorGroup[name]); }

// Brings one upgrade button to the centre at double size over a darkening backdrop. The node
// order, the delayed return text and the movement are all set up here; ShopBottonHoming undoes the
// movement and the backdrop.
void UiManager::ShopBottonForcus(engine::Node* button) {
    auto* rect = button ? button->GetComponent<engine::RectTransform>() : nullptr;
    REQUIRE_OR_RETURN(rect && Public_Ctrl::Instance);
    auto* backdrop = ElementAs<engine::Image>(kMenu, "Black_Image");
    if (backdrop) {
        backdrop->node()->SetAsLastSibling();
        // While focused, the backdrop takes the pointer input that would otherwise reach the
        // controls behind it.
        backdrop->raycastTarget = true;
        backdrop->node()->SetActive(true);
    }

    // The way back is offered only after a moment, so that a hurried tap does not dismiss the view at once.
    engine::Node* returnText = Element(kMenu, "Return_Text");
    // Hidden first, because an earlier focus may have left it showing.
    SetActive(returnText, false);
    Public_Ctrl::Instance->WaitTimeToDo(0.8f, TaskTime::Real, "ReturnTxt",
                                        [returnText] { SetActive(returnText, true); });

    // From the back: backdrop, hint, button.
    if (engine::Node* hint = Element(kMenu, "Hint_Text")) {
        hint->SetActive(true);
        hint->SetAsLastSibling();
    }
    button->SetAsLastSibling();

    // Starting from the current position and scale lets a focus that begins partway through a
    // homing carry on without a jump.
    const engine::Vector2 startPosition = rect->anchoredPosition();
    const engine::Vector3 startScale = button->localScale();
    constexpr float duration = 0.32f;
    Public_Ctrl::Instance->KeepTimeDoing(
        duration, TaskTime::Real, MoveTaskName(*button), [rect, backdrop, startPosition, startScale](float remaining) {
            const float p = ui_tweens::Progress(remaining, duration);
            rect->node()->SetLocalScale(Lerp(startScale, engine::Vector3(2, 2, 2), p));
            rect->SetAnchoredPosition(ui_tweens::Lerp(startPosition, engine::Vector2(0, 0), p));
            if (backdrop) backdrop->color = ui_tweens::Lerp(engine::Color::Clear(), kBackdropDark, p);
        });
}

// Sends the button back to targetPos at normal size in 0.16 seconds, half the time of the focus.
// Only x and y of targetPos are used.
void UiManager::ShopBottonHoming(engine::Node* button, engine::Vector3 targetPos) {
    auto* rect = button ? button->GetComponent<engine::RectTransform>() : nullptr;
    REQUIRE_OR_RETURN(rect && Public_Ctrl::Instance);
    auto* backdrop = ElementAs<engine::Image>(kMenu, "Black_Image");
    // Released at the start rather than the end, so the backdrop stops taking input while it is
    // still fading.
    if (backdrop) backdrop->raycastTarget = false;
    SetActive(Element(kMenu, "Hint_Text"), false);

    const engine::Vector2 startPosition = rect->anchoredPosition();
    const engine::Vector3 startScale = button->localScale();
    // Fading from the present colour avoids a flash when the focus had not yet reached full
    // darkness.
    const engine::Color startColour = backdrop ? backdrop->color : engine::Color::Clear();
    const engine::Vector2 home(targetPos.x, targetPos.y);
    constexpr float duration = 0.16f;
    Public_Ctrl::Instance->KeepTimeDoing(
        duration, TaskTime::Real, MoveTaskName(*button),
        [rect, backdrop, startPosition, startScale, startColour, home](float remaining) {
            const float p = ui_tweens::Progress(remaining, duration);
            rect->node()->SetLocalScale(Lerp(startScale, engine::Vector3(1, 1, 1), p));
            rect->SetAnchoredPosition(ui_tweens::Lerp(startPosition, home, p));
            if (backdrop) backdrop->color = ui_tweens::Lerp(startColour, engine::Color::Clear(), p);
        },
        [backdrop] {
            // Deactivated only once the fade is over; doing it earlier would cut the fade short.
            if (backdrop) backdrop->node()->SetActive(false);
        });
}

// Option toggles.

void UiManager::RefreshVoiceButton(bool Switch) {
    RefreshOptionButton("Voice_Button", Sprite("Option_OnOff", Switch ? "Voice_On" : "Voice_Off"));
}

void UiManager::RefreshShakeButton(bool Switch) {
    RefreshOptionButton("Shake_Button", Sprite("Option_OnOff", Switch ? "Shake_On" : "Shake_Off"));
}

// Only the layout for the current language is updated, so after a change of language the other one
// needs a refresh of its own.
void UiManager::RefreshOptionButton(std::string_view button, engine::SpriteRef look) {
    const std::string_view layout = IsChinese() ? "Option_China_Case" : "Option_Case";
    if (auto* image = ChildAs<engine::Image>("Popup_Panel", layout, button)) image->sprite = std::move(look);
}

// City screen fade.

void UiManager::CityPanelShowHidePerformance(bool Switch, float time) {
    engine::Node* panel = Element("Panel", kCity);
    REQUIRE_OR_RETURN(panel && Public_Ctrl::Instance);
    // What an active object of the screen shows first: every graphic and every button that is on screen.
    std::vector<engine::Graphic*> graphics;
    std::vector<engine::Button*> buttons;
    panel->ForEachInTree([&graphics, &buttons](engine::Node& object) {
        auto* graphic = object.GetComponentInChildren<engine::Graphic>();
        // A parent without a graphic yields the same one as the child that holds it, so repeats
        // are dropped and each graphic is written once per step.
        if (graphic && std::find(graphics.begin(), graphics.end(), graphic) == graphics.end()) {
            graphics.push_back(graphic);
        }
        auto* button = object.GetComponentInChildren<engine::Button>();
        if (button && std::find(buttons.begin(), buttons.end(), button) == buttons.end()) buttons.push_back(button);
    });
    for (engine::Button* button : buttons) {
        // Input is switched before the fade starts: buttons stop reacting as soon as the panel
        // begins to leave, and react at once when it begins to appear.
        if (engine::Image* image = button->image()) image->raycastTarget = Switch;
    }

    // One colour is written to all collected graphics, running between clear and white, so the
    // fade does not keep individual tints.
    const engine::Color from = Switch ? engine::Color::Clear() : engine::Color::White();
    const engine::Color to = Switch ? engine::Color::White() : engine::Color::Clear();
    Public_Ctrl::Instance->KeepTimeDoing(time, TaskTime::Real, "CityPanelShowHidePerformance",
                                         [graphics = std::move(graphics), from, to, time](float remaining) {
                                             const engine::Color colour =
                                                 ui_tweens::Lerp(from, to, ui_tweens::Progress(remaining, time));
                                             for (engine::Graphic* graphic : graphics) graphic->color = colour;
                                         });
}

// Shop list.

void UiManager::ShopFlipEvent(engine::Node* item, int, int index, int) {
    const UserData* profile = Profile();
    REQUIRE_OR_RETURN(item && profile && Shop_Ctrl::instance);
    const std::vector<GoodsData>& goods = Shop_Ctrl::instance->goodsGroup.goodsDatas;
    // An index outside the goods leaves the item exactly as it was.
    if (index < 0 || index >= static_cast<int>(goods.size())) return;
    const GoodsData& entry = goods[static_cast<std::size_t>(index)];

    // The item showed another entry before: every visible property is set again.
    engine::Node* payText = Public_Ctrl::GetChild(item, "Pay_Text");
    engine::Node* stateText = Public_Ctrl::GetChild(item, "State_Text");
    SetActive(payText, true);
    SetText(payText ? payText->GetComponent<engine::Text>() : nullptr, fmt::format("{}", entry.price));
    SetText(Public_Ctrl::GetChild<engine::Text>(item, "Level_Text"),
            fmt::format("{}{}", ShopText("Shop_Level", "Level "), SaturatingAdd(entry.level, 1)));
    SetActive(stateText, true);
    SetText(Public_Ctrl::GetChild<engine::Text>(item, "Value_Text"), fmt::format("{} HB", entry.value));
    // Leaves the index on the item itself, so the entry it now stands for can be read back from
    // it.
    if (auto* data = item->GetComponent<MiniDataPack>()) data->value = index;

    engine::Button* button = item->GetComponentInChildren<engine::Button>(true);
    engine::Image* image = button ? button->image() : nullptr;
    // Undoes the dark red or grey tint that a previous entry may have left; the branches below set
    // a tint only where they need one.
    if (image) image->color = engine::Color::White();
    if (button) button->interactable = true;

    auto* state = stateText ? stateText->GetComponent<engine::Text>() : nullptr;
    const auto look = [this, image](std::string_view name) {
        if (image) image->sprite = Sprite("ShopButtonCase", name);
    };
    // The cases are tested in order. With gameLevel 2 and unlockItemIndex 4, entry 2 shows as in
    // use, entries 0, 1, 3 and 4 as usable, entry 5 as the next to unlock, and entries from 6 on
    // as locked.
    const int unlocked = profile->unlockItemIndex;
    if (index == profile->gameLevel) {
        SetText(state, ShopText("Shop_Using", "Using"));
        look("Using");
    } else if (index <= unlocked) {
        SetText(state, ShopText("Shop_Use", "Use"));
        look("Use");
    } else if (index == SaturatingAdd(unlocked, 1)) {
        // The next entry shows its state by sprite and tint alone, so the state text is hidden.
        SetActive(stateText, false);
        // Money equal to the price already counts as enough and gives the "Unlock" look.
        if (profile->money < entry.price) {
            look("Lock");
            if (image) image->color = Colour("darkRed");
        } else {
            look("Unlock");
        }
    } else {
        SetText(state, ShopText("Shop_Lock", "Lock"));
        look("Lock");
        // Grey sets entries further ahead apart from the next one, which uses the same "Lock"
        // sprite in dark red when money is short.
        if (image) image->color = kLockedGrey;
    }
}
