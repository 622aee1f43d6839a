/*
 * Runs a level in which the fighter chops through stacks of plates round by round. GameStart
 * builds the level and slides the first platform in; GameRun advances the meter and turns a tap
 * into a shared Strike record, whose band picks the good, perfect or failed plan. The plan queues
 * blows, and the fighter's events lead back through JudgeStrikeBlow to JudgeBlow, which deals the
 * damage. JudgeChopRound then starts the wait for the next round or finishes the level. The steps
 * share forceTime, currentValue, fighter.damage and the round index in levelGameData.
 */
#include "modes/ChopMode.h"

#include "actors/Camera_Ctrl.h"
#include "actors/Player_Data.h"
#include "actors/Unit_Ctrl.h"
#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/Require.h"
#include "engine/input/Input.h"
#include "engine/render/Light.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "flow/GameManager.h"
#include "flow/Shop_Ctrl.h"
#include "flow/Statistics_Ctrl.h"
#include "foundation/DataPacks.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/Touch_Ctrl.h"
#include "foundation/WholePart.h"
#include "levels/Game_Data.h"
#include "levels/LevelData.h"
#include "levels/LevelDataConfig.h"
#include "modes/ModeScene.h"
#include "player/Formula_Data.h"
#include "player/User_Ctrl.h"
#include "ui/UiManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using engine::Lerp;
using namespace mode_scene;

}  // namespace

// The slots of the chop sequence.

void ChopMode::GameTopPanelRefresh() {
    if (UiManager* ui = Ui()) {
        ui->SetTopPanel(TopPanel());
        ui->RefreshRoundLevelCase(ShownLevel(), 0);
    }
}

void ChopMode::GameInit() { InitChopLevel(); }

// GameStart asks this before it changes anything, because it dereferences the game and the fighter
// straight afterwards. A missing piece costs one warning and the level is not started.
bool ChopMode::HasLevelPieces() const {
    if (Game() && Fighter() && User_Ctrl::instance) return true;
    engine::Debug::LogWarning("{}: a level needs GameManager, User_Ctrl and the fighter", type().name);
    return false;
}

void ChopMode::GameStart() {
    if (!HasLevelPieces()) return;
    GameManager* game = Game();
    Unit_Ctrl* fighter = Fighter();
    SetElementActive("Game_Panel", "Force_Progress", true);
    // Reset puts the round index back to 0, so it has to come before ShowLevelCases and
    // StartFirstRound, which both read it. The level itself is built after GameInit, and the bars
    // and the first slide need the finished rounds.
    game->levelGameData.Reset(GameLevel());
    GlideCameraToStand(kCameraGlide, Stand());
    game->gameState = GameState::Gaming;
    GameInit();

    CreateLevelFromTable();
    SetRoundData(kAnyRoundLevel);
    // Counts the good and perfect strikes of this level. SettleLevel offers a revive when the
    // count is above 1; a revive does not reset it, so strikes made before the revive still count.
    successTimes = 0;
    ShowLevelCases(MakesRoundBars());
    StartFirstRound();
    PrepareInput();
    TakeStartPose(*fighter);
}

// Used at the start of a level and after a revive. Zeroing the figure's local position takes back
// the -0.16 shift that BuildUp gives it for a head-butt, in case the strike's finish handler has
// not done so.
void ChopMode::TakeStartPose(Unit_Ctrl& fighter) {
    if (fighter.figure_An) fighter.figure_An->node()->SetLocalPosition(engine::Vector3(0, 0, 0));
    fighter.ChangeAnime("LowChop");
}

void ChopMode::CreateLevel(const LevelData& levelData) { CreateChopLevel(levelData); }

void ChopMode::GameRun() {
    GameManager* game = Game();
    Unit_Ctrl* fighter = Fighter();
    REQUIRE_OR_RETURN(game && fighter);
    if (game->gameState == GameState::Gaming) {
        // The meter moves before the tap is read, so a tap is handled after this frame's charge.
        // Outside the Gaming state neither happens, but the fighter's own update still runs.
        if (MeterRuns(*fighter)) Charge(*fighter);
        if (game->isTap) {
            if (!TapReady(*fighter)) return;
            TakeTap(*fighter);
        }
    }
    fighter->UnitUpdate();
}

// forceTime goes back to 0 at level start, on a round change and on a revive, and isTap stays true
// while a finger is down. The kTapLock limit therefore keeps a finger held across one of these
// moments from striking at once.
bool ChopMode::TapReady(const Unit_Ctrl& fighter) const {
    // A held finger strikes once the strike under way has ended, even where the mode lets the meter run before
    // that.
    return forceTime >= kTapLock && fighter.canAttack && !fighter.IsStriking();
}

bool ChopMode::AttackJudeg(int damage, const std::string& state, const std::string& type, int count) {
    return JudgeBlow(damage, state, type, count);
}

// Passes true because a last round found without live plates counts as won. A loss takes another
// way: OnAttackLost calls GameFinish(false) directly.
void ChopMode::JudgeRound() { JudgeChopRound(true); }

void ChopMode::NextRound() { SlideToNextRound(Stand()); }

void ChopMode::GameFinish(bool result) {
    Mode_Base::GameFinish(result);
    // The payment depends on StopPlay returning true, and the base part has to run before it. The
    // settlement panel is a separate step, reached through GameSettlement.
    if (StopPlay()) PayLevel(result);
}

void ChopMode::GameSettlement(bool result) { SettleLevel(result); }

void ChopMode::Revive() {
    // ReviveInRound returns true only after it has found a fighter, which is what makes the
    // dereference valid here.
    if (ReviveInRound(Stand())) TakeStartPose(*Fighter());
}

// The tap and the three strikes.

std::string ChopMode::JudgeTap(float value) {
    // Three sources in rising priority: the meter's band, a keypad key pressed in this frame, and
    // backEndMode. backEndMode counts only when it holds the good or perfect band name; other
    // contents leave the earlier result standing.
    std::string state = KeypadBand(Game()->JudgeSection(value));
    if (backEndMode == kGood || backEndMode == kPerfect) state = backEndMode;
    return state;
}

// Scales the meter to the user's force: a meter value of 0.5 with a force of 200 gives a strike of
// 100. The good strike uses the result as damage, the perfect one merely to choose the plate it
// aims at.
int ChopMode::StrikeValue(float meterValue) const { return WholePart(meterValue * static_cast<float>(UserForce())); }

void ChopMode::TakeTap(Unit_Ctrl& fighter) {
    GameManager* game = Game();
    const float v = std::clamp(fighter.chargeForce, 0.0f, 1.0f);
    auto strike = std::make_shared<Strike>();
    // The strike remembers its round by index. Its handlers fire later and look the plates up
    // through this index, so they stay with the round that was tapped.
    strike->round = game->levelGameData.currentRoundIndex;
    // Sorting comes before planning because the planners and StrikeTopPlate take the front of the
    // list as the top plate, and the attack count is applied to the list from its front.
    if (RoundData* round = CurrentRound()) SortRoundPlates(*round);
    strike->state = JudgeTap(v);
    if (UiManager* ui = Ui(); ui && ShowsTapBand()) ui->ShowTapBand(strike->state);
    currentValue = StrikeValue(v);
    strike->value = currentValue;
    engine::Debug::Log("Tap at {:.3f}: {}", v, strike->state);
    game->CountStrike(strike->state);
    // A round without plates takes no strike, whatever the band.
    if (StrikePlates(*strike).empty()) return;

    // The general handlers go in first, since the planners then add to them or replace some of
    // them. Binding after planning would wipe out what the plan has installed.
    BindStrike(fighter, strike);
    bool zoom = false;
    if (strike->state == kGood) zoom = PlanGoodStrike(strike);
    else if (strike->state == kPerfect) zoom = PlanPerfectStrike(strike);
    else zoom = PlanFailedStrike(strike);
    if (UiManager* ui = Ui()) ui->ChargeForceProgressText(static_cast<float>(currentValue), zoom);
}

