/*
 * Holds the table of developer actions and the code that runs them. On a key check, RunPressedKeys
 * fetches the input service, gathers the target once and walks the table in order, passing each
 * pressed action to Run. Run compares the action's needs with the target before it calls the
 * action. That check is what lets the table's functions use their needed pointers without testing
 * them.
 */
#include "devtools/DeveloperActions.h"

#include "actors/Player_Data.h"
#include "actors/Unit_Ctrl.h"
#include "engine/core/Require.h"
#include "engine/scene/World.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/EventSystem.h"
#include "flow/GameManager.h"
#include "foundation/DataPacks.h"
#include "modes/Mode_Base.h"
#include "player/User_Ctrl.h"
#include "ui/Localization_Ctrl.h"
#include "ui/UiManager.h"

namespace {

using engine::KeyCode;

// A row's constant decides which pointers its function may use untested. A function that reads a
// further part must test it itself, as "Exp to limit" does with the UI, or name a wider constant.
constexpr DeveloperNeeds kNothing{};
constexpr DeveloperNeeds kMode{.mode = true};
constexpr DeveloperNeeds kUi{.ui = true};
constexpr DeveloperNeeds kProfile{.profile = true};
constexpr DeveloperNeeds kFighter{.fighter = true};
constexpr DeveloperNeeds kUiAndFighter{.ui = true, .fighter = true};

// The meter's bands drawn again for the player's force (0 without a profile).
void RedrawBands(const DeveloperTarget& target, bool animated) {
    const int force = target.user ? target.user->userForce : 0;
    target.ui->RefreshForceProgress(force, target.game.progressGroup.progressPacks, animated);
}

// The functions capture nothing, so they convert to the plain pointers that DeveloperAction
// stores, and the array's size follows from the rows. Row order matters: it is the order in which
// actions run when several keys go down in one frame.
constexpr std::array kActions = std::to_array<DeveloperAction>({
    {"Revive", {KeyCode::R}, kMode, [](const DeveloperTarget& t) { t.mode->Revive(); }},
    {"Options", {KeyCode::A}, kUi,
     [](const DeveloperTarget& t) {
         // Without a localization instance the popup is "Option_Case".
         const bool chinese = Localization_Ctrl::instance && Localization_Ctrl::instance->IsChinese();
         t.ui->InserPopup(chinese ? "Option_China_Case" : "Option_Case");
     }},
    {"Chain attack", {KeyCode::S}, kFighter,
     [](const DeveloperTarget& t) {
         t.fighter->ContinuityAttack(1, 0.064f, 0.08f,
                                     {StringFloatPack("broken", 0.1f, {}), StringFloatPack("broken", 0.2f, {}),
                                      StringFloatPack("broken", 0, {})});
     }},
    {"+100 money", {KeyCode::C}, kNothing, [](const DeveloperTarget& t) { t.game.GetSkyMoney(100); }},
    {"+100 diamonds", {KeyCode::V}, kNothing, [](const DeveloperTarget& t) { t.game.GetSkyDiamond(100); }},
    // The round data of a level of difficulty from -3 to 3: the digit row and F1 to F3 give the levels 1 to 3
    // and -1 to -3, the keypad's 4 to 9 the levels -2 to 3.
    {"Round -3", {KeyCode::F3}, kMode, [](const DeveloperTarget& t) { t.mode->SetRoundData(-3); }},
    {"Round -2", {KeyCode::F2, KeyCode::Keypad4}, kMode, [](const DeveloperTarget& t) { t.mode->SetRoundData(-2); }},
    {"Round -1", {KeyCode::F1, KeyCode::Keypad5}, kMode, [](const DeveloperTarget& t) { t.mode->SetRoundData(-1); }},
    {"Round 0", {KeyCode::Keypad6}, kMode, [](const DeveloperTarget& t) { t.mode->SetRoundData(0); }},
    {"Round 1", {KeyCode::Alpha1, KeyCode::Keypad7}, kMode, [](const DeveloperTarget& t) { t.mode->SetRoundData(1); }},
    {"Round 2", {KeyCode::Alpha2, KeyCode::Keypad8}, kMode, [](const DeveloperTarget& t) { t.mode->SetRoundData(2); }},
    {"Round 3", {KeyCode::Alpha3, KeyCode::Keypad9}, kMode, [](const DeveloperTarget& t) { t.mode->SetRoundData(3); }},
    // The game keeps running on the profile it holds; the next save writes it back.
    {"Delete profile", {KeyCode::F12}, kNothing,
     [](const DeveloperTarget& t) {
         if (auto* store = t.game.world()->GetService<engine::KeyValueStore>()) store->DeleteKey("userData");
     }},
    {"Lose level", {KeyCode::D}, kMode,
     [](const DeveloperTarget& t) {
         // The event system is optional: without one the selection step is skipped and the level
         // still ends as lost.
         if (auto* events = t.game.world()->GetService<engine::EventSystem>()) events->SetSelected(nullptr);
         t.mode->GameFinish(false);
     }},
    {"Exp to limit", {KeyCode::U}, kProfile,
     [](const DeveloperTarget& t) {
         t.user->ChangeExp(t.user->currentExperienceLimit());
         // The row needs only the profile, so the experience changes even without a UI and only
         // the redraw is skipped.
         if (t.ui) t.ui->RefreshLevelAndExperience();
     }},
    {"Focus body", {KeyCode::KeypadPlus}, kUi, [](const DeveloperTarget& t) { t.ui->FigureButtonForcus(); }},
    {"Body home", {KeyCode::KeypadMinus}, kUi, [](const DeveloperTarget& t) { t.ui->FigureBottonHoming(); }},
    {"inDoor", {KeyCode::UpArrow}, kNothing, [](const DeveloperTarget& t) { t.game.SetScene("inDoor"); }},
    {"outDoor", {KeyCode::DownArrow}, kNothing, [](const DeveloperTarget& t) { t.game.SetScene("outDoor"); }},
    {"Galaxy", {KeyCode::RightArrow}, kNothing, [](const DeveloperTarget& t) { t.game.SetScene("Galaxy"); }},
    {"Animate bands", {KeyCode::Alpha0}, kUi, [](const DeveloperTarget& t) { RedrawBands(t, true); }},
    {"Redraw bands", {KeyCode::Alpha9}, kUi, [](const DeveloperTarget& t) { RedrawBands(t, false); }},
    {"Meter needle", {KeyCode::Alpha8}, kUiAndFighter,
     [](const DeveloperTarget& t) {
         // The profile is not among this row's needs, so the force falls back to 0 when there is
         // none.
         const int force = t.user ? t.user->userForce : 0;
         t.ui->ChargeForceProgress(t.fighter->chargeForce, force, false);
     }},
});

}  // namespace

