/*
 * Plays a level as one tower that the fighter stands on and breaks from the top down. GameInit
 * builds the rounds on top of each other, and a strike then fills the queue AttackCounts with
 * entries of hit points and blow count. The closing blow of a series is judged by AttackJudeg with
 * the front entry; a break leads through Drop to AfterLanding, which starts the next queued series
 * or prepares the next tap. `canAttack` is the shared switch: it stops the meter during waits and
 * falls, so a path that clears it must lead to one that sets it again.
 */
#include "modes/Mode_0_2.h"

#include "actors/Camera_Ctrl.h"
#include "actors/Unit_Ctrl.h"
#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/Motion.h"
#include "engine/core/Require.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "flow/GameManager.h"
#include "flow/Statistics_Ctrl.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/WholePart.h"
#include "levels/Game_Data.h"
#include "levels/LevelData.h"
#include "levels/LevelDataConfig.h"
#include "modes/ModeScene.h"
#include "player/User_Ctrl.h"
#include "ui/UiManager.h"

#include <algorithm>

namespace {

using namespace mode_scene;

// The figure's "id" while charging and after a landing, and while dropping.
constexpr int kSquatPose = 6;
constexpr int kDropPose = 7;

const engine::Vector3 kOrigin(0, 0, 0);

void SetFigureId(Unit_Ctrl& fighter, int id) {
    if (fighter.figure_An) fighter.figure_An->SetInteger("id", id);
}

// The depth offset of the camera that frames a break of `plate` with the fighter at height `y`: the plate's
// full distance once he stands above its damping height, less below it, and never nearer than kNearestFollow.
// A plate without a damping height frames every break from its full distance.
float CameraDepthFor(const Plate_Ctrl& plate, float y) {
    // Depths are negative, so std::min takes the one farther from the fighter. With a distance of
    // 10 and a damping height of 5, y = 2 gives -10 * 2 / 5 = -4, while y = 8 gives the full -10.
    // The test of H comes first because it also guards the divisions by H.
    const float D = plate.brokenCameraDistance;
    const float H = plate.dampingCameraDistanceByHeight;
    const float z = H <= 0 || y / H > 1 ? -D : -D * y / H;
    return std::min(z, Mode_0_2::kNearestFollow);
}

// Where a drop onto `plate` ends: its bottom once it is gone, else the top of the state it is in now.
engine::Vector3 LandingOn(const Plate_Ctrl& plate) {
    // Call this after the blow has been judged: the hit points left on the plate decide which
    // point is returned.
    const engine::Node* point = plate.hp <= 0 ? plate.bottom : plate.GetTopByHp(plate.hp);
    return PointOr(point, plate.node()->position());
}

// Index 0 of an AttackCounts entry holds the hit points to take and index 1 the number of blows; a
// value the entry lacks reads as 0.
int EntryValue(const ListIntPack& entry, int index) { return index < entry.Count() ? entry[index] : 0; }

}  // namespace

// The strike context: the whole tower.

const std::vector<Plate_Ctrl*>& Mode_0_2::StrikePlates(const Strike& strike) const {
    // The function returns a reference, so the empty list has to outlive the call. The strike's
    // round only decides whether there is a list at all; the plates are those of the whole tower.
    static const std::vector<Plate_Ctrl*> none;
    const bool inLevel = Game() && Game()->currentLevelData.GetRound(strike.round);
    return inLevel ? towerPlates : none;
}

// The sorting of the whole tower is a side effect kept in towerPlates, which StrikePlates hands
// out later. The returned list is the round's own, in the order it was built.
std::vector<Plate_Ctrl*>& Mode_0_2::SortRoundPlates(RoundData& round) {
    if (Game()) towerPlates = Game()->currentLevelData.Sort(false);
    return round.plate_Ctrls;
}

// The tower.

void Mode_0_2::CreateLevel(const LevelData& levelData) {
    // Both lists hold plain pointers to plates of the tower built before, so they are emptied
    // before the base class lays out the new one.
    towerPlates.clear();
    plate_Ctrls.clear();
    Mode_0::CreateLevel(levelData);
}

