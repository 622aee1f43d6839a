#include "modes/Mode_0.h"

#include "actors/Unit_Ctrl.h"
#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "flow/GameManager.h"
#include "foundation/DataPacks.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/WholePart.h"
#include "levels/Game_Data.h"
#include "levels/LevelData.h"
#include "modes/ModeScene.h"
#include "player/User_Ctrl.h"
#include "ui/UiManager.h"

#include <algorithm>
#include <string>

namespace {

using namespace mode_scene;

// The band names the mode plans for; anything else is a failed tap.
constexpr std::string_view kGood = "good";
constexpr std::string_view kPerfect = "perfect";

}  // namespace

// Showing and starting a level.

void Mode_0::GameTopPanelRefresh() {
    if (UiManager* ui = Ui()) {
        ui->SetTopPanel("Mode_0");
        ui->RefreshRoundLevelCase(ShownLevel(), 0);
    }
}

void Mode_0::GameInit() { InitChopLevel(); }

void Mode_0::GameStart() {
    GameManager* game = Game();
    Unit_Ctrl* fighter = Fighter();
    if (!game || !fighter || !User_Ctrl::instance) {
        engine::Debug::LogWarning("{}: a level needs GameManager, User_Ctrl and the fighter", type().name);
        return;
    }
    SetElementActive("Game_Panel", "Force_Progress", true);
    game->levelGameData.currentLevelIndex = GameLevel();
    game->levelGameData.currentRoundIndex = 0;
    GlideCameraToStand(kCameraGlide, "Gaming");
    game->gameState = GameState::Gaming;
    GameInit();

    CreateLevelFromTable();
    SetRoundData(kAnyRoundLevel);
    successTimes = 0;
    ShowLevelCases(true);
    StartFirstRound();
    InstallTouchHandler();
    if (fighter->figure_An) fighter->figure_An->node()->SetLocalPosition(engine::Vector3(0, 0, 0));
    fighter->ChangeAnime("LowChop");
}

// The level's layout.

void Mode_0::CreateLevel(const LevelData& levelData) { CreateChopLevel(levelData); }

// Bands.

void Mode_0::SetRoundData(int) {
    const int k = Draws().Range(0, 3);
    if (k == 2) {
        RandomRoundData(0.4f, 1, 0.24f, 0.28f, 0.048f, 0.65f, 1, 0.04f, 0.05f, 0.064f);
    } else if (k == 1 || GameLevel() <= 9) {
        RandomRoundData(0.5f, 1, 0.3f, 0.34f, 0.032f, 0.5f, 1, 0.04f, 0.05f, 0.064f);
    } else {
        RandomRoundData(0.4f, 2, 0.16f, 0.3f, 0.016f, 0.65f, 1, 0.04f, 0.05f, 0.032f);
    }
}

// The frame.

void Mode_0::GameRun() {
    GameManager* game = Game();
    Unit_Ctrl* fighter = Fighter();
    if (!game || !fighter) return;
    if (game->gameState == GameState::Gaming) {
        if (MeterRuns(*fighter)) Charge(*fighter);
        if (game->isTap) {
            // A held finger strikes once the strike under way has ended, even where the mode lets the meter
            // run before that.
            if (forceTime < kTapLock || !fighter->canAttack || fighter->IsStriking()) return;
            TakeTap(*fighter);
        }
    }
    fighter->UnitUpdate();
}

std::string Mode_0::JudgeTap(float value) {
    std::string state = KeypadBand(Game()->JudgeSection(value));
    if (backEndMode == kGood || backEndMode == kPerfect) state = backEndMode;
    return state;
}

