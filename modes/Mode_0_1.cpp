#include "modes/Mode_0_1.h"

#include "actors/Camera_Ctrl.h"
#include "actors/Unit_Ctrl.h"
#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/Require.h"
#include "engine/render/Light.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "flow/GameManager.h"
#include "flow/Shop_Ctrl.h"
#include "flow/Statistics_Ctrl.h"
#include "foundation/DataPacks.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/WholePart.h"
#include "levels/Game_Data.h"
#include "levels/LevelData.h"
#include "modes/ModeScene.h"
#include "player/User_Ctrl.h"
#include "ui/UiManager.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using namespace mode_scene;

constexpr std::string_view kNone = "none";
constexpr std::string_view kDoubleKickLock = "DoubleKick";

// The head-butt leans the figure forward so that the head meets the stack; a failed one leans further.
const engine::Vector3 kHeadButtLean(-0.16f, 0, 0);
const engine::Vector3 kMissedHeadButtLean(-0.25f, 0, 0);
const engine::Vector3 kUpright(0, 0, 0);

// How far from a limb, toward the camera, the focus effect shows.
constexpr float kFocusDistance = 1.6f;

int RoundIndex() { return Game() ? Game()->levelGameData.currentRoundIndex : 0; }
bool IsKickRound(int round) { return round >= Mode_0_1::kKickRound; }

using engine::Lerp;

void Shake(float time, float range, float speed) {
    if (Camera_Ctrl::instance) Camera_Ctrl::instance->Shake(time, range, speed);
}

void SetFigureOffset(Unit_Ctrl& fighter, const engine::Vector3& offset) {
    if (fighter.figure_An) fighter.figure_An->node()->SetLocalPosition(offset);
}

void SetFigureSpeed(Unit_Ctrl& fighter, float speed) {
    if (fighter.figure_An) fighter.figure_An->speed = speed;
}

// The animator "id" the fighter holds while the meter charges, and the one it takes after each strike.
int ChargeId(int round) { return round == 0 ? 2 : (round == 1 ? 3 : 0); }
int ReadyId(int round) { return round == 0 ? 2 : 3; }

}  // namespace

// Showing and starting a level.

void Mode_0_1::GameTopPanelRefresh() {
    if (UiManager* ui = Ui()) {
        ui->SetTopPanel("Mode_0_1");
        ui->RefreshRoundLevelCase_1(ShownLevel(), 0);
        ui->ChangeRoundLevel_1ProgressPerformance(0, 0);
    }
}

void Mode_0_1::GameInit() {
    Mode_0::GameInit();
    if (Unit_Ctrl* fighter = Fighter()) SetFigureOffset(*fighter, kUpright);
    if (UiManager* ui = Ui()) {
        ui->RefreshRoundLevelCase_1(ShownLevel(), 0);
        ui->ChangeRoundLevel_1ProgressPerformance(0, 0);
    }
}

void Mode_0_1::CentredBand() { MiddleRandomRoundData(0, 0, kBandMin, kBandMax); }

void Mode_0_1::GameStart() {
    if (!HasLevelPieces()) return;
    GameManager* game = Game();
    Unit_Ctrl* fighter = Fighter();
    User_Ctrl* user = User_Ctrl::instance;
    // The meter is already up: the top panel of this mode shows it, without its start and maximum labels.
    game->levelGameData.currentLevelIndex = GameLevel();
    game->levelGameData.currentRoundIndex = 0;
    GlideCameraToStand(kCameraGlide, "Gaming");
    game->gameState = GameState::Gaming;
    GameInit();

    CreateLevelFromTable();

    CentredBand();
    successTimes = 0;
    // No round bars here: the three-segment display shows the level's progress instead.
    if (RoundData* round = CurrentRound(); round && round->topAlivePlate())
        game->PlayerUpwardToBoxStep(PointOr(round->topAlivePlate()->top(), engine::Vector3(0, 0, 0)).y);
    if (UiManager* ui = Ui()) {
        ui->SetLevel(user->userData.userLevel);
        ui->SetRoundPointCount(game->currentLevelData.roundCount());
        ui->ChargeForceProgress(0, UserForce(), true);
    }
    fighter->canAttack = false;
    SlideToCurrentRound(kFirstSlide, 0);
    user->viceExperience = user->userData.experience;
    if (Statistics_Ctrl::instance) Statistics_Ctrl::instance->StartGameRecord();

    // The round change needs no hook here; after each strike the fighter takes the ready pose of its action.
    nextRoundEvent.Clear();
    nextTimeEvent = [] {
        Unit_Ctrl* unit = Fighter();
        if (unit && unit->canAttack && unit->figure_An) unit->figure_An->SetInteger("id", ReadyId(RoundIndex()));
    };
    InstallTouchHandler();
}