void ChopMode::PrecisionBands() {
    // Range leaves out its upper end, so k is 0, 1 or 2. A 2 picks the first set at every level.
    // Up to level 9 both other draws give the second set; from level 10 on, 1 gives the second set
    // and 0 the third.
    const int k = Draws().Range(0, 3);
    if (k == 2) {
        RandomRoundData(0.4f, 1, 0.06f, 0.1f, 0.048f, 0.65f, 0, 0, 0, 0);
    } else if (k == 1 || GameLevel() <= 9) {
        RandomRoundData(0.5f, 1, 0.06f, 0.1f, 0.032f, 0.5f, 0, 0, 0, 0);
    } else {
        RandomRoundData(0.4f, 2, 0.04f, 0.08f, 0.016f, 0.65f, 0, 0, 0, 0);
    }
}

int ChopMode::StandingHp() { return Game() ? Game()->currentLevelData.plateAliveHpCount() : 0; }

int ChopMode::ForcedPerfectDamage() { return WholePart(static_cast<float>(UserForce()) * kForcedPerfectFactor); }

// Assignment drops the handlers that the previous strike left on these three events. The lambdas
// hold the Strike by shared pointer, so it outlives TakeTap for as long as a handler may still
// need it. attackReadyEvent and attackTopEvent are not touched here; the head-butt clears those
// itself.
void ChopMode::BindStrike(Unit_Ctrl& fighter, const StrikeRef& strike) {
    fighter.attackFallEvent = [this] { CommonSwingSound(); };
    fighter.attackBottomEvent = [this, strike](const std::string& name, const std::vector<std::string>& values) {
        OnAttackBottom(*strike, name, values);
    };
    fighter.attackFinishEvent = [this, strike] { OnAttackFinish(*strike); };
}

// Builds the blows for the first n plates, from the front of the list. The caller must keep n
// within the size of the list, as PlanGoodStrike does with its clamp.
std::vector<StringFloatPack> ChopMode::ChopSeries(const std::vector<Plate_Ctrl*>& plates, int n) {
    // The frame of the blows: the box steps the fighter stands on lift the low and high references.
    const float S = BoxStepHeight();
    std::vector<StringFloatPack> targets;
    // With one or two plates, each gets 2 or 3 blows, because Range(2, 4) leaves out 4; from three
    // plates on, each gets a single one. Two plates thus take 4 to 6 blows, five plates take 5.
    for (int i = 0; i < n; ++i)
        AddChops(targets, *plates[static_cast<std::size_t>(i)], S, n < 3 ? Draws().Range(2, 4) : 1);
    return targets;
}

bool ChopMode::PlanGoodStrike(const StrikeRef& strike) {
    Unit_Ctrl& fighter = *Fighter();
    RoundData& round = *CurrentRound();
    const std::vector<Plate_Ctrl*>& plates = StrikePlates(*strike);
    ++successTimes;
    // This is the budget of the whole strike. JudgeBlow subtracts what each blow deals, and what
    // is left passes to the following blows, so it must be set before the attack starts.
    fighter.damage = currentValue;
    const int n = std::clamp(round.JudgeAttackCount(currentValue), 0, static_cast<int>(plates.size()));
    std::vector<StringFloatPack> targets = GoodStrikeBlows(plates, n);
    // A strike that reaches no plate would have no blow to strike with.
    if (!targets.empty()) fighter.ContinuityAttack(1, 0.064f, 0.08f, std::move(targets));
    // The return value of the planners is the zoom flag for the force text; of the three plans
    // only the perfect one returns true.
    return false;
}

std::vector<StringFloatPack> ChopMode::GoodStrikeBlows(const std::vector<Plate_Ctrl*>& plates, int n) {
    return ChopSeries(plates, n);
}

// A missing round counts as 0 hit points, for which RoundBreakingDamage still gives 9, so the
// damage is positive in either case.
int ChopMode::PerfectDamage() const {
    const RoundData* round = CurrentRound();
    return RoundBreakingDamage(round ? round->roundHp : 0);
}

bool ChopMode::PlanPerfectStrike(const StrikeRef& strike) { return PlanHeadButt(*strike, PerfectDamage()); }

bool ChopMode::PlanFailedStrike(const StrikeRef& strike) {
    // Replaces the finish handler that BindStrike has just set, so a failed strike ends in
    // OnAttackLost instead of the usual progress update. The bottom handler stays, and
    // PlanFailedChop adds to it.
    Fighter()->attackFinishEvent = [this, strike] { OnAttackLost(*strike); };
    PlanFailedChop(strike);
    return false;
}

void ChopMode::OnAttackBottom(const Strike& strike, const std::string& name, const std::vector<std::string>& values) {
    JudgeStrikeBlow(strike, name, values, Stand());
}

void ChopMode::OnAttackFinish(const Strike&) { ShowStrikeProgress(); }

// One failed strike loses the level, whatever round it falls in and however many plates are left.
void ChopMode::OnAttackLost(const Strike&) {
    GameFinish(false);
    if (Unit_Ctrl* fighter = Fighter()) fighter->ChangeAnime("HandFail");
    PlayFailVoice();
}

// The strike context.

const std::vector<Plate_Ctrl*>& ChopMode::StrikePlates(const Strike& strike) const {
    // The function returns a reference, so it needs an empty list that outlives the call for the
    // case without a game or round. Otherwise the result is the round's live list, not a copy:
    // plates added, removed or reordered later show up in it.
    static const std::vector<Plate_Ctrl*> none;
    RoundData* round = Game() ? Game()->currentLevelData.GetRound(strike.round) : nullptr;
    return round ? round->plate_Ctrls : none;
}

// A missing cell and one that does not parse both read as 0. JudgeBlow relies on this for its
// count, where 0 means that no share of the plate was given.
int ChopMode::BlowValue(const std::vector<std::string>& values, std::size_t index) {
    if (index >= values.size()) return 0;
    return ParseIntCell(values[index]).value_or(0);
}

Plate_Ctrl* ChopMode::StrikeTopPlate(const Strike& strike) const {
    const std::vector<Plate_Ctrl*>& plates = StrikePlates(strike);
    return plates.empty() ? nullptr : plates.front();
}

std::vector<Plate_Ctrl*>& ChopMode::SortRoundPlates(RoundData& round) { return round.SortByY(false); }