// Builds round `Index` and records its platform and plates in the level's RoundData. The rounds
// must be built from the lowest up, since the position comes from the plates or platform of round
// Index - 1. Without the pieces it needs, it logs a warning, builds nothing and returns nullptr.
engine::Node* Mode_0_2::CreatePlatform(engine::Node& plateObject, engine::Node& platfomObject, int Index, int count,
                                       int roundHp, PlateSate plateSate) {
    GameManager* game = Game();
    Public_Ctrl* tasks = Tasks();
    engine::Node* platformCase = Game_Data::instance ? Game_Data::instance->platform_Case : nullptr;
    RoundData* round = game ? game->currentLevelData.GetRound(Index) : nullptr;
    if (!round || !tasks || !platformCase) {
        engine::Debug::LogWarning("{}: round {} needs its RoundData, Public_Ctrl and Game_Data's platform_Case",
                                  type().name, Index);
        return nullptr;
    }
    engine::Node* platform = tasks->Create("Things", std::to_string(platfomObject.InstanceId()) + "platform",
                                           platfomObject, platformCase, kOrigin, 0);
    round->plateform = platform;
    platform->SetActive(true);
    platform->SetRotation(engine::Quaternion(1, 0, 0, 0));
    // The lowest round keeps this position, and so does a round above one that has neither a plate
    // nor a platform.
    platform->SetPosition(kOrigin);
    // Each round's platform stands on the stack of the round below; a round below without plates lends the
    // top of its platform instead.
    if (const RoundData* below = game->currentLevelData.GetRound(Index - 1);
        below && game->currentLevelData.roundCount() > 1) {
        if (const Plate_Ctrl* top = below->topPlate()) {
            platform->SetPosition(PointOr(top->top(), top->node()->position()));
        } else if (below->plateform) {
            platform->SetPosition(
                PointOr(Public_Ctrl::GetChild(below->plateform, "Top_Point"), below->plateform->position()));
        }
    }

    // The stack, top first: plate i stands count - i - 1 stacking steps above the platform.
    const engine::Vector3 platformTop = PointOr(Public_Ctrl::GetChild(platform, "Top_Point"), platform->position());
    if (count > 0) {
        // The division drops the remainder, and a plate gets at least one hit point: 50 shared by
        // 8 plates gives 6 each, 48 together, and 3 shared by 5 gives 1 each, 5 together.
        const int hp = std::max(1, roundHp / count);
        engine::Node* thingsCase = Public_Ctrl::GetChild(platform, "Things_Case");
        for (int i = 0; i < count; ++i) {
            engine::Node* object = CreatPlate(plateObject, thingsCase, hp, plateSate);
            auto* plate = object ? object->GetComponent<Plate_Ctrl>() : nullptr;
            // Heights are computed from i and not from the number of plates built, so a plate
            // skipped here leaves its place in the stack empty.
            if (!plate) continue;
            object->SetName("Box");
            const engine::Vector3 own = object->position();
            const engine::Vector3 bottom = PointOr(plate->bottom, own);
            // The step runs from a plate's bottom to its `place` point, where the next plate's
            // bottom rests. The term own - bottom below makes up for an object whose origin is not
            // at its bottom. With a step 0.2 high and three plates, the bottoms lie 0.4, 0.2 and 0
            // above the platform.
            const engine::Vector3 step = PointOr(plate->place, bottom) - bottom;
            object->SetPosition(platformTop + step * static_cast<float>(count - i - 1) + (own - bottom));
            plate->round = Index;
            // The whole tower can be struck from the start.
            plate->active = true;
            // The loop runs from the top plate down, so the round's list has that order too.
            round->plate_Ctrls.push_back(plate);
        }
    }
    // Asked of the round once its plates are in, because the total laid out can differ from the
    // `roundHp` passed in.
    round->roundHp = round->hpCount();
    return platform;
}

