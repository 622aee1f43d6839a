#include "modes/Mode_0_Plus.h"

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
// The name of the last blow on a plate.
constexpr std::string_view kBroken = "broken";
// The swing variant of a head-butt blow.
constexpr int kHeadButt = 2;

// Animator "id" of the two actions' ready poses.
constexpr int kChopPose = 2;
constexpr int kHeadButtPose = 3;

// The depth of a blow: how far down the swing the hand stops, from the height `A` of the plate top above the
// bottom reference `bottom` (raised by the box steps the fighter stands on, `lift`), over the frame from the
// bottom reference up to `top`, scaled by `factor`. A frame without height gives 0.
float Depth(float A, float lift, float bottom, float top, float factor) {
    const float span = top - bottom;
    return span != 0 ? (A - (lift + bottom)) / span * factor : 0.0f;
}

}  // namespace

// Showing and starting a level.

void Mode_0_Plus::GameTopPanelRefresh() {
    if (UiManager* ui = Ui()) {
        ui->SetTopPanel("Plus");
        ui->RefreshRoundLevelCase(ShownLevel(), 0);
    }
}

void Mode_0_Plus::GameInit() { InitChopLevel(); }

void Mode_0_Plus::GameStart() {
    GameManager* game = Game();
    Unit_Ctrl* fighter = Fighter();
    if (!game || !fighter || !User_Ctrl::instance) {
        engine::Debug::LogWarning("{}: a level needs GameManager, User_Ctrl and the fighter", type().name);
        return;
    }
    SetElementActive("Game_Panel", "Force_Progress", true);
    game->levelGameData.Reset(GameLevel());
    GlideCameraToStand(kCameraGlide, "Gaming");
    game->gameState = GameState::Gaming;
    GameInit();

    CreateLevelFromTable();
    SetRoundData(kAnyRoundLevel);
    successTimes = 0;
    // No bars of its own: the bars an earlier level left (hidden with its things) are set for this level's rounds.
    ShowLevelCases(false);
    StartFirstRound();
    InstallTouchHandler();
    SetActionPose();
}

void Mode_0_Plus::SetActionPose() const {
    Unit_Ctrl* fighter = Fighter();
    if (!fighter || !fighter->figure_An) return;
    const bool headButt = IsHeadButtLevel();
    fighter->figure_An->node()->SetLocalPosition(engine::Vector3(headButt ? kHeadButtOffset : 0, 0, 0));
    fighter->figure_An->SetInteger("id", headButt ? kHeadButtPose : kChopPose);
}

// The level's layout.

void Mode_0_Plus::CreateLevel(const LevelData& levelData) { CreateChopLevel(levelData); }

// Bands.

void Mode_0_Plus::SetRoundData(int) {
    const int k = Draws().Range(0, 3);
    if (k == 2) {
        RandomRoundData(0.4f, 1, 0.06f, 0.1f, 0.048f, 0.65f, 0, 0, 0, 0);
    } else if (k == 1 || GameLevel() <= 9) {
        RandomRoundData(0.5f, 1, 0.06f, 0.1f, 0.032f, 0.5f, 0, 0, 0, 0);
    } else {
        RandomRoundData(0.4f, 2, 0.04f, 0.08f, 0.016f, 0.65f, 0, 0, 0, 0);
    }
}

// The frame.

void Mode_0_Plus::GameRun() {
    GameManager* game = Game();
    Unit_Ctrl* fighter = Fighter();
    if (!game || !fighter) return;
    if (game->gameState == GameState::Gaming) {
        if (MeterRuns(*fighter)) Charge(*fighter);
        if (game->isTap) {
            if (forceTime < kTapLock || !fighter->canAttack) return;
            TakeTap(*fighter);
        }
    }
    fighter->UnitUpdate();
}

std::string Mode_0_Plus::JudgeTap(float value) const {
    std::string state = KeypadBand(Game()->JudgeSection(value));
    if (backEndMode == kGood || backEndMode == kPerfect) state = backEndMode;
    return state;
}

void Mode_0_Plus::TakeTap(Unit_Ctrl& fighter) {
    GameManager* game = Game();
    const float v = std::clamp(fighter.chargeForce, 0.0f, 1.0f);
    auto strike = std::make_shared<Strike>();
    strike->round = game->levelGameData.currentRoundIndex;
    if (RoundData* round = CurrentRound()) SortRoundPlates(*round);
    strike->state = JudgeTap(v);
    if (UiManager* ui = Ui()) ui->ShowTapBand(strike->state);
    engine::Debug::Log("Tap at {:.3f}: {}", v, strike->state);
    game->CountStrike(strike->state);
    // The meter decides only the band: the strike carries every hit point still standing in the level.
    currentValue = game->currentLevelData.plateAliveHpCount();
    // A round without plates takes no strike, whatever the band.
    if (StrikePlates(*strike).empty()) return;

    BindStrike(fighter, strike);
    bool zoom = false;
    if (strike->state == kGood) zoom = PlanGoodStrike(strike);
    else if (strike->state == kPerfect) zoom = PlanPerfectStrike(strike);
    else zoom = PlanFailedStrike(strike);
    if (UiManager* ui = Ui()) ui->ChargeForceProgressText(static_cast<float>(currentValue), zoom);
    engine::Debug::Log("Strike planned: {}, {} left", strike->state, currentValue);
}