// Keypad 1, 2 and 3 force the bands none, good and perfect when pressed in the very frame of the
// tap. TakeTap plans "none" as a failed strike, because it is neither good nor perfect. Without a
// key or an input service the given band is kept.
std::string ChopMode::KeypadBand(std::string state) const {
    const engine::Input* input = world()->GetService<engine::Input>();
    REQUIRE_OR_RETURN(input, state);
    if (input->GetKeyDown(engine::KeyCode::Keypad1)) return "none";
    if (input->GetKeyDown(engine::KeyCode::Keypad2)) return std::string(kGood);
    if (input->GetKeyDown(engine::KeyCode::Keypad3)) return std::string(kPerfect);
    return state;
}

// Starting a level and the rounds.

void ChopMode::CreateLevelFromTable() {
    const LevelDataConfig* table = LevelDataConfig::instance;
    const LevelData* row = nullptr;
    // Beyond the table's range a random row is played in place of the current one, so levels go on
    // after the table ends.
    if (table) row = table->isOutOfLevelRange() ? table->randomLevel() : table->currenLevel();
    if (!row) engine::Debug::LogWarning("{}: no level row to play; the level is built without rounds", type().name);
    // CreateLevel is called even without a row: the empty LevelData still goes through
    // ClearLiveLevel, so the rounds of the level before do not stay behind.
    CreateLevel(row ? *row : LevelData{});
}

// Integer division, so the remainder is dropped: 100 hit points over 3 rounds give 33 each. A
// level without rounds gives 0 instead of dividing by 0.
int ChopMode::RoundLayoutHp(int levelHp, int roundCount) const { return roundCount > 0 ? levelHp / roundCount : 0; }

const GoodsObjectData* ChopMode::RoundPlatformEntry(int, const GoodsObjectData& plateEntry) const {
    const Shop_Ctrl* shop = Shop_Ctrl::instance;
    REQUIRE_OR_RETURN(shop, nullptr);
    // The first whole number of a plate's catalogue entry is the index of its platform. An entry
    // without numbers falls back to index 0.
    const int index = plateEntry.intValues.Count() > 0 ? plateEntry.intValues[0] : 0;
    return shop->platformGoodsDatas[index];
}

PlateSate ChopMode::RoundPlateSate(int) const { return PlateSate::Horizontal; }

void ChopMode::CreateChopLevel(const LevelData& levelData) {
    GameManager* game = Game();
    REQUIRE_OR_RETURN(game);
    // The live level is cleared before the first round is added, because the loop below appends to
    // currentLevelData.roundPacks and would otherwise add to the old rounds.
    ClearLiveLevel(levelData);

    const int hp = Formula_Data::GetLevelHp(GameLevel());
    const int rounds = levelData.roundCount();
    const Shop_Ctrl* shop = Shop_Ctrl::instance;
    for (int i = 0; i < rounds; ++i) {
        const RoundData& tableRound = levelData.roundPacks[static_cast<std::size_t>(i)];
        // The live round is added before the templates are checked. A round that is skipped below
        // still takes its place, so live rounds keep the same indexes as the table rows. Such a
        // round has no plates and is judged as soon as its slide ends.
        game->currentLevelData.roundPacks.emplace_back();
        const GoodsObjectData* plateEntry = PlateEntry(tableRound.name);
        const GoodsObjectData* platformEntry = plateEntry ? RoundPlatformEntry(i, *plateEntry) : nullptr;
        if (!platformEntry && shop) {
            engine::Debug::LogWarning("{}: the platform of round {} is not in the catalogue; its first entry stands in",
                                      type().name, i);
            platformEntry = shop->platformGoodsDatas[0];
        }
        if (!plateEntry || !plateEntry->goodsObject || !platformEntry || !platformEntry->goodsObject) {
            engine::Debug::LogWarning("{}: round {} has no plate or platform template and stays empty", type().name, i);
            continue;
        }
        CreatePlatform(*plateEntry->goodsObject, *platformEntry->goodsObject, i, tableRound.count,
                       RoundLayoutHp(hp, rounds), RoundPlateSate(i));
    }
    // Summed from the plates that were really built, not taken from the formula. Division
    // remainders and skipped rounds would otherwise leave ShowStrikeProgress measuring against hit
    // points that no plate has.
    game->currentLevelData.hpCount = game->currentLevelData.plateHpCount();
}

void ChopMode::ShowLevelCases(bool createBars) {
    GameManager* game = Game();
    UiManager* ui = Ui();
    REQUIRE_OR_RETURN(game && ui && User_Ctrl::instance);
    const LevelData& level = game->currentLevelData;
    if (createBars) ui->CreatRoundHpProgresses(level.roundCount());
    for (int i = 0; i < static_cast<int>(ui->hpProgresses.size()); ++i) {
        // Suppose there are five bars and the level has three rounds. With createBars the last two
        // are set to 0; without it they are left alone. Bars that belong to a round are refilled
        // in both cases.
        const RoundData* round = level.GetRound(i);
        // Bars beyond this level's rounds that another level left stay as they are.
        if (round || createBars) ui->InitRoundHpProgresses(i, 1, round ? round->roundHp : 0);
    }
    ui->MoveRoundHpProgressCase(game->levelGameData.currentRoundIndex);
    ui->ChangeRoundLevelProgressPerformance(0);
    ui->SetLevel(User_Ctrl::instance->userData.userLevel);
    ui->SetRoundPointCount(level.roundCount());
    ui->ChargeForceProgress(0, UserForce(), true);
}

void ChopMode::StartFirstRound() {
    GameManager* game = Game();
    Unit_Ctrl* fighter = Fighter();
    REQUIRE_OR_RETURN(game && fighter && User_Ctrl::instance);
    // Blocks taps and, through MeterRuns, the meter as well, until the end callback of the slide
    // sets it back to true.
    fighter->canAttack = false;
    // The fighter is lifted to the height of the first stack before the platform slides in. A
    // round without a live plate gives no height to aim for, so the step is left out.
    if (RoundData* round = CurrentRound(); round && round->topAlivePlate())
        game->PlayerUpwardToBoxStep(WorldY(round->topAlivePlate()->top()));
    SlideToCurrentRound(kFirstSlide, 0);

    // Takes a copy of the stored experience at the start of the level. PayLevel hands this copy
    // and the stored value to the UI when the level is lost.
    User_Ctrl::instance->viceExperience = User_Ctrl::instance->userData.experience;
    if (Statistics_Ctrl::instance) Statistics_Ctrl::instance->StartGameRecord();
}

// Puts the platform row at its menu position, from which the first slide pulls it in. A revive
// calls Mode_Base::GameInit instead of this method, since the row must then stay at the current
// round.
void ChopMode::InitChopLevel() {
    forceTime = 0;
    Mode_Base::GameInit();
    if (Game_Data::instance && Game_Data::instance->platform_Case)
        Game_Data::instance->platform_Case->SetPosition(engine::Vector3(kMenuPlatformX, 0, 0));
    if (UiManager* ui = Ui()) {
        ui->ChangeRoundLevelProgressPerformance(0);
        ui->ClearRoundPoint();
        ui->ChargeForceProgress(0, UserForce(), false);
    }
}