// Needs the tower to be built already. With no plate left at all the fighter is put at the origin.
void Mode_0_2::StandOnTower(Unit_Ctrl& fighter) const {
    GameManager* game = Game();
    REQUIRE_OR_RETURN(game);
    LevelData& level = game->currentLevelData;
    // Once the highest round is gone he stands on what is left of the tower.
    const Plate_Ctrl* top = level.topPlate();
    if (!top) {
        const std::vector<Plate_Ctrl*> standing = level.Sort(false);
        if (!standing.empty()) top = standing.front();
    }
    fighter.node()->SetPosition(top ? PointOr(top->top(), top->node()->position()) : kOrigin);
}

// Showing and starting a level.

void Mode_0_2::GameInit() {
    // The order matters: the tower must exist before the fighter can stand on it, and the camera
    // is placed relative to where he stands. Past the range of the level table a random row is
    // used in place of the current one.
    Mode_0::GameInit();
    const LevelDataConfig* table = LevelDataConfig::instance;
    const LevelData* row = nullptr;
    if (table) row = table->isOutOfLevelRange() ? table->randomLevel() : table->currenLevel();
    if (!row) engine::Debug::LogWarning("{}: no level row to build; the tower is built without rounds", type().name);
    // Without a row an empty level still goes through CreateLevel, so the plate lists of the tower
    // before are cleared in that case too.
    CreateLevel(row ? *row : LevelData{});
    if (Unit_Ctrl* fighter = Fighter()) {
        StandOnTower(*fighter);
        if (Camera_Ctrl* camera = Camera_Ctrl::instance)
            camera->pos = fighter->node()->position() + camera->cameraStands["Menu"];
    }
    // Entries left from an interrupted series would otherwise be struck first in the new level,
    // because new ones are added at the back.
    AttackCounts.clear();
}

// Does nothing unless the level's pieces are there; the code below relies on that and uses the
// game, fighter and user without checks. The level data is reset before GameInit builds the tower,
// and the bars are filled after it, since their hit points come from the plates it creates.
void Mode_0_2::GameStart() {
    if (!HasLevelPieces()) return;
    GameManager* game = Game();
    Unit_Ctrl* fighter = Fighter();
    SetElementActive("Game_Panel", "Force_Progress", true);
    game->levelGameData.Reset(GameLevel());
    GlideCameraToStand(kCameraGlide, "GamingFar");
    game->gameState = GameState::Gaming;
    GameInit();
    SetRoundData(kAnyRoundLevel);
    successTimes = 0;

    LevelData& level = game->currentLevelData;
    if (UiManager* ui = Ui()) {
        // One bar stands for the whole tower, so it is filled with the live hit points of the
        // level and not with those of a round.
        if (HasTowerBar()) ui->CreatRoundHpProgresses(1);
        for (int i = 0; i < static_cast<int>(ui->hpProgresses.size()); ++i)
            ui->InitRoundHpProgresses(i, 1, level.plateAliveHpCount());
        ui->MoveRoundHpProgressCase(game->levelGameData.currentRoundIndex);
        ui->SetLevel(User_Ctrl::instance->userData.userLevel);
        ui->SetRoundPointCount(level.roundCount());
        ui->ChargeForceProgress(0, UserForce(), true);
    }
    // The meter stands still until the wait below ends, because MeterRuns looks at nothing but
    // this flag.
    fighter->canAttack = false;
    if (Public_Ctrl* tasks = Tasks()) {
        tasks->KeepTimeDoing(
            kStartWait, TaskTime::Game, "NextRound", [](float) {},
            [this] {
                if (Unit_Ctrl* unit = Fighter()) unit->canAttack = true;
                // Nothing can break in a round without live plates, so no break watcher would ever judge it.
                if (!RoundHasLivePlate(CurrentRound())) JudgeRound();
            });
    }

    User_Ctrl::instance->viceExperience = User_Ctrl::instance->userData.experience;
    if (Statistics_Ctrl::instance) Statistics_Ctrl::instance->StartGameRecord();
    InstallTouchHandler();
    if (ResetsFigureOffset() && fighter->figure_An)
        fighter->figure_An->node()->SetLocalPosition(engine::Vector3(0, 0, 0));
}

// The frame.

bool Mode_0_2::MeterRuns(const Unit_Ctrl& fighter) const { return fighter.canAttack; }

