#pragma once

#include "modes/Mode_Base.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct GoodsObjectData;
struct StringFloatPack;

// The chop sequence that the chop mode plays as it stands and the precision chop, drag force, kick and tower
// modes change in parts: the row of platforms that slides from round to round, a tap judged on the meter and
// planned as a series of chops ("good"), one charged head-butt ("perfect") or one chop that loses the level, the
// judgement of a blow on the current round's plates, the charged strike's effects, the diamonds a broken plate
// drops, the end of a level with its pay and the revive in the same round. A mode overrides only the hooks its
// rules change and builds what it keeps of its own from the shared steps below.
//
// Frame: GameRun charges the meter while MeterRuns and takes a held tap once TapReady. A strike runs as the
// fighter's chain of tasks; its events (bound at each tap) judge the blows, then NextTime prepares the next tap.
// Round changes and the end of the level come from the break watchers of Mode_Base, through JudgeRound.
class ChopMode : public Mode_Base {
public:
    // Distance the current round's platform stands left of x = 0 once its slide has ended.
    static constexpr float kPlatformRestOffset = 0.16f;
    // Where GameInit puts the platform row, to the right of the fighter.
    static constexpr float kMenuPlatformX = 5;
    static constexpr float kFirstSlide = 0.3f;
    static constexpr float kRoundSlide = 1.2f;
    // The last share of a slide in which the row actually moves.
    static constexpr float kSlideMove = 0.3f;
    static constexpr float kCameraGlide = 0.16f;
    static constexpr float kCameraReturn = 0.8f;
    // The meter phase a tap must have passed to count.
    static constexpr float kTapLock = 0.64f;
    static constexpr float kRoundDelay = 0.64f;
    // The charged strike of the modes without a "perfect" band (reachable through the keypad and the developer
    // overrides only) deals the player's force times this.
    static constexpr float kForcedPerfectFactor = 2.3f;

    // The money a lost level pays before the floor of every level's pay: 16 % to 31 % of what winning it pays
    // (`winMoney`), the share drawn from `draws`.
    static int LostLevelMoney(int winMoney, engine::Random& draws);

    // Strike value of the last judged tap or release; how it is reached is the mode's own. The planning of a
    // "good" or "perfect" strike then subtracts the hit points of the plates it reaches.
    int currentValue = 0;
    // Successful strikes of the current level; reset when a level starts, kept over a revive. A lost level offers
    // a revive after more than one.
    int successTimes = 0;
    // Developer override: "good" or "perfect" forces that band for every strike; anything else has no effect.
    std::string backEndMode;

    // The slots of the chop sequence.
    void GameTopPanelRefresh() override;
    void GameStart() override;
    void GameInit() override;
    void GameFinish(bool result) override;
    void GameSettlement(bool result) override;
    void Revive() override;
    void GameRun() override;
    void JudgeRound() override;
    void CreateLevel(const LevelData& levelData) override;
    void NextRound() override;
    bool AttackJudeg(int damage, const std::string& state, const std::string& type, int count) override;
    // The row's platforms stand square to the world, whatever turn their template has.
    engine::Node* CreatePlatform(engine::Node& plateObject, engine::Node& platfomObject, int Index, int count,
                                 int roundHp, PlateSate plateSate) override;

    template <class V>
    void Fields(V& v) {
        Mode_Base::Fields(v);
        v("backEndMode", backEndMode);
    }

protected:
    // The band names a strike is planned for (anything else is a failed strike); the name of the last blow on a
    // plate and the two kinds of blow the judgement tells apart; the swing variants of a blow: a chop at a low
    // plate, a chop at a high plate, the head-butt.
    static constexpr std::string_view kGood = "good";
    static constexpr std::string_view kPerfect = "perfect";
    static constexpr std::string_view kBroken = "broken";
    static constexpr std::string_view kCurrentAttack = "currentAttack";
    static constexpr std::string_view kLastAttack = "lastAttack";
    static constexpr int kLowChop = 0;
    static constexpr int kHighChop = 1;
    static constexpr int kHeadButt = 2;

    ChopMode() = default;
    ChopMode(const ChopMode& other) : Mode_Base(other), backEndMode(other.backEndMode) {}