void ChopMode::InstallTouchHandler() {
    GameManager* game = Game();
    REQUIRE_OR_RETURN(game && game->touch_Ctrl);
    // The handler captures nothing and looks the manager up on each touch, so it does not depend
    // on this mode staying alive. Only the beginning and the end of a touch change isTap; it stays
    // true while the finger rests or moves.
    game->touch_Ctrl->onTouched = [](int, TouchBaseType touchType, engine::Vector3, float) {
        GameManager* manager = GameManager::instance;
        REQUIRE_OR_RETURN(manager);
        if (touchType == TouchBaseType::TouchBegan) manager->isTap = true;
        else if (touchType == TouchBaseType::TouchFinished) manager->isTap = false;
    };
}

// Moves the whole platform row so that the current round's platform comes to rest in front of the
// fighter. The callback's r is the time still left: it runs down to 0, where p is 0 and the row
// sits exactly on its rest position.
void ChopMode::SlideToCurrentRound(float time, int State) {
    Public_Ctrl* tasks = Tasks();
    REQUIRE_OR_RETURN(tasks);
    tasks->KeepTimeDoing(
        time, State, "NextRound",
        [](float r) {
            GameManager* game = Game();
            engine::Node* row = Game_Data::instance ? Game_Data::instance->platform_Case : nullptr;
            REQUIRE_OR_RETURN(game && row);
            // The index is read again in every step, so the slide follows the round that is
            // current at that time. In a level without rounds the check below does not stop it,
            // and the row still moves to the place of index 0.
            const int index = game->levelGameData.currentRoundIndex;
            // A round past the end of the level has no platform to slide to.
            if (index >= game->currentLevelData.roundCount() && game->currentLevelData.roundCount() > 0) return;
            // Platforms stand kPlatformSpacing apart, so the row has to move left by that much per
            // round: round 2 rests at two spacings plus the fixed offset, on the negative x side.
            const engine::Vector3 rest(-(kPlatformSpacing * static_cast<float>(index) + kPlatformRestOffset), 0, 0);
            // The row is re-read every step, so it closes in fast at first and lands exactly at the end.
            const float p = std::clamp(r / kSlideMove, 0.0f, 1.0f);
            row->SetPosition(rest + (row->position() - rest) * p);
        },
        [this] {
            // Attacks are allowed before the round is judged. An empty round then runs through
            // JudgeRound and on to the next slide, so a run of empty rounds passes by itself until
            // a playable round or the end of the level is reached.
            if (Unit_Ctrl* fighter = Fighter()) fighter->canAttack = true;
            // Nothing can break in a round without live plates, so no break watcher would ever judge it.
            if (!RoundHasLivePlate(CurrentRound())) JudgeRound();
        });
}

void ChopMode::JudgeChopRound(bool won) {
    GameManager* game = Game();
    REQUIRE_OR_RETURN(game);
    // A round with a live plate is not over, so early or repeated calls have no effect. The flag
    // won matters in the last round alone; an earlier one simply leads on to the next.
    if (RoundHasLivePlate(CurrentRound())) return;
    // The last round ends the level once; later calls of the same strike find it finished.
    if (IsLastRound()) {
        if (!game->isGameFinish) GameFinish(won);
        return;
    }
    forceTime = 0;
    if (UiManager* ui = Ui()) ui->ChargeForceProgress(0, UserForce(), true);
    // A repeated call restarts the same wait, so the round advances once.
    if (Tasks()) Tasks()->WaitTimeToDo(kRoundDelay, TaskTime::Game, "NextRound", [this] { NextRound(); });
}

void ChopMode::SlideToNextRound(std::string_view stand) {
    // The base step comes first, because the slide, the round activation and the bar position
    // below all work on the round that is current after it.
    Mode_Base::NextRound();
    // JudgeChopRound has already set this to 0, but the meter can run on during the kRoundDelay
    // wait, so it is set back again when the round really changes.
    forceTime = 0;
    if (UiManager* ui = Ui()) ui->ChargeForceProgress(0, UserForce(), true);
    SlideToCurrentRound(kRoundSlide, 2);
    if (RoundData* round = CurrentRound()) round->SetActive(true);
    GameManager* game = Game();
    if (UiManager* ui = Ui()) ui->NextRoundPoint();
    GlideCameraToStand(kCameraGlide, stand);
    if (UiManager* ui = Ui(); ui && game) ui->MoveRoundHpProgressCase(game->levelGameData.currentRoundIndex);
}

// The camera after a blow.

void ChopMode::ReturnCamera(float lowestY, float highestY) { ReturnCameraToStand("Gaming", lowestY, highestY); }

void ChopMode::ReturnCameraToStand(std::string_view stand, float lowestY, float highestY) {
    Camera_Ctrl* camera = Camera_Ctrl::instance;
    Unit_Ctrl* fighter = Fighter();
    REQUIRE_OR_RETURN(camera && fighter && Tasks());
    // Start and target are both fixed here, so the glide runs along a straight line even if the
    // fighter moves in the meantime.
    const engine::Vector3 start = camera->pos;
    engine::Vector3 target = fighter->node()->position() + camera->cameraStands[std::string(stand)];
    // Limits the height of the target, leaving x and z alone. std::clamp requires that lowestY is
    // not above highestY.
    target.y = std::clamp(target.y, lowestY, highestY);
    Tasks()->KeepTimeDoing(kCameraReturn, TaskTime::Real, "CameraMove", [start, target](float r) {
        Camera_Ctrl* glide = Camera_Ctrl::instance;
        REQUIRE_OR_RETURN(glide);
        // r counts down from kCameraReturn to 0, so x grows from 0 to 1. The curve reshapes this
        // progress if one is found; otherwise the glide is linear.
        const float x = 1 - r / kCameraReturn;
        const engine::AnimationCurve* curve = Game() ? Game()->curveGroup.Get("CameraMove") : nullptr;
        const float eased = curve ? curve->Evaluate(x) : x;
        glide->pos = start + (target - start) * std::clamp(eased, 0.0f, 1.0f);
    });
}

// Strikes shared by the modes.

bool ChopMode::MeterRuns(const Unit_Ctrl& fighter) const {
    // While a strike runs the meter stands still; it goes on from the same phase afterwards.
    return fighter.canAttack && !fighter.isAttacking;
}

float ChopMode::MeterValue() const { return Public_Ctrl::SinFunctionGetY(forceTime, 0, 0.5f, 1, 0.51f); }

void ChopMode::Charge(Unit_Ctrl& fighter) {
    // The value is read before forceTime moves on, so the first frame after a reset shows the
    // meter at time 0. The same y goes to the fighter and to the bar, which keeps the strike in
    // line with what the player sees.
    const float y = MeterValue();
    fighter.ChargeForce(y);
    if (UiManager* ui = Ui()) ui->ChargeForceProgress(y, UserForce(), false);
    // Maps the meter to the upper fifth of the blend range: 0 gives 0.8, 0.5 gives 0.9 and 1 gives
    // 1.
    if (fighter.figure_An) fighter.figure_An->SetFloat("Blend", 0.8f + 0.2f * std::clamp(y, 0.0f, 1.0f));
    forceTime += MeterAdvance(world()->time().deltaTime);
}

// Height of one box step, measured on the box prefab between its place and bottom points. Without
// a prefab, or with one of the points missing, it is 0 and AddChops works without a lift.
float ChopMode::BoxStepHeight() {
    const Plate_Ctrl* box = Game() ? Game()->sundries.objectTeam.Get<Plate_Ctrl>("Prefab", "Box") : nullptr;
    return box && box->place && box->bottom ? box->place->position().y - box->bottom->position().y : 0.0f;
}