void Mode_0_2::Charge(Unit_Ctrl& fighter) {
    // The base class goes first so that the squat pose is the last one set.
    Mode_0::Charge(fighter);
    SetFigureId(fighter, kSquatPose);
}

// Only starts the front entry; it stays in the queue until OnAttackBottom has judged its closing
// blow. An entry {5, 3} gives a series of three blows that takes 5 hit points at its end. With an
// empty queue nothing starts.
void Mode_0_2::StartHeadSeries(Unit_Ctrl& fighter) const {
    if (!AttackCounts.empty()) fighter.ContinuitySquatAttack(EntryValue(AttackCounts.front(), 1));
}

// The three strikes.

bool Mode_0_2::PlanGoodStrike(const StrikeRef& strike) {
    // Needs a fighter, a game and at least one plate: the pointers are used unchecked, and
    // std::clamp requires that its lower bound of 1 is not above the number of plates.
    Unit_Ctrl& fighter = *Fighter();
    const LevelData& level = Game()->currentLevelData;
    const std::vector<Plate_Ctrl*>& plates = StrikePlates(*strike);
    BindSwingSound(fighter);
    ++successTimes;
    fighter.damage = currentValue;
    const int n = std::clamp(level.JudgeAttackCount(currentValue), 1, static_cast<int>(plates.size()));
    // PlanSeries reads the plates from this member, so it must be set before the call.
    plate_Ctrls = plates;
    engine::Debug::Log("Tower strike {} on a tower of {} hit points", currentValue, level.hpCount);
    // The plan works on a copy, so ShownAfterPlan gets both what the plan left over and the value
    // it started from.
    int left = currentValue;
    PlanSeries(n, left);
    currentValue = ShownAfterPlan(left, currentValue);
    StartHeadSeries(fighter);
    return false;
}

// Appends the entries of a good strike to AttackCounts, top plate first, and reduces `value` by
// what whole plates or whole states take. A smaller remainder gets an entry but is not subtracted,
// so it is still in `value` on return.
void Mode_0_2::PlanSeries(int n, int& value) {
    engine::Random& random = Draws();
    if (n > 3) {
        // A plate the value can take goes in one series of 1 to 3 blows; the value left over goes in one blow.
        for (int i = 0; i < n; ++i) {
            // With four plates of 10 hit points and a value of 35, the entries take 10, 10, 10 and
            // 5, and 5 is left in `value`. A value equal to the plate's hit points counts as
            // taking the whole plate.
            const Plate_Ctrl& plate = *plate_Ctrls[static_cast<std::size_t>(i)];
            const int blows = random.Range(1, 4);
            if (value < plate.hp) {
                AttackCounts.emplace_back(std::vector<int>{value, 1});
            } else {
                value -= plate.hp;
                AttackCounts.emplace_back(std::vector<int>{plate.hp, blows});
            }
        }
        return;
    }
    // Few plates: one series of 2 or 3 blows per plate state the value reaches, each worth one state.
    for (int i = 0; i < n; ++i) {
        const Plate_Ctrl& plate = *plate_Ctrls[static_cast<std::size_t>(i)];
        // A plate without states is one state.
        const int states = std::max(1, plate.stateCount());
        // `a` is the worth of one state, at least 1, and k the number of states reached, limited
        // to those the plate still has. A plate of 12 hit points in 3 states gives a = 4; a value
        // of 10 reaches 2.5 states, rounded up to 3, and makes entries of 4, 4 and 2. If one state
        // were already gone, k would stop at 2.
        const int a = std::max(1, CeilWholePart(static_cast<float>(plate.fullHp) / static_cast<float>(states)));
        const int k = std::clamp(CeilWholePart(static_cast<float>(value) / static_cast<float>(a)), 1,
                                 std::max(1, states - plate.stateIndex));
        for (int j = 0; j < k; ++j) {
            int d = value;
            if (d >= a) {
                value -= a;
                d = a;
            }
            AttackCounts.emplace_back(std::vector<int>{d, random.Range(2, 4)});
        }
    }
}