void Mode_0::TakeTap(Unit_Ctrl& fighter) {
    GameManager* game = Game();
    const float v = std::clamp(fighter.chargeForce, 0.0f, 1.0f);
    auto strike = std::make_shared<Strike>();
    strike->round = game->levelGameData.currentRoundIndex;
    if (RoundData* round = CurrentRound()) SortRoundPlates(*round);
    strike->state = JudgeTap(v);
    if (UiManager* ui = Ui()) ui->ShowTapBand(strike->state);
    // The strike value is the meter value times the player's force, truncated.
    currentValue = WholePart(v * static_cast<float>(UserForce()));
    engine::Debug::Log("Tap at {:.3f}: {}", v, strike->state);
    game->CountStrike(strike->state);
    // A round without plates takes no strike, whatever the band.
    if (StrikePlates(*strike).empty()) return;

    BindStrike(fighter, strike);
    bool zoom = false;
    if (strike->state == kGood) zoom = PlanGoodStrike(strike);
    else if (strike->state == kPerfect) zoom = PlanPerfectStrike(strike);
    else zoom = PlanFailedStrike(strike);
    if (UiManager* ui = Ui()) ui->ChargeForceProgressText(static_cast<float>(currentValue), zoom);
}

void Mode_0::BindStrike(Unit_Ctrl& fighter, const StrikeRef& strike) {
    fighter.attackFallEvent = [this] { CommonSwingSound(); };
    fighter.attackBottomEvent = [this, strike](const std::string& name, const std::vector<std::string>& values) {
        OnAttackBottom(*strike, name, values);
    };
    fighter.attackFinishEvent = [this, strike] { OnAttackFinish(*strike); };
}

// The three strikes.

bool Mode_0::PlanGoodStrike(const StrikeRef& strike) {
    Unit_Ctrl& fighter = *Fighter();
    RoundData& round = *CurrentRound();
    const std::vector<Plate_Ctrl*>& plates = StrikePlates(*strike);
    ++successTimes;
    fighter.damage = currentValue;
    const int n = std::clamp(round.JudgeAttackCount(currentValue), 0, static_cast<int>(plates.size()));

    // The frame of the blows: the box steps the fighter stands on lift the low and high references.
    const float S = BoxStepHeight();
    std::vector<int> blows(static_cast<std::size_t>(n));
    for (int& count : blows) count = n < 3 ? Draws().Range(2, 4) : 1;

    std::vector<StringFloatPack> targets;
    for (int i = 0; i < n; ++i)
        AddChops(targets, *plates[static_cast<std::size_t>(i)], S, blows[static_cast<std::size_t>(i)]);
    // A strike that reaches no plate would have no blow to strike with.
    if (!targets.empty()) fighter.ContinuityAttack(1, 0.064f, 0.08f, std::move(targets));
    return false;
}

bool Mode_0::PlanPerfectStrike(const StrikeRef& strike) {
    // More than the round holds, so the head-butt breaks every plate of it.
    return PlanHeadButt(*strike, RoundBreakingDamage(CurrentRound()->roundHp));
}

bool Mode_0::PlanFailedStrike(const StrikeRef& strike) {
    Fighter()->attackFinishEvent = [this, strike] { OnAttackLost(*strike); };
    PlanFailedChop(strike);
    return false;
}

// The fighter's events.

void Mode_0::OnAttackBottom(const Strike& strike, const std::string& name, const std::vector<std::string>& values) {
    JudgeStrikeBlow(strike, name, values, "Gaming");
}

void Mode_0::OnAttackFinish(const Strike&) { ShowStrikeProgress(); }

void Mode_0::OnAttackLost(const Strike&) {
    GameFinish(false);
    if (Unit_Ctrl* fighter = Fighter()) fighter->ChangeAnime("HandFail");
    PlayFailVoice();
}

// Judging a blow.

bool Mode_0::AttackJudeg(int damage, const std::string& state, const std::string& type, int count) {
    return JudgeBlow(damage, state, type, count);
}

// After a strike and between rounds.

void Mode_0::NextTime() { Mode_Base::NextTime(); }

void Mode_0::JudgeRound() { JudgeChopRound(true); }

void Mode_0::NextRound() { SlideToNextRound("Gaming"); }

// The end of a level.

void Mode_0::GameFinish(bool result) {
    Mode_Base::GameFinish(result);
    if (StopPlay()) PayLevel(result);
}

void Mode_0::GameSettlement(bool result) { SettleLevel(result); }

void Mode_0::Revive() {
    if (!ReviveInRound("Gaming")) return;
    Unit_Ctrl* fighter = Fighter();
    if (fighter->figure_An) fighter->figure_An->node()->SetLocalPosition(engine::Vector3(0, 0, 0));
    fighter->ChangeAnime("LowChop");
}