void ChopMode::AddChops(std::vector<StringFloatPack>& targets, const Plate_Ctrl& plate, float boxStep, int blows) {
    const Game_Data* anchors = Game_Data::instance;
    const int hp = plate.hp;
    const float A = PointOr(plate.GetTopByHp(hp), plate.node()->position()).y;
    // Lift of the fighter's frame: the number of box steps at the plate's height times the height
    // of one step. The anchors are read in local coordinates below, so the lift has to be added to
    // them by hand.
    const float base = boxStep * static_cast<float>(Game()->GetStepCountByAltitude(A));
    const bool high = A > base + LocalY(anchors->Height_BottomPoint);
    const float bottom = LocalY(high ? anchors->Height_BottomPoint : anchors->Low_BottomPoint);
    // The depth tells where in the swing the hand meets the plate, from 0 at the frame's bottom
    // point to the factor at its top point. The high and the low chop use their own bottom point
    // and factor.
    const float depth = SwingDepth(A, base, bottom, LocalY(anchors->TopPoint), high ? 0.08f : 0.32f);
    const int variant = high ? kHighChop : kLowChop;
    // Starts at 1 because the last blow is added separately: 3 blows mean two unnamed ones and one
    // named kBroken. Each carries the chop variant and the plate's present hit points;
    // JudgeStrikeBlow reads its damage from the second place, so this order must stay.
    for (int b = 1; b < blows; ++b) targets.emplace_back("", depth, std::vector<int>{variant, hp});
    targets.emplace_back(std::string(kBroken), depth - 0.01f, std::vector<int>{variant, hp});
}

float ChopMode::SwingDepth(float A, float lift, float bottom, float top, float factor) {
    const float span = top - bottom;
    return span != 0 ? (A - (lift + bottom)) / span * factor : 0.0f;
}

bool ChopMode::InHighFrame(float A) { return A > WorldY(Game_Data::instance->Height_BottomPoint); }

// Counterpart of the calculation in AddChops for strikes aimed in world space. The anchors' world
// heights are used directly, so no lift is passed, and the low factor is 0.2 here instead of 0.32.
float ChopMode::WorldFrameDepth(float A, bool high) {
    const Game_Data* anchors = Game_Data::instance;
    const float bottom = WorldY(high ? anchors->Height_BottomPoint : anchors->Low_BottomPoint);
    return SwingDepth(A, 0, bottom, WorldY(anchors->TopPoint), high ? 0.08f : 0.2f);
}

// Gives a number of nines as long as the hit points: 250 runs through 99 to 999, 1000 gives 9999,
// and 0 to 9 give 9. That is at least the round's hit points. The sum is built in 64 bits because
// ten nines do not fit an int; the result is then limited to the int range.
int ChopMode::RoundBreakingDamage(int roundHp) {
    std::int64_t nines = 9;
    for (std::int64_t v = std::abs(static_cast<std::int64_t>(roundHp)); v >= 10; v /= 10) nines = nines * 10 + 9;
    return SaturateToInt(nines);
}

bool ChopMode::PlanHeadButt(const Strike& strike, int damage) {
    Unit_Ctrl& fighter = *Fighter();
    RoundData& round = *CurrentRound();
    const std::vector<Plate_Ctrl*>& plates = StrikePlates(strike);
    // Comes after BindStrike on purpose: it replaces the fall handler but adds to the bottom and
    // finish handlers, so the judging of the blow stays in place.
    BindPerfectHandlers(fighter);
    ++successTimes;
    fighter.damage = damage;

    // The tap's own strength picks the plate the head aims at, while the damage is the separate
    // round-breaking value. The upper limit is the last index: a count of 6 over 4 plates aims at
    // index 3. This needs at least one plate, which TakeTap has checked.
    const int n = std::clamp(round.JudgeAttackCount(currentValue), 0, static_cast<int>(plates.size()) - 1);
    const Plate_Ctrl& aim = *plates[static_cast<std::size_t>(n)];
    const float A = PointOr(aim.top(), aim.node()->position()).y;
    const float depth = WorldFrameDepth(A, InHighFrame(A)) - 0.01f;
    // The pack holds a single number, the variant. JudgeStrikeBlow looks for a damage in the
    // second place and uses fighter.damage when there is none, so the full value set above
    // applies.
    fighter.CommonAttack(1, 3, 0.2f, 0.1f, {StringFloatPack(std::string(kBroken), depth, {kHeadButt})});
    return true;
}

void ChopMode::DropCoinAtFailedBlow(Unit_Ctrl& fighter, const StrikeRef& strike) {
    // Added next to the judging handler, not in its place. JudgeBlow ignores bands other than good
    // and perfect, so a failed blow breaks nothing and leaves just this coin at the top plate.
    fighter.attackBottomEvent.Add([this, strike](const std::string&, const std::vector<std::string>&) {
        Plate_Ctrl* top = StrikeTopPlate(*strike);
        if (top && Game()) Game()->CreateCoins(1, PointOr(top->top(), top->node()->position()), 1);
    });
}

void ChopMode::PlanFailedChop(const StrikeRef& strike) {
    Unit_Ctrl& fighter = *Fighter();
    DropCoinAtFailedBlow(fighter, strike);
    const Plate_Ctrl& top = *StrikePlates(*strike).front();
    const float A = PointOr(top.top(), top.node()->position()).y;
    const bool high = InHighFrame(A);
    const float depth = WorldFrameDepth(A, high);
    // The blow has no name and carries one number, so JudgeStrikeBlow neither treats it as a
    // breaking blow nor reads a damage from it; what remains is the knock sound.
    fighter.ContinuityAttack(1, 0.04f, 0.1f, {StringFloatPack("", depth, {high ? kHighChop : kLowChop})});
}

void ChopMode::JudgeStrikeBlow(const Strike& strike, const std::string& name, const std::vector<std::string>& values,
                               std::string_view stand, const std::function<void(int)>& dealt) {
    Unit_Ctrl* fighter = Fighter();
    GameManager* game = Game();
    REQUIRE_OR_RETURN(fighter && game);
    // The knock is the one of the plate on top when the blow lands.
    Plate_Ctrl* knocked = StrikeTopPlate(strike);
    // The blow that ends a plate's series. It is judged as the last attack, and the camera goes
    // back to its stand whether or not something broke.
    if (name == kBroken) {
        Plate_Ctrl::PlayKnockVoice(knocked);
        const int damage = values.size() >= 2 ? BlowValue(values, 1) : fighter->damage;
        const bool broke = AttackJudeg(damage, strike.state, std::string(kLastAttack), 0);
        if (dealt) dealt(damage);
        // The second argument is 2 for a perfect strike, 1 when a good one broke something and 0
        // otherwise.
        game->MachineShake(0, strike.state == kPerfect ? 2 : (broke ? 1 : 0));
        ReturnCameraToStand(stand);
        if (Camera_Ctrl::instance) Camera_Ctrl::instance->Shake(0.16f, 0.05f, 8);
        return;
    }
    if (values.size() >= 2) {
        // An intermediate blow cannot deal more than the strike still has left: a blow worth 100
        // with 40 remaining counts as 40.
        const int damage = std::min(BlowValue(values, 1), fighter->damage);
        if (dealt) dealt(damage);
        if (AttackJudeg(damage, strike.state, std::string(kCurrentAttack), BlowValue(values, 2)))
            game->MachineShake(0, 1);
    }
    Plate_Ctrl::PlayKnockVoice(knocked);
}