// The whole damage goes into a single entry. The plates it breaks are therefore passed in one
// fall, and AfterLanding finds the queue empty and ends the turn.
bool Mode_0_2::PlanPerfectStrike(const StrikeRef&) {
    Unit_Ctrl& fighter = *Fighter();
    BindPerfectHandlers(fighter);
    ++successTimes;
    const int m = PerfectDamage();
    AttackCounts.emplace_back(std::vector<int>{m, 1});
    fighter.damage = m;
    fighter.CommonSquatAttack(1, 3, 0.2f);
    return true;
}

// The bottom handler set here only knocks on the top plate and drops a coin. It does not call
// AttackJudeg, so the tower takes no damage and no fall begins; the loss follows when the attack
// finishes. Both handlers capture the strike by value because they run after this method has
// returned.
bool Mode_0_2::PlanFailedStrike(const StrikeRef& strike) {
    Unit_Ctrl& fighter = *Fighter();
    BindSwingSound(fighter);
    fighter.damage = 0;
    fighter.attackBottomEvent = [this, strike](const std::string&, const std::vector<std::string>&) {
        Plate_Ctrl* top = StrikeTopPlate(*strike);
        Plate_Ctrl::PlayKnockVoice(top);
        if (top && Game()) Game()->CreateCoins(1, PointOr(top->top(), top->node()->position()), 1);
    };
    fighter.attackFinishEvent = [this, strike] { OnAttackLost(*strike); };
    // Without a plate to hit, no attack is started.
    if (!StrikePlates(*strike).empty()) {
        AttackCounts.emplace_back(std::vector<int>{0, 1});
        fighter.ContinuitySquatAttack(1);
    }
    return false;
}

engine::Node* Mode_0_2::EnergyPoint(Unit_Ctrl& fighter) const { return fighter.hand(); }

// The fighter's events.

void Mode_0_2::OnAttackBottom(const Strike& strike, const std::string& name, const std::vector<std::string>&) {
    GameManager* game = Game();
    REQUIRE_OR_RETURN(game);
    // Fetched before the judging, which can break this very plate and put another one on top.
    Plate_Ctrl* knocked = StrikeTopPlate(strike);
    if (name == kBroken) {
        Plate_Ctrl::PlayKnockVoice(knocked);
        const int damage = AttackCounts.empty() ? 0 : EntryValue(AttackCounts.front(), 0);
        // The entry is read for the judging and removed only afterwards. It must be gone by the
        // time the fighter lands, because AfterLanding takes a queue that is not empty as a series
        // still to be struck.
        const bool broke = AttackJudeg(damage, strike.state, std::string(kBroken), 0);
        // A perfect strike gives strength 2 whether or not something broke; otherwise a break
        // gives 1 and a blow without one gives 0.
        game->MachineShake(0, strike.state == kPerfect ? 2 : (broke ? 1 : 0));
        if (!AttackCounts.empty()) AttackCounts.erase(AttackCounts.begin());
        if (Camera_Ctrl::instance) Camera_Ctrl::instance->Shake(0.16f, 0.05f, 8);
        return;
    }
    Plate_Ctrl::PlayKnockVoice(knocked);
    // An earlier blow of a series carries no damage. In the good state the empty type keeps it off
    // the plates, but the call still clears `canAttack` and starts the wait that returns it.
    if (AttackJudeg(0, strike.state, std::string(), 0)) game->MachineShake(0, 1);
    Plate_Ctrl::PlayKnockVoice(knocked);
}

// Reports the destroyed share of the tower: 30 of 40 hit points alive shows 0.25. The next tap is
// not prepared here, since the fighter may still have to fall; AfterLanding does that.
void Mode_0_2::OnAttackFinish(const Strike&) {
    GameManager* game = Game();
    UiManager* ui = Ui();
    REQUIRE_OR_RETURN(game && ui);
    const LevelData& level = game->currentLevelData;
    // A level without hit points counts as fully destroyed.
    const float alive =
        level.hpCount > 0 ? static_cast<float>(level.plateAliveHpCount()) / static_cast<float>(level.hpCount) : 0.0f;
    ui->ChangeRoundLevelProgressPerformance(1 - alive);
}

