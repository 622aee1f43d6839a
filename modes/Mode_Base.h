#pragma once

#include "actors/Plate_Ctrl.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/scene/Component.h"
#include "flow/LevelMode.h"
#include "foundation/Events.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Node;
}
class GameManager;
class Unit_Ctrl;
struct GoodsObjectData;
struct LevelData;
struct RoundData;

// The abstract mode: the component that plays one level. The game manager drives the mode of the level being
// shown or played through the slots of LevelMode, listed again below in their fixed order; the plates drive it
// through the break watcher that CreatPlate binds. The base carries what every mode shares: the meter's
// difficulty factor, the layout of one round (a platform with a stack of plates), the break effects and the break
// watcher, the step from strike to strike and from round to round, and the two generators of judgement bands.
//
// A mode is placed once in the scene and reused for every level it plays: `roundLocks`, `haveBoxStep` and the
// two events keep their values between levels; each mode resets its own counters when a level starts.
//
// Frame: everything runs on the frame loop. GameRun once per frame from the game manager; the break watchers,
// slides and effect timers are tasks of Public_Ctrl that take one step per frame. Several break watchers started
// by one strike all call JudgeRound in the first frame after the fighter stopped attacking, so JudgeRound must be
// safe to call repeatedly.
//
// The mode reaches the game's singletons (GameManager, Player_Data's fighter, User_Ctrl, Game_Data, Public_Ctrl,
// UiManager, Camera_Ctrl, Shop_Ctrl, Statistics_Ctrl, AudioManager) through their `instance` fields; a missing
// one is a fault of the scene and the part of an operation that needs it does nothing. Random draws come from
// the world's generator.
class Mode_Base : public LevelMode {
public:
    // Asked of SetRoundData at the start of a level and after each strike: new bands, whatever the step.
    static constexpr int kAnyRoundLevel = 2147483647;
    // Platforms stand this far apart along x, one per round.
    static constexpr float kPlatformSpacing = 5;
    // A won level's fighter cheers this long after play stopped.
    static constexpr float kWinAnimationDelay = 0.16f;
    // A lost level offers its revive for this many seconds.
    static constexpr float kReviveOffer = 10;

    // Phase of the power meter in radians.
    float forceTime = 0;
    // A revive lifts the fighter onto box steps up to the current round's top plate.
    bool haveBoxStep = true;
    // Called at the end of NextRound, after the round index has advanced; may be unbound.
    VoidEvent nextRoundEvent;

    ~Mode_Base() override = default;

    // The slots, in order.
    void GameTopPanelRefresh() override = 0;
    void GameStart() override = 0;
    // Resets the fighter (UnitInit, animator "id" 0, at the world origin) and clears isGameFinish.
    void GameInit() override;
    // Sends the level analytics (a win also counts towards continuePlayCount).
    virtual void GameFinish(bool result);
    virtual void GameSettlement(bool result) = 0;
    void Revive() override = 0;
    void GameRun() override = 0;
    virtual void JudgeRound() = 0;
    virtual void CreateLevel(const LevelData& levelData) = 0;
    // Lays out round `Index` of the live level, whose RoundData the caller has already appended: a pooled copy of
    // `platfomObject` under Game_Data's platform_Case, one spacing further along x per round and one unit nearer
    // the camera, carrying `count` plates of `plateObject` that share `roundHp` (integer division, at least 1
    // each). The first plate made is the top of the stack. Only plates of the current round are active. Returns
    // the platform, or nullptr (one log line) when the round or the anchors are missing.
    virtual engine::Node* CreatePlatform(engine::Node& plateObject, engine::Node& platfomObject, int Index, int count,
                                         int roundHp, PlateSate plateSate);
    // A pooled copy of `plateObject` under `platform` with the template's world rotation, `hp` hit points (the
    // template's own when 0), prepared (Init, ResetFragmentsPos) and with its three break events bound: a new
    // state starts a break watcher and shows the plate's break effect; a tiny hit and the final break show theirs.
    virtual engine::Node* CreatPlate(engine::Node& plateObject, engine::Node* platform, int hp, PlateSate plateSate);
    // After each strike: new bands, `canAttack` when the round still has a plate with hit points, nextTimeEvent.
    virtual void NextTime();
    // `canAttack` false, the round index + 1, nextRoundEvent.
    virtual void NextRound();
    // One blow of a strike on the round's plates; true when it broke a plate state.
    virtual bool AttackJudeg(int damage, const std::string& state, const std::string& type, int count) = 0;
    // Sets up the bands of the next strike; `roundLevel` is a difficulty step only some modes read. Does nothing
    // here.
    virtual void SetRoundData(int roundLevel);
    // Replaces the live bands with `goodCount` "good" bands, then `perfectCount` "perfect" bands, each drawn in its
    // own slice of the meter from its `Init` up to 1, and redraws the meter.
    void RandomRoundData(float goodInit, int goodCount, float goodMinSzie, float goodMaxSzie, float goodEndDistance,
                         float perfectInit, int perfectCount, float perfectMinSzie, float perfectMaxSize,
                         float perfectEndDistance) override;