// The fighter's sounds and the level's progress after a strike.

void ChopMode::CommonSwingSound() {
    const VoiceGroup* group = Game() ? Game()->sundries.voiceTeam.GetObjectGroup("commonAttack") : nullptr;
    if (!group || group->voicePacks.empty()) return;
    // The size can serve as the upper bound because Range leaves it out; the empty group was
    // turned away above, so there is at least one clip to draw.
    const int pick = Draws().Range(0, static_cast<int>(group->voicePacks.size()));
    const engine::AudioClipRef& clip = group->voicePacks[static_cast<std::size_t>(pick)].voice;
    if (!clip) return;
    PlayVoice(std::to_string(clip->instanceId) + "attackFull", 0.32f, clip, 1, 1);
}

void ChopMode::FullSwingSound() {
    if (Game()) PlayVoice("attackFull", 0.1f, Game()->sundries.voiceTeam.Get("fullAttack", ""), 0.6f, 1.2f);
}

void ChopMode::PlayFailVoice() {
    const VoiceGroup* group = Game() ? Game()->sundries.voiceTeam.GetObjectGroup("failAttack") : nullptr;
    if (!group || group->voicePacks.empty() || !group->voicePacks.front().voice) return;
    const engine::AudioClipRef& clip = group->voicePacks.front().voice;
    PlayVoice(clip->name + "failAttack", 0.1f, clip, 1, 1);
}

void ChopMode::ShowStrikeProgress() {
    GameManager* game = Game();
    REQUIRE_OR_RETURN(game);
    const LevelData& level = game->currentLevelData;
    // A level without hit points counts as fully destroyed.
    const float alive =
        level.hpCount > 0 ? static_cast<float>(level.plateAliveHpCount()) / static_cast<float>(level.hpCount) : 0.0f;
    // The bar shows the destroyed part: with 300 of 1200 hit points left it stands at 0.75.
    if (UiManager* ui = Ui()) ui->ChangeRoundLevelProgressPerformance(1 - alive);
    // The last blow may already have ended the level, so NextTime is called only while play goes
    // on.
    if (game->gameState == GameState::Gaming) NextTime();
}

// The charged head-butt. t is the time the hand holds at the top.

void ChopMode::BindPerfectHandlers(Unit_Ctrl& fighter) {
    // Prepares the extra stages of the head-butt around the handlers that BindStrike has set. The
    // fall sound is replaced, while the bottom and finish events get a second handler. The one on
    // finish moves the figure back from the shift made in BuildUp.
    fighter.attackReadyEvent = [this](float t) { BuildUp(t); };
    fighter.attackTopEvent = [this](float t) { Focus(t); };
    fighter.attackFallEvent = [this] { FullSwingSound(); };
    fighter.attackBottomEvent.Add([this](const std::string&, const std::vector<std::string>&) { Burst(); });
    fighter.attackFinishEvent.Add([] {
        Unit_Ctrl* unit = Fighter();
        if (unit && unit->figure_An) unit->figure_An->node()->SetLocalPosition(engine::Vector3(0, 0, 0));
    });
}

engine::Node* ChopMode::EnergyPoint(Unit_Ctrl& fighter) const { return fighter.forehead(); }

void ChopMode::BuildUp(float t) {
    Unit_Ctrl* fighter = Fighter();
    REQUIRE_OR_RETURN(fighter && Tasks());
    // The light dims from 1 to 0.3 over the first half of the hold.
    const float time = t * 0.5f;
    Tasks()->KeepTimeDoing(time, TaskTime::Game, "Lignt", [time](float r) {
        if (Game() && Game()->mainLight) Game()->mainLight->intensity = Lerp(0.3f, 1, time > 0 ? r / time : 0);
    });
    // Lets the build-up run once. BindStrike does not reset this event, so a handler left here
    // would also run in a later good or failed strike.
    fighter->attackReadyEvent.Clear();
    // The head goes forward to meet the stack where the hand would.
    if (fighter->figure_An) fighter->figure_An->node()->SetLocalPosition(engine::Vector3(-0.16f, 0, 0));
}

void ChopMode::Focus(float t) {
    Unit_Ctrl* fighter = Fighter();
    REQUIRE_OR_RETURN(fighter && Tasks() && Game());
    if (Camera_Ctrl::instance) Camera_Ctrl::instance->Shake(t, 0.032f, 3.2f);
    // The effect sits one unit in front of the forehead along z, or of the fighter's own position
    // when that point is missing. cutDimming is false because the dimming from BuildUp lasts half
    // the hold and ends by itself.
    ShowFocusEnergy(PointOr(EnergyPoint(*fighter), fighter->node()->position()) + engine::Vector3(0, 0, -1), t, false);
    // Cleared for the same reason as the ready event: the next chop would otherwise start the
    // focus effect again.
    fighter->attackTopEvent.Clear();
}

// Plays the focus effect over a hold of length t. For t = 3 the first phase lasts 1.5, the wait
// after it 0.9 and the brightening 0.6, which together fill the 3 after which the effect node is
// hidden and atEnd is called.
void ChopMode::ShowFocusEnergy(engine::Vector3 at, float t, bool cutDimming, std::function<void()> atEnd) {
    Public_Ctrl* tasks = Tasks();
    REQUIRE_OR_RETURN(tasks && Game());
    engine::Node* energy = GameObject("FocusEnergy");
    if (energy) {
        energy->SetActive(true);
        energy->SetPosition(at);
    }
    const VoiceGroup* focus = Game()->sundries.voiceTeam.GetObjectGroup("focus");
    if (focus && !focus->voicePacks.empty()) {
        const int pick = Draws().Range(0, static_cast<int>(focus->voicePacks.size()));
        PlayVoice("FocusEnergy", 0, focus->voicePacks[static_cast<std::size_t>(pick)].voice, 0.8f, 1);
    }
    const float grow = t * 0.2f;
    const float brighten = t * 0.2f;
    tasks->KeepTimeDoing(
        t * 0.5f, TaskTime::Game, "superStarSize",
        [energy, grow](float r) {
            // r is the time left in this phase, so the scale reaches 1 at its end. The growing
            // belongs to the last t * 0.2 of the phase, and a zero length gives full size instead
            // of a division by 0.
            if (energy) energy->SetLocalScale(engine::Vector3(1, 1, 1) * Lerp(1, 0, grow > 0 ? r / grow : 0));
        },
        [t, brighten, cutDimming] {
            // Stops a dimming that still runs under the same task name, so that it does not write
            // the light's intensity at the same time as the brightening that follows.
            if (cutDimming) Public_Ctrl::Instance->StopIE("Lignt", ToDoType::KeepTimeToDO);
            Public_Ctrl::Instance->WaitTimeToDo(t * 0.3f, TaskTime::Game, "", [brighten] {
                Public_Ctrl::Instance->KeepTimeDoing(brighten, TaskTime::Game, "Lignt", [](float r) {
                    if (Game() && Game()->mainLight) Game()->mainLight->intensity = Lerp(1, 0.3f, r / 0.6f);
                });
            });
        });
    tasks->WaitTimeToDo(t, TaskTime::Game, "superStar", [energy, atEnd = std::move(atEnd)] {
        if (energy) energy->SetActive(false);
        if (atEnd) atEnd();
    });
}