    // What one judged strike shares with its handlers: the round it was planned on (whose own plate list, sorted
    // top first, is the strike's plate list), its band and the strike value the tap set.
    struct Strike {
        int round = 0;
        std::string state;
        int value = 0;
    };
    using StrikeRef = std::shared_ptr<const Strike>;

    // Hooks.
    // The level's start: the top panel, the camera stand of play, whether the level makes round bars of its own
    // (else it sets those an earlier level left), what play listens to (the tap handler) and the fighter's pose.
    virtual std::string_view TopPanel() const { return "Mode_0"; }
    virtual std::string_view Stand() const { return "Gaming"; }
    virtual bool MakesRoundBars() const { return true; }
    virtual void PrepareInput() { InstallTouchHandler(); }
    virtual void TakeStartPose(Unit_Ctrl& fighter);
    // The tap: whether a held tap strikes now (the meter phase past kTapLock, the fighter free to strike and no
    // strike of his under way), what follows a tap that strikes, its band at meter value `value` (clamped to
    // 0..1, overrides included), whether the band's word shows, and the strike value the tap plans with (the
    // meter value times the player's force, truncated).
    virtual bool TapReady(const Unit_Ctrl& fighter) const;
    virtual void TakeTap(Unit_Ctrl& fighter);
    virtual std::string JudgeTap(float value);
    virtual bool ShowsTapBand() const { return true; }
    virtual int StrikeValue(float meterValue) const;
    // Plan and start the strike of each band; each returns whether the strike value should pulse on the meter.
    // The charged head-butt deals PerfectDamage: more than the current round holds.
    virtual bool PlanGoodStrike(const StrikeRef& strike);
    // The blows of a "good" strike that reaches the first `n` plates of `plates`: ChopSeries.
    virtual std::vector<StringFloatPack> GoodStrikeBlows(const std::vector<Plate_Ctrl*>& plates, int n);
    virtual bool PlanPerfectStrike(const StrikeRef& strike);
    virtual bool PlanFailedStrike(const StrikeRef& strike);
    virtual int PerfectDamage() const;
    // The fighter's events of a strike: a blow lands, the strike ends, a failed strike ends (and loses).
    virtual void OnAttackBottom(const Strike& strike, const std::string& name, const std::vector<std::string>& values);
    virtual void OnAttackFinish(const Strike& strike);
    virtual void OnAttackLost(const Strike& strike);
    // The strike's plate list: the round's own list as the last sort left it; empty when the round is gone.
    virtual const std::vector<Plate_Ctrl*>& StrikePlates(const Strike& strike) const;
    // The round's plates in strike order, pruned of inactive ones (the round's own list, reordered).
    virtual std::vector<Plate_Ctrl*>& SortRoundPlates(RoundData& round);
    // Where the charged strike's focus and burst effects show (one unit nearer the camera): the forehead.
    virtual engine::Node* EnergyPoint(Unit_Ctrl& fighter) const;
    // The judgement of a blow: where the low point of the stack starts (the top of the round's top live plate,
    // 0 without one), whether a break lowers the box steps to it, and how a judged blow shows on the round's bar.
    virtual float JudgeLowPointStart(const RoundData& round) const;
    virtual bool BreakLowersBoxSteps() const { return true; }
    virtual void ShowBlowOnRoundBar(int roundIndex, const RoundData& round, engine::Vector2 pos, int damage,
                                    std::string_view state);
    // Round layout: the hit points each round shares out, its platform and the arrangement of its plates.
    virtual int RoundLayoutHp(int levelHp, int roundCount) const;
    virtual const GoodsObjectData* RoundPlatformEntry(int roundIndex, const GoodsObjectData& plateEntry) const;
    virtual PlateSate RoundPlateSate(int roundIndex) const;
    // Whether the meter charges this frame: while the fighter may strike and is not attacking.
    virtual bool MeterRuns(const Unit_Ctrl& fighter) const;
    // The meter's value this frame, from forceTime.
    virtual float MeterValue() const;
    // How far the meter phase advances over a frame of `deltaTime` s: the frame time times the difficulty.
    virtual float MeterAdvance(float deltaTime) const { return deltaTime * GetHardLevel(); }
    // One charging frame: the meter value, shown and stored in the fighter, the charge pose, the phase advanced.
    virtual void Charge(Unit_Ctrl& fighter);
    // The pay of a lost level: the diamonds of which a fifth is paid (half a plate's share of the level's
    // diamonds, at least 1), and the share of the lying diamonds that melt instead of flying to the counter.
    virtual int LostLevelDiamonds() const;
    virtual float LostLevelDiamondMelt() const { return 0.9f; }
    // Called at the end of a lost level's pay, before it is banked.
    virtual void OnLevelLost() {}