// Judging a blow and the drop.

bool Mode_0_2::AttackJudeg(int damage, const std::string& state, const std::string& type, int) {
    // Judges one blow against the whole tower and returns whether a plate or one of its states
    // broke. A good blow works on the front plate alone, a perfect one runs down the list until
    // its damage is spent. Whatever the result, the fighter then either drops or waits for
    // `canAttack`.
    GameManager* game = Game();
    Unit_Ctrl* fighter = Fighter();
    RoundData* round = CurrentRound();
    REQUIRE_OR_RETURN(game && fighter, false);
    if (!round || round->plate_Ctrls.empty()) return false;
    LevelData& level = game->currentLevelData;
    // The list is a copy, so it stays as it is while the judging below changes the plates.
    const std::vector<Plate_Ctrl*> list = level.Sort(false);
    const float y = fighter->node()->position().y;
    const float rate = list.size() < 2 ? 0.5f : 0.0f;
    const int roundIndex = game->levelGameData.currentRoundIndex;
    float cameraZ = list.empty() ? kNearestFollow : CameraDepthFor(*list.front(), y);
    bool broke = false;
    engine::Vector3 target = kOrigin;
    Plate_Ctrl* voice = list.empty() ? nullptr : list.front();

    if (state == kGood) {
        if (type == kBroken && !list.empty()) {
            // One entry serves one plate or state; what lies below waits for the next entry,
            // struck after the fall.
            Plate_Ctrl& P = *list.front();
            broke = P.JudgeAttack(damage, 16, rate, P.node(), 1);
            target = LandingOn(P);
            if (HasTowerBar())
                if (UiManager* ui = Ui())
                    ui->SetRoundHpProgresses(roundIndex, level.plateHpCount(), std::max(0, level.plateAliveHpCount()),
                                             engine::Vector2(target.x, target.y), damage, kGood);
        }
    } else if (state == kPerfect && !list.empty()) {
        // With 25 damage and plates of 10, `d` goes 25, 15, 5, 0. The fourth plate then gets a
        // blow of 0 and ends the loop.
        int d = damage;
        for (Plate_Ctrl* plate : list) {
            // Set before the loop can end, so the camera is framed by the plate on which the
            // damage ran out, not by the last one that was hit.
            cameraZ = CameraDepthFor(*plate, y);
            if (d <= 0) {
                plate->JudgeAttack(0, 16, rate, plate->node(), 10);
                break;
            }
            voice = plate;
            if (plate->hp <= 0) continue;
            // Remembered before JudgeAttack changes the plate, because the damage passed on is
            // what exceeds the hit points it had before the blow.
            const int h = plate->hp;
            game->CreateCoins(4, PointOr(plate->top(), plate->node()->position()), 1);
            if (plate->JudgeAttack(d, 16, rate, plate->node(), 10)) {
                if (plate->hp <= 0) DropDiamonds(*plate);
                broke = true;
                // Overwritten at each break, so the fall ends at the lowest plate that broke.
                target = LandingOn(*plate);
            }
            d = h < d ? d - h : 0;
        }
        if (HasTowerBar())
            if (UiManager* ui = Ui())
                ui->SetRoundHpProgresses(roundIndex, level.plateHpCount(), std::max(0, level.plateAliveHpCount()),
                                         engine::Vector2(target.x, target.y), damage, kPerfect);
    }

    // Cleared for both outcomes. After a break AfterLanding or NextRound gives it back, otherwise
    // the short wait below does.
    fighter->canAttack = false;
    if (broke) {
        if (voice) voice->PlayBrokenVoice();
        // With no live plate left the fighter falls to the origin instead of stopping at the last
        // plate.
        Drop(level.plateAliveCount() > 0 ? target : kOrigin, cameraZ);
        return true;
    }
    if (Public_Ctrl* tasks = Tasks())
        tasks->WaitTimeToDo(kNoBreakWait, TaskTime::Game, "NextRound", [] {
            if (Unit_Ctrl* unit = Fighter()) unit->canAttack = true;
        });
    return false;
}