    // The factor of the meter's speed: 1.8 past level 30, else from 1.5 up to 1.8 over the first 20 levels won
    // since the program started.
    float GetHardLevel() const;
    // Replaces the live bands with at most one "perfect" and one "good" band around the middle of the meter and
    // redraws the meter. A perfect size of 0 and 0 gives no perfect band, a good minimum of 0 no good band.
    void MiddleRandomRoundData(float goodMinSzie, float goodMaxSzie, float perfectMinSzie, float perfectMaxSize);

    template <class V>
    void Fields(V& v) {
        v("haveBoxStep", haveBoxStep);
    }

protected:
    Mode_Base() = default;
    // A copy keeps the authored switch; locks, meter phase and event bindings belong to the running original.
    Mode_Base(const Mode_Base& other) : LevelMode(other), haveBoxStep(other.haveBoxStep) {}

    // The fighter, or nullptr.
    static Unit_Ctrl* Fighter();
    // The player's force (User_Ctrl::userForce), 0 without a profile.
    static int UserForce();
    // The profile's gameLevel, 0 without a profile.
    static int GameLevel();
    // The level's number as the player reads it, GameLevel() + 1, held at the largest int.
    static int ShownLevel();
    // The round `currentRoundIndex` of the live level, or nullptr outside it (an absent round counts as empty).
    static RoundData* CurrentRound();
    // The current round is the last of the level; with no rounds at all, round 0 counts as the last.
    static bool IsLastRound();
    // The round still has a plate with hit points above 0.
    static bool RoundHasLivePlate(const RoundData* round);

    // Shows or hides an interface element named in the interface's tables.
    static void SetElementActive(std::string_view group, std::string_view item, bool active);
    // Every rendered part of the fighter to the layer "Default".
    static void FighterRenderersToDefaultLayer();
    // The camera glide "CameraMove": over `time` s of real time from where the camera is to the fighter plus the
    // camera stand `stand`, the target read afresh at every step.
    static void GlideCameraToStand(float time, std::string_view stand);

    engine::Random& Draws();

    // The live level emptied for `levelData`: what the last level left is hidden for reuse, the rounds are
    // cleared and the level's stage is taken over. Needs the game manager.
    LevelData& ClearLiveLevel(const LevelData& levelData);
    // The catalogue's plates of kind `kind`, or its first plate entry (one log line) when it has no such kind;
    // nullptr without the catalogue.
    const GoodsObjectData* PlateEntry(const std::string& kind) const;
    // Every swing of the fighter's strike sounds a random clip of the group "commonAttack", on a channel of its own
    // locked for 0.1 s.
    void BindSwingSound(Unit_Ctrl& fighter);

    // The end of a level, in two parts. First play stops and the win particles are cleared: false without
    // GameManager or a profile, and then the level pays nothing. Then the pay: `money` (at least `leastMoney`) and
    // `diamonds` (at least 1) fly to their counters; a win shows the win particles and the fighter's cheer,
    // moves the profile to the next level and banks as much experience as it pays money; the settlement follows
    // once the coin, diamond and experience flights are over.
    bool StopPlay();
    void PayAndSettle(bool result, int money, int diamonds, int leastMoney);

private:
    // Starts an unnamed condition task that waits while a round lock is held or the fighter is attacking, then
    // runs JudgeRound once.
    void StartBreakWatcher();
    // A pooled copy of the effect "Prefab"/`name` at the plate's top, its particle systems scaled to `size` (and,
    // with `collide`, bouncing off the game manager's plane), hidden again after `lifetime` s.
    static void ShowBreakEffect(const Plate_Ctrl& plate, const std::string& name, float size, bool collide,
                                float lifetime);
};
