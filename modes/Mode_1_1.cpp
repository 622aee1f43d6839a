/*
 * Runs a carousel level in which a chop that touches nothing loses and one that hits pays a small
 * handful. CountChop reads the outcome from the zone's list of touched plates, so the list must
 * not be cleared before the chop is counted. Settlement weighs the result against the hit count,
 * and a revive re-enters through GameInit.
 */
#include "modes/Mode_1_1.h"

#include "actors/Unit_Ctrl.h"
#include "engine/core/Random.h"
#include "engine/core/Require.h"
#include "flow/GameManager.h"
#include "player/User_Ctrl.h"
#include "ui/UiManager.h"

#include <array>
#include <cstddef>

namespace {

// The main handful of coins and of diamonds of a hit, by the drawn step.
constexpr std::array<int, 4> kCoins = {8, 12, 18, 24};
constexpr std::array<int, 4> kDiamonds = {6, 8, 12, 16};

}  // namespace

void Mode_1_1::GameInit() {
    EnsureSceneParts();
    // Mode_1's own set-up (the ring and the force bar) waits for GameStart here.
    Mode_Base::GameInit();  // NOLINT(bugprone-parent-virtual-call)
    ShowRingBase();
    moneyMultiple = 0.5f;
    diamondMultiple = 0.5f;
    moneyMiltipleTimes = 0;
    // A plate left in the list would make CountChop take the next miss for a hit.
    DisableChopZone(true);
}

void Mode_1_1::GameStart() {
    EnsureSceneParts();
    forceTime = 0;
    ResetRing();
    if (UiManager* ui = UiManager::instance) ui->ChargeForceProgress(0, UserForce(), false);
    StartLevel();
}

void Mode_1_1::CountChop() {
    if (TouchedPlates().empty()) {
        // The chop touched nothing: the level is lost.
        GameFinish(false);
        if (Unit_Ctrl* fighter = Fighter()) fighter->ChangeAnime("HandFail");
        FailSound();
    } else {
        // One chop adds one, however many plates it touched.
        ++attackCount;
    }
    if (UiManager* ui = UiManager::instance) ui->ChangeRoundLevelProgressPerformance(DestroyedShare());
}

// The step indexes the table unchecked, so it must be 0 to 3; step 2 reads 18 and calls Range(17,
// 19).
int Mode_1_1::MoneyHitCoins(int a) {
    const int d = kCoins[static_cast<std::size_t>(a)];
    return Draws().Range(d - 1, d + 1);
}

int Mode_1_1::DiamondHitDiamonds(int a) {
    const int e = kDiamonds[static_cast<std::size_t>(a)];
    return Draws().Range(e - 1, e + 1);
}

void Mode_1_1::GameSettlement(bool result) {
    UiManager* ui = UiManager::instance;
    GameManager* game = GameManager::instance;
    REQUIRE_OR_RETURN(ui && game);
    ui->HideAllPanelExceptTarget({"Settlement_Panel", "Top_Panel"});
    // A loss with one hit goes straight to settlement; the offer needs at least two.
    if (!result && attackCount > 1) ui->ShowReviveCase(kReviveOffer);
    else ui->ShowSettlementCase(result, game->getMoney, game->getDiamond);
}

void Mode_1_1::Revive() {
    GameManager* game = GameManager::instance;
    Unit_Ctrl* fighter = Fighter();
    REQUIRE_OR_RETURN(game && fighter);
    FighterRenderersToDefaultLayer();
    // GameStart would turn the ring back and start the level over, so only GameInit runs here.
    GameInit();
    GlideCameraToStand(kCameraGlide, "Gaming");
    game->gameState = GameState::Gaming;
    if (UiManager* ui = UiManager::instance) {
        ui->HideAllPanelExceptTarget({"Game_Panel", "Top_Panel"});
        if (User_Ctrl::instance) ui->SetLevel(User_Ctrl::instance->userData.userLevel);
    }
    fighter->canAttack = true;
    fighter->ChangeAnime("LowChop");
    if (UiManager* ui = UiManager::instance) ui->RefreshRoundLevelCase(ShownLevel(), DestroyedShare());
}