void Mode_0_Plus::BindStrike(Unit_Ctrl& fighter, const StrikeRef& strike) {
    fighter.attackFallEvent = [this] { CommonSwingSound(); };
    fighter.attackBottomEvent = [this, strike](const std::string& name, const std::vector<std::string>& values) {
        OnAttackBottom(*strike, name, values);
    };
    fighter.attackFinishEvent = [this] { ShowStrikeProgress(); };
}

// The three strikes.

bool Mode_0_Plus::PlanGoodStrike(const StrikeRef& strike) {
    Unit_Ctrl& fighter = *Fighter();
    RoundData& round = *CurrentRound();
    const std::vector<Plate_Ctrl*>& plates = StrikePlates(*strike);
    ++successTimes;
    fighter.damage = currentValue;
    // The strike value is at least the round's hit points, so the strike reaches every plate of the round.
    const int n = std::clamp(round.JudgeAttackCount(currentValue), 0, static_cast<int>(plates.size()));

    // The frame of the blows: the box steps the fighter stands on lift the low and high references.
    const float S = BoxStepHeight();
    const Game_Data* anchors = Game_Data::instance;
    // A wide strike in a head-butt level is one head-butt per plate; anything else is made of chops.
    const bool headButts = n >= 3 && IsHeadButtLevel();
    if (headButts && fighter.figure_An)
        fighter.figure_An->node()->SetLocalPosition(engine::Vector3(kHeadButtOffset, 0, 0));

    std::vector<StringFloatPack> targets;
    for (int i = 0; i < n; ++i) {
        const Plate_Ctrl& plate = *plates[static_cast<std::size_t>(i)];
        if (!headButts) {
            AddChops(targets, plate, S, n < 3 ? Draws().Range(2, 4) : 1);
            continue;
        }
        const int hp = plate.hp;
        const float A = PointOr(plate.GetTopByHp(hp), plate.node()->position()).y;
        const float base = S * static_cast<float>(Game()->GetStepCountByAltitude(A));
        const float depth = Depth(A, base, LocalY(anchors->Low_BottomPoint), LocalY(anchors->TopPoint), 0.32f) - 0.01f;
        targets.emplace_back(std::string(kBroken), depth, std::vector<int>{kHeadButt, hp});
    }
    // A strike that reaches no plate would have no blow to strike with.
    if (!targets.empty()) fighter.ContinuityAttack(1, 0.064f, 0.08f, std::move(targets));
    return false;
}

bool Mode_0_Plus::PlanPerfectStrike(const StrikeRef& strike) {
    // The head-butt spends a multiple of the force from the top plate down, so it may leave plates standing. It
    // is aimed at the first plate the strike value alone would not reach: with this strike value, the lowest one.
    return PlanHeadButt(*strike, WholePart(static_cast<float>(UserForce()) * kPerfectForceFactor));
}

bool Mode_0_Plus::PlanFailedStrike(const StrikeRef& strike) {
    Fighter()->attackFinishEvent = [this] { OnAttackLost(); };
    PlanFailedChop(strike);
    return false;
}

// The fighter's events.

void Mode_0_Plus::OnAttackBottom(const Strike& strike, const std::string& name,
                                 const std::vector<std::string>& values) {
    JudgeStrikeBlow(strike, name, values, "Gaming");
}

void Mode_0_Plus::OnAttackLost() {
    GameFinish(false);
    if (Unit_Ctrl* fighter = Fighter()) fighter->ChangeAnime("HandFail");
    PlayFailVoice();
}

// Judging a blow.

bool Mode_0_Plus::AttackJudeg(int damage, const std::string& state, const std::string& type, int count) {
    return JudgeBlow(damage, state, type, count);
}

// After a strike and between rounds.

void Mode_0_Plus::NextTime() { Mode_Base::NextTime(); }

void Mode_0_Plus::JudgeRound() { JudgeChopRound(true); }

void Mode_0_Plus::NextRound() { SlideToNextRound("Gaming"); }

// The end of a level.

void Mode_0_Plus::GameFinish(bool result) {
    Mode_Base::GameFinish(result);
    if (!StopPlay()) return;
    // The next level of this mode is played with the other action.
    if (result) ++playerActionIndex;
    PayLevel(result);
}

void Mode_0_Plus::GameSettlement(bool result) { SettleLevel(result); }

void Mode_0_Plus::Revive() {
    if (ReviveInRound("Gaming")) SetActionPose();
}