// The level's layout.

int Mode_0_1::RoundLayoutHp(int, int) const { return kRoundHp; }

const GoodsObjectData* Mode_0_1::RoundPlatformEntry(int roundIndex, const GoodsObjectData& plateEntry) const {
    // The kicked plates stand on edge in a rack of their own.
    if (roundIndex == kKickRound) return Shop_Ctrl::instance ? Shop_Ctrl::instance->platformGoodsDatas[2] : nullptr;
    return Mode_0::RoundPlatformEntry(roundIndex, plateEntry);
}

PlateSate Mode_0_1::RoundPlateSate(int roundIndex) const {
    return IsKickRound(roundIndex) ? PlateSate::Vertical : PlateSate::Horizontal;
}

// The frame.

void Mode_0_1::Charge(Unit_Ctrl& fighter) {
    Mode_0::Charge(fighter);
    if (!fighter.figure_An) return;
    const int round = RoundIndex();
    fighter.figure_An->SetInteger("id", ChargeId(round));
    if (round == 1) SetFigureOffset(fighter, kHeadButtLean);
}

std::string Mode_0_1::JudgeTap(float value) {
    std::string state = KeypadBand(Game()->JudgeSection(value));
    if (state == kNone) return state;
    // Any tap inside the band succeeds; how the success is shown is drawn.
    return std::string(Draws().Range(0, 2) == 0 ? kPerfect : kGood);
}

std::vector<Plate_Ctrl*>& Mode_0_1::SortRoundPlates(RoundData& round) {
    // Plates on edge stand side by side, so the kicks take them along x.
    return IsKickRound(RoundIndex()) ? round.SortByX(false) : round.SortByY(false);
}

// The three strikes.

void Mode_0_1::Kick() {
    Unit_Ctrl* fighter = Fighter();
    REQUIRE_OR_RETURN(fighter);
    fighter->ChangeAnime("Kick");
    fighter->canAttack = false;
}

void Mode_0_1::KickTurn() {
    REQUIRE_OR_RETURN(Tasks());
    Tasks()->KeepTimeDoing(kKickTurn, TaskTime::Game, "KickRoatate", [](float r) {
        if (Unit_Ctrl* fighter = Fighter())
            fighter->node()->SetEulerAngles(engine::Vector3(0, 90 * std::clamp(r / kKickTurn, 0.0f, 1.0f) - 90, 0));
    });
}

bool Mode_0_1::PlanGoodStrike(const StrikeRef& strike) {
    Unit_Ctrl& fighter = *Fighter();
    RoundData& round = *CurrentRound();
    const std::vector<Plate_Ctrl*>& plates = StrikePlates(*strike);
    const int index = strike->round;
    BindSwingSound(fighter);
    if (IsKickRound(index)) fighter.attackReadyEvent = [this](float) { KickTurn(); };
    ++successTimes;
    // A success clears the round: the strike carries all the hit points the round was laid out with.
    currentValue = round.roundHp;
    fighter.damage = round.roundHp;
    const int n = std::clamp(round.JudgeAttackCount(currentValue), 0, static_cast<int>(plates.size()));
    // A strike that reaches no plate would have no blow to strike with.
    if (n == 0) return false;
    if (IsKickRound(index)) {
        DoubleKick(fighter, strike, round.roundHp);
        return false;
    }

    // The frame of the blows: the box steps the fighter stands on lift the references.
    const float S = BoxStepHeight();
    const Game_Data* anchors = Game_Data::instance;
    const Plate_Ctrl& top = *plates.front();
    std::vector<StringFloatPack> targets;
    for (int i = 0; i < n; ++i) {
        const Plate_Ctrl& plate = *plates[static_cast<std::size_t>(i)];
        const float A = PointOr(plate.top(), plate.node()->position()).y;
        const float base = S * static_cast<float>(Game()->GetStepCountByAltitude(A));
        int variant = kLowChop;
        float depth = 0;
        if (index == 0 && A > base + LocalY(anchors->Height_BottomPoint)) {
            // Every high plate is aimed at like the top one.
            variant = kHighChop;
            depth = WorldFrameDepth(WorldY(top.top()), true);
        } else {
            if (index == 1) {
                variant = kHeadButt;
                SetFigureOffset(fighter, kHeadButtLean);
            }
            depth = SwingDepth(A - base, 0, LocalY(anchors->Low_BottomPoint), LocalY(anchors->TopPoint), 0.2f);
        }
        const int blows = Draws().Range(3, 5);
        for (int b = 1; b < blows; ++b) targets.emplace_back("", depth + 0.01f, std::vector<int>{variant});
        targets.emplace_back(std::string(kBroken), depth - 0.01f, std::vector<int>{variant});
    }
    fighter.ContinuityAttack(1, 0.04f, 0.1f, std::move(targets));
    return false;
}