// Moves the fighter from where he stands to `target` with the camera following, then hands over to
// AfterLanding after a short wait.
void Mode_0_2::Drop(engine::Vector3 target, float cameraZ) {
    Unit_Ctrl* fighter = Fighter();
    Public_Ctrl* tasks = Tasks();
    REQUIRE_OR_RETURN(fighter && tasks);
    // The start wait and the wait after a blow without a break run under this name and set
    // `canAttack`, which must not happen in mid-fall.
    tasks->StopIE("NextRound");
    SetFigureId(*fighter, kDropPose);
    const engine::Vector3 start = fighter->node()->position();
    // The time grows with the height of the fall within fixed limits. A target level with or above
    // the fighter also gets the shortest time, so the division by T below does not depend on the
    // height.
    const float T = std::clamp((start.y - target.y) * kFallPerUnit, kShortestFall, kLongestFall);
    // SmoothDamp carries its velocity from frame to frame in this member; a remainder of the last
    // fall would push the camera at the start of this one.
    followVelocity = engine::Vector3(0, 0, 0);
    tasks->KeepTimeDoing(
        T, TaskTime::Game, "PlayerFall",
        [this, start, target, T, cameraZ](float r) {
            Unit_Ctrl* unit = Fighter();
            REQUIRE_OR_RETURN(unit);
            const engine::AnimationCurve* fall = Game() ? Game()->curveGroup.Get("Fall") : nullptr;
            // r is the time left and counts down, so x rises from 0 to 1: with T = 0.4 and r = 0.1
            // it is 0.75. Without the "Fall" curve the fall is linear.
            const float x = 1 - r / T;
            const float c = std::clamp(fall ? fall->Evaluate(x) : x, 0.0f, 1.0f);
            unit->node()->SetPosition(start + (target - start) * c);
            Camera_Ctrl* camera = Camera_Ctrl::instance;
            REQUIRE_OR_RETURN(camera);
            const engine::Vector3 at = unit->node()->position();
            // The camera goes down with the fighter only as far as kLowestFollow, while its depth
            // keeps the offset chosen for the plate.
            const engine::Vector3 goal(at.x, std::max(at.y, kLowestFollow), at.z + cameraZ);
            const float dt = world()->time().deltaTime;
            camera->pos.x = engine::SmoothDamp(camera->pos.x, goal.x, followVelocity.x, kFollowSmoothing, dt);
            camera->pos.y = engine::SmoothDamp(camera->pos.y, goal.y, followVelocity.y, kFollowSmoothing, dt);
            camera->pos.z = engine::SmoothDamp(camera->pos.z, goal.z, followVelocity.z, kFollowSmoothing, dt);
        },
        [this] {
            forceTime = 0;
            Unit_Ctrl* unit = Fighter();
            if (unit) SetFigureId(*unit, kSquatPose);
            // Taken at the moment of landing and passed by value, so the closing glide starts from
            // here and not from where the camera is after the wait.
            const engine::Vector3 remembered = Camera_Ctrl::instance ? Camera_Ctrl::instance->pos : kOrigin;
            Public_Ctrl::Instance->WaitTimeToDo(kLandingWait, TaskTime::Game, "PlayerCanCtrl",
                                                [this, remembered] { AfterLanding(remembered); });
        });
}

// The base rule is to glide back only when the tower has no live hit points left, or when there is
// no game to ask.
bool Mode_0_2::GlidesBackAfterChain() const { return !Game() || Game()->currentLevelData.plateAliveHpCount() <= 0; }