    // Shared steps.
    // The modes whose meter decides only whether a strike lands (the precision chop and the sharp tower): their
    // bands, one narrow "good" band (two narrower ones in a third of the draws past level 9) and never a
    // "perfect" one; their strike value, every hit point still standing in the level; and their charged strike,
    // ForcedPerfectDamage.
    void PrecisionBands();
    static int StandingHp();
    static int ForcedPerfectDamage();
    // The fighter's events of every strike: the swing sound, the blow handler and the after-strike handler.
    void BindStrike(Unit_Ctrl& fighter, const StrikeRef& strike);
    // The chops of a "good" strike at the first `n` plates of `plates`: 2 or 3 a plate (drawn) when the strike
    // reaches fewer than three plates, else one a plate.
    std::vector<StringFloatPack> ChopSeries(const std::vector<Plate_Ctrl*>& plates, int n);
    // A whole number read from a blow's values; 0 past their end or for text that is not one.
    static int BlowValue(const std::vector<std::string>& values, std::size_t index);
    // The first plate of the strike's list, or nullptr.
    Plate_Ctrl* StrikeTopPlate(const Strike& strike) const;
    // Keypad 1, 2 or 3 pressed this frame turns the band into "none", "good" or "perfect".
    std::string KeypadBand(std::string state) const;
    // The meter reset for a level: phase 0, the base part, the platform row to the right of the fighter, the
    // level's progress, round points and meter cleared.
    void InitChopLevel();
    // The level of the table's current row, or of its random row once the table is exhausted; without a row
    // the level is built without rounds.
    void CreateLevelFromTable();
    // The rounds of `levelData` with the level's hit points shared out as RoundLayoutHp says, each on the
    // platform RoundPlatformEntry picks; a kind or platform the catalogue does not hold falls back to its first
    // entry.
    void CreateChopLevel(const LevelData& levelData);
    // The interface of a level that starts: the round bars (the mode's own when `createBars`, else those an
    // earlier level left, set for this level's rounds), the level's progress, the player's level, the round
    // points and the meter.
    void ShowLevelCases(bool createBars);
    // The first round: the fighter waits on the box steps of its top plate while the row slides in, and the
    // level's record starts.
    void StartFirstRound();
    // The row slide "NextRound": over `time` s in time mode `State` the platform case closes in on the current
    // round's rest position during the last kSlideMove s; at the end the fighter may strike, and a round with no
    // live plate is judged at once, so that it cannot hold the level for ever.
    void SlideToCurrentRound(float time, int State);
    // A round without live plates wins the level (`won` says how the last round ends it) or, after kRoundDelay,
    // moves on to the next round. Safe to call repeatedly: the level ends once, the round advances once.
    void JudgeChopRound(bool won);
    // The step to the next round: the meter cleared, the row slides on, the camera glides to `stand`.
    void SlideToNextRound(std::string_view stand);
    // The camera glides back from where it is to the fighter's stand "Gaming" over kCameraReturn s, eased by the
    // game manager's curve "CameraMove". The target's height is held within [lowestY, highestY].
    static void ReturnCamera(float lowestY = -std::numeric_limits<float>::infinity(),
                             float highestY = std::numeric_limits<float>::infinity());
    // As ReturnCamera, to the camera stand `stand`.
    static void ReturnCameraToStand(std::string_view stand, float lowestY = -std::numeric_limits<float>::infinity(),
                                    float highestY = std::numeric_limits<float>::infinity());
    // Drops diamonds at a plate that lost its last hit points: a share of the level's diamonds per plate.
    void DropDiamonds(const Plate_Ctrl& plate) const;
    // A blow of `damage` in band `state` on the current round: "good" blows of kind "currentAttack" (an
    // intermediate blow, the `count`th share of the top plate) or "lastAttack" (the last on the top plate),
    // "perfect" the whole stack from the top down. Returns whether anything broke.
    bool JudgeBlow(int damage, const std::string& state, const std::string& type, int count);
    // The height of one box step the fighter stands on; 0 without the box template.
    static float BoxStepHeight();
    // How far down a swing goes: the height of a plate top `A` over the bottom reference `bottom` raised by
    // `lift` (the box steps below that top), as a share of the frame from `bottom` up to `top`, times `factor`.
    // A frame without height gives 0.
    static float SwingDepth(float A, float lift, float bottom, float top, float factor);
    // A plate top at world height `A` is aimed at in the high frame of the anchors: it stands above the high
    // frame's bottom.
    static bool InHighFrame(float A);
    // The swing depth for a plate top at world height `A` in the high frame of the anchors (scaled by 0.08) or
    // in the low one (by 0.2).
    static float WorldFrameDepth(float A, bool high);
    // The `blows` chops of a "good" strike at `plate`, its last one the "broken" blow: aimed at the plate's top
    // for its hit points against the high or the low frame of the anchors, both lifted by the box steps
    // (`boxStep` each) that stand below that top.
    static void AddChops(std::vector<StringFloatPack>& targets, const Plate_Ctrl& plate, float boxStep, int blows);
    // 10^d - 1 for the number of decimal digits d of `roundHp`: more than the round holds, so a head-butt with
    // this damage breaks every plate of it.
    static int RoundBreakingDamage(int roundHp);
    // The charged head-butt dealing `damage`, aimed at the first plate the strike value alone would not reach
    // (at most the lowest one). Returns true: the strike value pulses on the meter.
    bool PlanHeadButt(const Strike& strike, int damage);
    // A level needs the game manager, the profile and the fighter; false (one log line) without them.
    bool HasLevelPieces() const;
    // The blow of a failed strike drops a coin on the strike's top plate.
    void DropCoinAtFailedBlow(Unit_Ctrl& fighter, const StrikeRef& strike);
    // The chop of a failed strike: one blow that stops on the top plate and drops a coin there. The caller binds
    // what follows the strike.
    void PlanFailedChop(const StrikeRef& strike);
    // The judgement of one blow of a strike, the knock of the plate on top included: the last blow on a plate
    // ("broken") shakes the machine, returns the camera to `stand` and jolts it; an intermediate blow shakes the
    // machine when it broke something. `dealt`, when set, is told the damage of the blow.
    void JudgeStrikeBlow(const Strike& strike, const std::string& name, const std::vector<std::string>& values,
                         std::string_view stand, const std::function<void(int)>& dealt = {});
    // The sound of a common swing: a random clip of the group "commonAttack".
    void CommonSwingSound();
    // The charged strike's build-up, focus, full-swing sound, burst and reset, on top of the strike's own events.
    void BindPerfectHandlers(Unit_Ctrl& fighter);
    // The charged strike's focus: the effect "FocusEnergy" at `at` with a random "focus" clip, invisible until the
    // last fifth of t × 0.5 s and then grown to full size; three tenths of t after that the light brightens back
    // to 1 (with `cutDimming`, a dimming still under way is stopped first); after t s the effect ends and
    // `atEnd` runs.
    void ShowFocusEnergy(engine::Vector3 at, float t, bool cutDimming, std::function<void()> atEnd = {});
    // The charged strike's swing sound: the "fullAttack" clip on the channel "attackFull".
    void FullSwingSound();
    // The touch handler of play: a touch that begins sets the game manager's tap flag, one that ends clears it.
    void InstallTouchHandler();
    // The level's progress after a strike, then the next tap while the level is played.
    void ShowStrikeProgress();
    // The sound of a lost strike: the first clip of the group "failAttack".
    static void PlayFailVoice();
    // The pay of a level that StopPlay ended: the money and diamonds of a win or of a loss, then PayAndSettle.
    virtual void PayLevel(bool result);
    // The revive case after a lost level with more than one success, the settlement case otherwise.
    void SettleLevel(bool result);
    // The revive in the same round, the plates as they were: the fighter reset and may strike, the camera at
    // `stand`. False without GameManager or the fighter.
    bool ReviveInRound(std::string_view stand);

private:
    void BuildUp(float t);
    void Focus(float t);
    void Burst();
};