void Mode_0_1::DoubleKick(Unit_Ctrl& fighter, const StrikeRef& strike, int roundHp) {
    GameManager* game = Game();
    // Both kicks are judged as charged blows.
    auto kick = std::make_shared<Strike>(*strike);
    kick->state = std::string(kPerfect);
    BindStrike(fighter, kick);
    BindSwingSound(fighter);
    fighter.damage = CeilWholePart(0.5f * static_cast<float>(roundHp));
    game->HoldSettlement(kDoubleKickLock);
    Kick();
    REQUIRE_OR_RETURN(Tasks());
    Tasks()->WaitTimeToDo(kDoubleKickGap, TaskTime::Game, "Kick", [this, roundHp] {
        if (Unit_Ctrl* unit = Fighter()) unit->damage = roundHp;
        Kick();
        if (GameManager* manager = Game()) manager->ReleaseSettlement(kDoubleKickLock);
    });
}

bool Mode_0_1::PlanPerfectStrike(const StrikeRef& strike) {
    Unit_Ctrl& fighter = *Fighter();
    RoundData& round = *CurrentRound();
    const std::vector<Plate_Ctrl*>& plates = StrikePlates(*strike);
    const int index = strike->round;
    fighter.attackReadyEvent = [this](float t) { BuildUp(t); };
    fighter.attackTopEvent = [this](float t) { Focus(t); };
    fighter.attackFallEvent = [this] {
        FullSwingSound();
        if (Unit_Ctrl* unit = Fighter()) unit->attackFallEvent.Clear();
    };
    fighter.attackBottomEvent.Add(
        [this, strike](const std::string&, const std::vector<std::string>&) { Burst(*strike); });
    ++successTimes;
    currentValue = round.roundHp;
    fighter.damage = round.roundHp;

    // The hand is aimed at the last plate the strike reaches, which is the lowest of the round.
    const int J = std::clamp(round.JudgeAttackCount(currentValue), 0, static_cast<int>(plates.size()) - 1);
    const Plate_Ctrl& aim = *plates[static_cast<std::size_t>(J)];
    const float A = PointOr(aim.top(), aim.node()->position()).y;
    const bool high = index == 0 && InHighFrame(A);
    const int variant = index == 1 ? kHeadButt : (high ? kHighChop : kLowChop);
    const float depth = J > 0 ? WorldFrameDepth(A, high) - 0.01f : 0.0f;
    if (IsKickRound(index)) Kick();
    else fighter.CommonAttack(1, 3, 0.2f, 0.1f, {StringFloatPack(std::string(kBroken), depth, {variant})});
    return true;
}

bool Mode_0_1::PlanFailedStrike(const StrikeRef& strike) {
    Unit_Ctrl& fighter = *Fighter();
    const int index = strike->round;
    BindSwingSound(fighter);
    if (IsKickRound(index)) fighter.attackReadyEvent = [this](float) { KickTurn(); };
    fighter.attackFinishEvent = [this, strike] { OnAttackLost(*strike); };
    DropCoinAtFailedBlow(fighter, strike);

    const Plate_Ctrl& top = *StrikePlates(*strike).front();
    const float A = PointOr(top.top(), top.node()->position()).y;
    const bool high = index == 0 && InHighFrame(A);
    int variant = high ? kHighChop : kLowChop;
    if (index == 1) {
        variant = kHeadButt;
        SetFigureOffset(fighter, kMissedHeadButtLean);
    }
    const float depth = WorldFrameDepth(A, high) + 0.01f;
    if (IsKickRound(index)) Kick();
    else fighter.ContinuityAttack(1, 0.04f, 0.1f, {StringFloatPack("", depth, {variant})});
    return false;
}