// Closes one link of the chain. While entries are queued, the next series leads back here through
// AttackJudeg and Drop; once the queue is empty the player gets a new tap.
void Mode_0_2::AfterLanding(engine::Vector3 rememberedCamera) {
    Unit_Ctrl* fighter = Fighter();
    REQUIRE_OR_RETURN(fighter);
    if (!AttackCounts.empty()) {
        // The series goes on with the next plate.
        fighter->canAttack = true;
        StartHeadSeries(*fighter);
        return;
    }
    Camera_Ctrl* camera = Camera_Ctrl::instance;
    const engine::Vector3 target =
        fighter->node()->position() + (camera ? camera->cameraStands["GamingFar"] : engine::Vector3(0, 0, 0));
    fighter->canAttack = true;
    NextTime();
    AttackCounts.clear();
    if (!GlidesBackAfterChain()) return;
    REQUIRE_OR_RETURN(camera && Tasks());
    // r counts down here as well, so the factor runs from 0 at the remembered position to 1 at the
    // target.
    Tasks()->KeepTimeDoing(
        kFinalGlide, TaskTime::Game, "CameraMove",
        [rememberedCamera, target](float r) {
            if (Camera_Ctrl* glide = Camera_Ctrl::instance)
                glide->pos =
                    rememberedCamera + (target - rememberedCamera) * std::clamp(1 - r / kFinalGlide, 0.0f, 1.0f);
        },
        [target] {
            // Sets the exact end position, since the last step of the glide need not fall on r =
            // 0.
            if (Camera_Ctrl* glide = Camera_Ctrl::instance) glide->pos = target;
        });
}

// After a strike and between rounds.

void Mode_0_2::NextTime() {
    // Replaces the base version without calling it: new bands, an empty charge display and then
    // the event for listeners.
    SetRoundData(kAnyRoundLevel);
    if (UiManager* ui = Ui()) ui->ChargeForceProgress(0, UserForce(), true);
    nextTimeEvent();
}

// Has three outcomes: a live plate in the current round changes nothing, plates elsewhere in the
// tower bring the next round after a delay, and an empty tower wins the level. The flag test keeps
// a level that is already finished from being finished again.
void Mode_0_2::JudgeRound() {
    GameManager* game = Game();
    REQUIRE_OR_RETURN(game);
    if (RoundHasLivePlate(CurrentRound())) return;
    if (!game->currentLevelData.Sort(false).empty()) {
        if (Tasks()) Tasks()->WaitTimeToDo(kRoundDelay, TaskTime::Game, "NextRound", [this] { NextRound(); });
        return;
    }
    if (!game->isGameFinish) GameFinish(true);
}

void Mode_0_2::NextRound() {
    GameManager* game = Game();
    Unit_Ctrl* fighter = Fighter();
    REQUIRE_OR_RETURN(game);
    if (fighter) fighter->canAttack = false;
    // Must come before CurrentRound is asked, which is to return the new round. Past the last
    // round it returns nullptr, and the method ends with `canAttack` still cleared.
    ++game->levelGameData.currentRoundIndex;
    forceTime = 0;
    RoundData* round = CurrentRound();
    if (round) round->SetActive(true);
    if (UiManager* ui = Ui()) ui->NextRoundPoint();
    nextRoundEvent();
    // No slide follows in the tower, so play goes on here: in the new round, or past it when it is empty too.
    if (!round) return;
    // A new round without live plates is judged straight away, so several empty rounds in a row
    // are passed one by one, with the round delay between them.
    if (!RoundHasLivePlate(round)) JudgeRound();
    else if (fighter) fighter->canAttack = true;
}

// A second chance.

void Mode_0_2::Revive() {
    // The base class revives first, then the fighter is put back on the tower; the camera comes
    // last because its position is taken from his.
    Unit_Ctrl* fighter = Fighter();
    REQUIRE_OR_RETURN(fighter && Game());
    Mode_0::Revive();
    if (engine::Node* box = Game()->sundries.objectTeam.Get("Game", "Box")) box->SetActive(false);
    StandOnTower(*fighter);
    if (Camera_Ctrl* camera = Camera_Ctrl::instance)
        camera->pos = fighter->node()->position() + camera->cameraStands["GamingFar"];
    fighter->ChangeAnime("BottomChop");
    // The entry queued by PlanFailedStrike is not consumed by its own blow. Left here, it would
    // become the front entry of the next strike, which would then deal 0 damage.
    AttackCounts.clear();
    if (ResetsFigureOffset() && fighter->figure_An)
        fighter->figure_An->node()->SetLocalPosition(engine::Vector3(0, 0, 0));
}