bool DeveloperTarget::Has(const DeveloperNeeds& needs) const {
    // Each pair reads as "not needed, or present". With kUiAndFighter, a target that has a UI but
    // no fighter fails on the last pair, while a missing mode or profile does not matter. kNothing
    // passes on any target.
    return (!needs.mode || mode) && (!needs.ui || ui) && (!needs.profile || user) && (!needs.fighter || fighter);
}

std::span<const DeveloperAction> DeveloperActions::All() { return kActions; }

// The cast yields null when there is no mode or when it is not a Mode_Base, so actions that need a
// mode are then skipped. The fighter is reached through Player_Data, whose instance has to be
// tested before it is read. The target holds plain pointers and owns nothing.
DeveloperTarget DeveloperActions::TargetOf(GameManager& game) {
    return {game, dynamic_cast<Mode_Base*>(game.mode), UiManager::instance, User_Ctrl::instance,
            Player_Data::instance ? Player_Data::instance->player_Ctrl : nullptr};
}

// KeyCode::None is passed over so that an unused place is never asked of the input. Either key is
// enough, and two keys of one action going down together still count as one press.
bool DeveloperActions::Pressed(const DeveloperAction& action, const engine::Input& input) {
    for (const KeyCode key : action.keys) {
        if (key != KeyCode::None && input.GetKeyDown(key)) return true;
    }
    return false;
}

// True means that the action was called, not that it changed something: "Delete profile" returns
// true even when there is no store.
bool DeveloperActions::Run(const DeveloperAction& action, const DeveloperTarget& target) {
    if (!target.Has(action.needs)) return false;
    action.run(target);
    return true;
}

// Run's result is dropped, so a key whose action lacks a needed part does nothing. Different
// actions pressed in the same frame all work on the one target gathered before the loop.
void DeveloperActions::RunPressedKeys(GameManager& game) {
    const engine::Input* input = game.world()->GetService<engine::Input>();
    REQUIRE_OR_RETURN(input);
    const DeveloperTarget target = TargetOf(game);
    for (const DeveloperAction& action : All()) {
        if (Pressed(action, *input)) Run(action, target);
    }
}