// The fighter's events.

void Mode_0_1::OnAttackBottom(const Strike& strike, const std::string& name, const std::vector<std::string>& values) {
    Unit_Ctrl* fighter = Fighter();
    GameManager* game = Game();
    REQUIRE_OR_RETURN(fighter && game);
    Plate_Ctrl* knocked = StrikeTopPlate(strike);
    if (name == kBroken) {
        Plate_Ctrl::PlayKnockVoice(knocked);
        const bool broke = AttackJudeg(fighter->damage, strike.state, std::string(kLastAttack), 0);
        game->MachineShake(0, strike.state == kPerfect ? 2 : (broke ? 1 : 0));
        if (Plate_Ctrl* top = StrikeTopPlate(strike))
            game->CreateCoins(3, PointOr(top->top(), top->node()->position()), 1);
        // The camera never follows the fighter below the ground or far up.
        ReturnCamera(0, 10);
        Shake(0.32f, 0.05f, 8);
        return;
    }
    // The series passes no blow count, so a blow that would finish its plate takes a single hit point.
    if (values.size() >= 2 && AttackJudeg(BlowValue(values, 1), strike.state, std::string(kCurrentAttack), 0))
        game->MachineShake(0, 1);
    Plate_Ctrl::PlayKnockVoice(knocked);
}

void Mode_0_1::OnAttackFinish(const Strike&) {
    GameManager* game = Game();
    Unit_Ctrl* fighter = Fighter();
    REQUIRE_OR_RETURN(game && fighter);
    const LevelData& level = game->currentLevelData;
    // A level without hit points counts as fully destroyed.
    const float alive =
        level.hpCount > 0 ? static_cast<float>(level.plateAliveHpCount()) / static_cast<float>(level.hpCount) : 0.0f;
    if (UiManager* ui = Ui()) ui->ChangeRoundLevel_1ProgressPerformance(RoundIndex() + 1, 1 - alive);
    if (game->gameState == GameState::Gaming) NextTime();
    SetFigureOffset(*fighter, RoundIndex() == 1 ? kHeadButtLean : kUpright);
    if (Tasks()) Tasks()->StopIE("KickRoatate", ToDoType::KeepTimeToDO);
    fighter->node()->SetRotation(engine::Quaternion(1, 0, 0, 0));
}

void Mode_0_1::OnAttackLost(const Strike& strike) {
    GameFinish(false);
    Unit_Ctrl* fighter = Fighter();
    const VoiceGroup* group = Game() ? Game()->sundries.voiceTeam.GetObjectGroup("failAttack") : nullptr;
    const int clips = group ? static_cast<int>(group->voicePacks.size()) : 0;
    int pick = -1;
    float pitch = 1;
    if (strike.round == 0) {
        if (fighter) fighter->ChangeAnime("HandFail");
        if (clips > 0) pick = 0;
    } else {
        if (fighter) {
            fighter->node()->SetRotation(engine::Quaternion(1, 0, 0, 0));
            fighter->ChangeAnime("Fail");
        }
        // The first clip belongs to the hand; head and foot take one of the others, pitched up.
        if (clips > 1) pick = Draws().Range(1, clips);
        pitch = 1.3f;
    }
    if (pick < 0) return;
    const engine::AudioClipRef& clip = group->voicePacks[static_cast<std::size_t>(pick)].voice;
    if (clip) PlayVoice(clip->name + "failAttack", 0.1f, clip, 1, pitch);
}

// The charged strike. t is the wait time the fighter passes: the hold at the top of a charged chop or head-butt,
// or the fixed times the kick animation's key frames pass.

void Mode_0_1::BuildUp(float t) {
    Unit_Ctrl* fighter = Fighter();
    Public_Ctrl* tasks = Tasks();
    REQUIRE_OR_RETURN(fighter && tasks);
    if (IsKickRound(RoundIndex())) {
        // The kick holds its wind-up while the energy gathers at the foot.
        SetFigureSpeed(*fighter, 0);
        Shake(t, 0.032f, 3.2f);
        tasks->WaitTimeToDo(0.01f, TaskTime::Game, "superStarSize", [this, t] {
            if (Unit_Ctrl* unit = Fighter()) ShowFocus(unit->foot(), t);
        });
    } else {
        SetFigureOffset(*fighter, kHeadButtLean);
    }
    // The light dims from 1 to 0.3 over the first half of the wait.
    const float time = t * 0.5f;
    tasks->KeepTimeDoing(time, TaskTime::Game, "Lignt", [time](float r) {
        if (Game() && Game()->mainLight) Game()->mainLight->intensity = Lerp(0.3f, 1, time > 0 ? r / time : 0);
    });
    fighter->attackReadyEvent.Clear();
}