void ChopMode::Burst() {
    Unit_Ctrl* fighter = Fighter();
    // The shake comes before the checks, so the impact is felt even when the release effect is
    // missing from the scene.
    if (Camera_Ctrl::instance) Camera_Ctrl::instance->Shake(0.8f, 0.2f, 8);
    engine::Node* energy = GameObject("ReleaseEnergy");
    REQUIRE_OR_RETURN(energy && fighter && Tasks());
    energy->SetActive(true);
    energy->SetPosition(PointOr(EnergyPoint(*fighter), fighter->node()->position()) + engine::Vector3(0, 0, -1));
    Tasks()->WaitTimeToDo(1, TaskTime::Game, "", [energy] { energy->SetActive(false); });
}

// Judging a blow.

float ChopMode::JudgeLowPointStart(const RoundData& round) const {
    const Plate_Ctrl* top = round.topAlivePlate();
    return top ? WorldY(top->GetTop(top->stateIndex)) : 0.0f;
}

// Plates may go below 0 hit points on their final break, so the remaining sum is kept from turning
// negative before it reaches the bar.
void ChopMode::ShowBlowOnRoundBar(int roundIndex, const RoundData& round, engine::Vector2 pos, int damage,
                                  std::string_view state) {
    if (UiManager* ui = Ui())
        ui->SetRoundHpProgresses(roundIndex, round.roundHp, std::max(0, round.aliveHpCount()), pos, damage, state);
}

void ChopMode::DropDiamonds(const Plate_Ctrl& plate) const {
    GameManager* game = Game();
    const int plates = game ? game->currentLevelData.plateCount() : 0;
    // A level without plates has nothing to share the diamonds over.
    if (plates <= 0) return;
    // A tenth of the level's diamonds, kept between 1 and 40, is shared over the plates and
    // rounded up. With 120 diamonds and 5 plates, 12 / 5 = 2.4 becomes 3 per plate, and a plate
    // drops at least one.
    const float share = std::clamp(static_cast<float>(Formula_Data::GetDiamondByGameLevel_1()) * 0.1f, 1.0f, 40.0f);
    game->CreateDiamonds(CeilWholePart(share / static_cast<float>(plates)),
                         PointOr(plate.top(), plate.node()->position()), 1, true);
}

// Deals one blow to the current round and returns whether the break reaction ran. A good blow
// works on the front plate alone and draws on fighter.damage; a perfect blow passes its damage
// argument down through the stack. Other bands change nothing and return false.
bool ChopMode::JudgeBlow(int damage, const std::string& state, const std::string& type, int count) {
    GameManager* game = Game();
    Unit_Ctrl* fighter = Fighter();
    RoundData* round = CurrentRound();
    REQUIRE_OR_RETURN(game && fighter, false);
    bool result = false;
    float lowPoint = round ? JudgeLowPointStart(*round) : 0.0f;
    // A blow that broke something lowers the box steps to the new low point and jolts the camera.
    const auto breakReaction = [&] {
        if (BreakLowersBoxSteps()) game->BrokenBoxStepByAltitude(lowPoint);
        if (Camera_Ctrl::instance) Camera_Ctrl::instance->Shake(0.08f, 0.02f, 8);
        result = true;
    };
    if (!round || round->plate_Ctrls.empty()) return false;
    // A copy, not a reference: a plate breaking during the judging may change the round's own
    // list, and the loop and the pointers P and N must not be disturbed by that.
    const std::vector<Plate_Ctrl*> list = SortRoundPlates(*round);
    const int roundIndex = game->levelGameData.currentRoundIndex;

    if (state == kGood) {
        if (list.empty() || damage <= 0 || list.front()->hp <= 0) return false;
        Plate_Ctrl& P = *list.front();
        const Plate_Ctrl* N = list.size() > 1 ? list[1] : nullptr;
        const auto lowPointAfter = [&] {
            if (P.hp >= 1) return WorldY(P.GetTop(P.stateIndex));
            if (N) return WorldY(N->top());
            return WorldY(P.bottom);
        };
        // One coin per 100 hit points, but at least 1 and at most 5: a plate with 50 gives 1, one
        // with 800 gives 5. The hit points are read before the blow lowers them.
        game->CreateCoins(WholePart(std::clamp(static_cast<float>(P.hp) * 0.01f, 1.0f, 5.0f)),
                          PointOr(P.top(), P.node()->position()), 1);
        const float rate = list.size() < 3 ? 1.0f : 0.32f;
        engine::Vector3 pos(0, 0, 0);
        if (type == kCurrentAttack) {
            if (damage < P.hp) {
                if (fighter->damage < 2) return false;
            } else {
                // An intermediate blow never finishes a plate: it takes a share of it instead.
                damage = count > 0 ? std::max(1, WholePart(static_cast<float>(P.hp) / static_cast<float>(count))) : 1;
                // Refuses a blow that would leave the plate without hit points, since finishing it
                // is left to the last attack. With 100 hit points and a count of 4 the share is 25
                // and 75 remain; with 1 hit point the smallest share of 1 is already too much.
                if (fighter->damage < 1 || P.hp - damage < 1) return false;
            }
            pos = PointOr(P.GetTopByHp(P.hp), P.node()->position());
            if (P.JudgeAttack(damage, 4, rate, P.node(), 1)) {
                P.PlayBrokenVoice();
                lowPoint = lowPointAfter();
                breakReaction();
            }
            // Takes the dealt part out of the strike's budget, so the last attack of the series
            // has correspondingly less to spend.
            fighter->damage -= damage;
        } else if (type == kLastAttack) {
            // The last blow on a plate spends all the damage the fighter still carries and passes on the rest.
            damage = P.hp;
            // From here on damage holds the plate's hit points before the hit, and the value
            // passed in has served only to show that it was positive. The position is taken before
            // the hit as well, because JudgeAttack changes the plate.
            pos = PointOr(P.GetTopByHp(P.hp), P.node()->position());
            const int D = fighter->damage;
            if (D > 0 && P.JudgeAttack(D, 4, rate, P.node(), 1)) {
                P.PlayBrokenVoice();
                if (P.hp <= 0) DropDiamonds(P);
                lowPoint = lowPointAfter();
                breakReaction();
            }
            if (damage < 1) {
                damage = D;
                fighter->damage = 0;
            } else if (damage < D) {
                // With 250 carried and a plate of 100, the bar shows 100 and 150 go on to the next
                // plate. With 60 carried against 100, the other branch shows 60 and nothing is
                // left.
                fighter->damage = D - damage;
            } else {
                fighter->damage = 0;
                damage = D;
            }
        } else {
            return false;
        }
        ShowBlowOnRoundBar(roundIndex, *round, engine::Vector2(pos.x, pos.y), damage, kGood);
    } else if (state == kPerfect) {
        int d = damage;
        engine::Vector3 pos(0, 0, 0);
        bool broke = false;
        Plate_Ctrl* lastVisited = nullptr;
        for (std::size_t i = 0; i < list.size(); ++i) {
            Plate_Ctrl& P = *list[i];
            // The damage number is placed at the last plate of the list, and its height is read
            // before that plate is hit.
            if (i + 1 == list.size()) pos = PointOr(P.GetTopByHp(P.hp), P.node()->position());
            if (d < 1) break;
            lastVisited = &P;
            // A plate that is already broken takes no damage and drops nothing, but the blow goes
            // on to the next one with its full remainder.
            if (P.hp <= 0) continue;
            const int h = P.hp;
            game->CreateCoins(4, PointOr(P.top(), P.node()->position()), 1);
            DropDiamonds(P);
            if (P.JudgeAttack(d, 4, i < 3 ? 1.0f : 0.32f, P.node(), 10)) {
                // Keeps the lowest point reached over the whole stack, because the box steps are
                // lowered once, after the loop, and not plate by plate.
                lowPoint = std::min(lowPoint, P.hp <= 0 ? WorldY(P.bottom) : WorldY(P.GetTop(P.stateIndex)));
                broke = true;
            }
            // Each plate uses up the hit points it had before the hit: 999 against plates of 100
            // and 150 leaves 899 and then 749. At 0 the loop stops at the next plate.
            d = h < d ? d - h : 0;
        }
        ShowBlowOnRoundBar(roundIndex, *round, engine::Vector2(pos.x, pos.y), damage, kPerfect);
        if (broke && lastVisited) lastVisited->PlayBrokenVoice();
        breakReaction();
    } else {
        return false;
    }
    return result;
}