void Mode_0_1::Focus(float t) {
    Unit_Ctrl* fighter = Fighter();
    REQUIRE_OR_RETURN(fighter);
    const int round = RoundIndex();
    if (IsKickRound(round)) {
        KickTurn();
    } else {
        Shake(t, 0.032f, 3.2f);
        if (round == 1) SetFigureOffset(*fighter, kHeadButtLean);
        ShowFocus(round == 0 ? fighter->hand() : fighter->forehead(), t);
    }
    fighter->attackTopEvent.Clear();
}

void Mode_0_1::ShowFocus(engine::Node* from, float t) {
    Unit_Ctrl* fighter = Fighter();
    REQUIRE_OR_RETURN(fighter);
    const engine::Vector3 origin = PointOr(from, fighter->node()->position());
    engine::Vector3 toward(0, 0, -1);
    if (Camera_Ctrl::instance) {
        const engine::Vector3 offset = Camera_Ctrl::instance->node()->position() - origin;
        if (glm::length(offset) > 0) toward = glm::normalize(offset);
    }
    // A dimming still under way when the effect has grown stops there; the effect's end lets the fighter's
    // animation run again.
    ShowFocusEnergy(origin + toward * kFocusDistance, t, true, [] {
        if (Unit_Ctrl* unit = Fighter()) SetFigureSpeed(*unit, 1);
    });
}

void Mode_0_1::Burst(const Strike& strike) {
    Unit_Ctrl* fighter = Fighter();
    GameManager* game = Game();
    REQUIRE_OR_RETURN(fighter && game);
    if (Plate_Ctrl* top = StrikeTopPlate(strike)) game->CreateCoins(3, PointOr(top->top(), top->node()->position()), 2);
    Shake(0.8f, 0.2f, 8);
    if (engine::Node* energy = GameObject("ReleaseEnergy"); energy && Tasks()) {
        energy->SetActive(true);
        energy->SetPosition(PointOr(fighter->forehead(), fighter->node()->position()) + engine::Vector3(0, 0, -1));
        Tasks()->WaitTimeToDo(1, TaskTime::Game, "", [energy] { energy->SetActive(false); });
    }
    // A charged strike judges only its first blow.
    fighter->attackBottomEvent.Clear();
}

// Judging a blow: as in the chop mode, but the low point starts at the ground, the kicks leave the box steps
// alone and there are no round bars to show the blow on.

float Mode_0_1::JudgeLowPointStart(const RoundData&) const { return 0; }

bool Mode_0_1::BreakLowersBoxSteps() const { return !IsKickRound(RoundIndex()); }

void Mode_0_1::ShowBlowOnRoundBar(int, const RoundData&, engine::Vector2, int, std::string_view) {}

// After a strike and between rounds.

void Mode_0_1::NextTime() {
    Mode_0::NextTime();
    CentredBand();
    // A success always clears the round, so the round is judged at once.
    JudgeRound();
}

void Mode_0_1::NextRound() {
    ChopMode::NextRound();
    PlaceFighterForRound();
}

void Mode_0_1::PlaceFighterForRound() {
    GameManager* game = Game();
    REQUIRE_OR_RETURN(game);
    if (IsKickRound(RoundIndex())) {
        game->BrokenBoxStepByAltitude(0);
        return;
    }
    const RoundData* round = CurrentRound();
    if (const Plate_Ctrl* top = round ? round->topAlivePlate() : nullptr)
        game->PlayerUpwardToBoxStep(WorldY(top->GetTop(top->stateIndex)));
}

void Mode_0_1::Revive() {
    Mode_0::Revive();
    if (Unit_Ctrl* fighter = Fighter()) {
        static constexpr std::string_view kPoses[] = {"LowChop", "HeadButt", "Kick"};
        fighter->ChangeAnime(kPoses[std::clamp(RoundIndex(), 0, kKickRound)]);
    }
    CentredBand();
}