// The end of a level.

int ChopMode::LostLevelMoney(int winMoney, engine::Random& draws) {
    // The share in whole percent: Range leaves out its upper end, so 32 is never drawn.
    const float share = static_cast<float>(draws.Range(16, 32)) / 100.0f;
    // The share lies between 16 and 31 percent, so a level worth 1000 pays roughly 160 to 310 when
    // it is lost.
    return WholePart(share * static_cast<float>(winMoney));
}

int ChopMode::LostLevelDiamonds() const {
    const GameManager* game = Game();
    const int plates = game ? game->currentLevelData.plateCount() : 0;
    // Integer division comes first and the half is taken afterwards: 120 diamonds over 5 plates
    // give 24 and then 12. With more plates than diamonds the quotient is 0, and the lower limit
    // of 1 applies.
    const int perPlate = plates > 0 ? Formula_Data::GetDiamondByGameLevel_1() / plates : 0;
    return std::max(1, WholePart(static_cast<float>(perPlate) * 0.5f));
}

void ChopMode::PayLevel(bool result) {
    GameManager* game = Game();
    User_Ctrl* user = User_Ctrl::instance;
    REQUIRE_OR_RETURN(game && user);
    const int levelIndex = game->levelGameData.currentLevelIndex;
    int money = 0;
    int diamonds = 0;
    if (result) {
        money = Formula_Data::GetMoneyByGameLevel(static_cast<float>(levelIndex));
        diamonds = Formula_Data::GetDiamondByGameLevel_1();
    } else {
        if (UiManager* ui = Ui())
            ui->ChangeViceExperience(user->viceExperience, user->userData.experience, user->currentExperienceLimit(),
                                     true, 2);
        money = LostLevelMoney(Formula_Data::GetMoneyByGameLevel(static_cast<float>(levelIndex)), Draws());
        // Only a fifth of the amount above is paid out: 12 becomes 2.
        diamonds = WholePart(static_cast<float>(LostLevelDiamonds()) * 0.2f);
        // The first half of the coins and a share of the diamonds melt instead of flying to the counters.
        const auto melt = [](const std::vector<engine::Node*>& lying, std::vector<engine::Node*>& melting, float part) {
            // Rounds up but stays within the list, so of 5 coins 3 melt and an empty list adds
            // nothing.
            const int n =
                std::min(static_cast<int>(lying.size()), CeilWholePart(part * static_cast<float>(lying.size())));
            melting.insert(melting.end(), lying.begin(), lying.begin() + n);
        };
        melt(game->coins, game->meltCoins, 0.5f);
        melt(game->diamonds, game->meltDiamonds, LostLevelDiamondMelt());
        OnLevelLost();
    }
    PayAndSettle(result, money, diamonds, 12);
}

void ChopMode::SettleLevel(bool result) {
    SetElementActive("Game_Panel", "Force_Progress", false);
    UiManager* ui = Ui();
    GameManager* game = Game();
    REQUIRE_OR_RETURN(ui && game);
    // A revive is offered after a loss with at least two good or perfect strikes. In the other
    // cases the settlement is shown with the amounts already stored in the game manager.
    if (!result && successTimes > 1) ui->ShowReviveCase(kReviveOffer);
    else ui->ShowSettlementCase(result, game->getMoney, game->getDiamond);
}

// Continues the current round after a loss. The round index and the plates are kept, since neither
// Reset nor CreateLevel is called. Returns false, before it changes anything, when the game or the
// fighter is missing.
bool ChopMode::ReviveInRound(std::string_view stand) {
    GameManager* game = Game();
    Unit_Ctrl* fighter = Fighter();
    REQUIRE_OR_RETURN(game && fighter, false);
    FighterRenderersToDefaultLayer();
    // The base part only: the fighter is reset, the row of platforms stays where it is.
    Mode_Base::GameInit();
    SetElementActive("Game_Panel", "Force_Progress", true);
    GlideCameraToStand(kCameraGlide, stand);
    game->gameState = GameState::Gaming;
    if (UiManager* ui = Ui()) {
        ui->HideAllPanelExceptTarget({"Game_Panel", "Top_Panel"});
        ui->ChargeForceProgress(0, UserForce(), false);
    }
    SetRoundData(kAnyRoundLevel);
    if (UiManager* ui = Ui(); ui && User_Ctrl::instance) {
        ui->ChangeMoneyCase(User_Ctrl::instance->userData.money);
        ui->SetLevel(User_Ctrl::instance->userData.userLevel);
    }
    // Starts the meter from the beginning, which also brings back the tap lock for a finger that
    // is still down.
    forceTime = 0;
    if (UiManager* ui = Ui()) ui->SetRoundPointCount(game->currentLevelData.roundCount());
    RoundData* round = CurrentRound();
    // Lifts the fighter to the top plate as it stands now, using its present state index, because
    // the stack may have been partly broken before the loss.
    if (haveBoxStep && round && round->topAlivePlate()) {
        const Plate_Ctrl& top = *round->topAlivePlate();
        game->PlayerUpwardToBoxStep(WorldY(top.GetTop(top.stateIndex)));
    }
    // Set directly, because a revive has no slide whose end would allow attacks again.
    fighter->canAttack = true;
    return true;
}

// The base builds the platform with its plates; this step just gives the result a fixed rotation.
// When the base returns nullptr, that is passed on.
engine::Node* ChopMode::CreatePlatform(engine::Node& plateObject, engine::Node& platfomObject, int Index, int count,
                                       int roundHp, PlateSate plateSate) {
    engine::Node* platform = Mode_Base::CreatePlatform(plateObject, platfomObject, Index, count, roundHp, plateSate);
    if (platform) platform->SetRotation(engine::Quaternion(1, 0, 0, 0));
    return platform;
}
