#pragma once

#include "modes/Mode_Base.h"

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct GoodsObjectData;

// The chop mode, the reference mode of the game. The fighter stands before a stack of plates on a platform, one
// platform and stack per round, the platforms in a row that slides past him. The power meter swings; a tap
// judges the meter value: "perfect" is one charged head-butt that breaks the whole round, "good" a quick series
// of chops dealing the meter value times the player's force from the top plate down, anything else one chop that
// stops on the top plate and loses the level. A round without live plates slides on to the next; clearing the
// last round wins the level. A lost level offers a revive after more than one successful tap.
//
// Frame: GameRun charges the meter while the fighter may strike and takes a held tap once the meter phase has
// passed kTapLock. A strike runs as the fighter's chain of tasks; its events (bound at each tap) judge the blows,
// then NextTime prepares the next tap. Round changes and the end of the level come from the break watchers of
// Mode_Base, through JudgeRound.
//
// The kick and tower modes derive from this one: they replace the protected hooks below (the band of a tap, the
// plan of each kind of strike, the blow and after-strike handlers, the meter's speed, the plate order and the
// round layout) rather than the whole frame.
class Mode_0 : public Mode_Base {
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
    static constexpr float kWinAnimationDelay = 0.16f;
    static constexpr float kReviveOffer = 10;

    // Strike value of the last judged tap (meter value × userForce, truncated); for "good" and "perfect" the
    // planning then subtracts the hit points of the plates it reaches.
    int currentValue = 0;
    // "good" and "perfect" taps of the current level; reset when a level starts, kept over a revive.
    int successTimes = 0;
    // Developer override: "good" or "perfect" forces that band for every tap; anything else has no effect.
    std::string backEndMode;

    Mode_0() = default;
    Mode_0(const Mode_0& other) : Mode_Base(other), backEndMode(other.backEndMode) {}

    void GameTopPanelRefresh() override;
    void GameStart() override;
    void GameInit() override;
    void GameFinish(bool result) override;
    void GameSettlement(bool result) override;
    void Revive() override;
    void GameRun() override;
    void JudgeRound() override;
    void CreateLevel(const LevelData& levelData) override;
    engine::Node* CreatePlatform(engine::Node& plateObject, engine::Node& platfomObject, int Index, int count,
                                 int roundHp, PlateSate plateSate) override;
    void NextTime() override;
    void NextRound() override;
    bool AttackJudeg(int damage, const std::string& state, const std::string& type, int count) override;
    void SetRoundData(int roundLevel) override;

    template <class V>
    void Fields(V& v) {
        Mode_Base::Fields(v);
        v("backEndMode", backEndMode);
    }

protected:
    // What one judged tap shares with its handlers: the round it was planned on (whose own plate list, sorted top
    // first, is the strike's plate list) and its band.
    struct Strike {
        int round = 0;
        std::string state;
    };
    using StrikeRef = std::shared_ptr<const Strike>;

    // Hooks.
    // The strike's plate list: the round's own list as the last sort left it; empty when the round is gone.
    virtual const std::vector<Plate_Ctrl*>& StrikePlates(const Strike& strike) const;
    // Whether the meter charges this frame: while the fighter may strike and is not attacking.
    virtual bool MeterRuns(const Unit_Ctrl& fighter) const;
    // The meter phase advances by the frame time times this.
    virtual float MeterSpeed() const { return GetHardLevel(); }
    // One charging frame: the meter value from forceTime, shown and stored in the fighter, the charge pose.
    virtual void Charge(Unit_Ctrl& fighter);
    // The band of a tap at meter value `value` (clamped to 0..1), overrides included.
    virtual std::string JudgeTap(float value);
    // The round's plates in strike order, pruned of inactive ones (the round's own list, reordered).
    virtual std::vector<Plate_Ctrl*>& SortRoundPlates(RoundData& round);
    // Plan and start the strike of each band; each returns whether the strike value should pulse on the meter.
    virtual bool PlanGoodStrike(const StrikeRef& strike);
    virtual bool PlanPerfectStrike(const StrikeRef& strike);
    virtual bool PlanFailedStrike(const StrikeRef& strike);
    // The fighter's events of a strike.
    virtual void OnAttackBottom(const Strike& strike, const std::string& name, const std::vector<std::string>& values);
    virtual void OnAttackFinish(const Strike& strike);
    virtual void OnAttackLost(const Strike& strike);
    // Round layout: the hit points each round shares out, its platform and the arrangement of its plates.
    virtual int RoundLayoutHp(int levelHp, int roundCount) const;
    virtual const GoodsObjectData* RoundPlatformEntry(int roundIndex, const GoodsObjectData& plateEntry) const;
    virtual PlateSate RoundPlateSate(int roundIndex) const;
    // Where the charged strike's focus and burst effects show (one unit nearer the camera): the forehead.
    virtual engine::Node* EnergyPoint(Unit_Ctrl& fighter) const;
    // The judgement of a blow: where the low point of the stack starts (the top of the round's top live plate,
    // 0 without one), whether a break lowers the box steps to it, and how a judged blow shows on the round's bar.
    virtual float JudgeLowPointStart(const RoundData& round) const;
    virtual bool BreakLowersBoxSteps() const { return true; }
    virtual void ShowBlowOnRoundBar(int roundIndex, const RoundData& round, engine::Vector2 pos, int damage,
                                    std::string_view state);

    // Shared steps.
    // The first plate of the strike's list, or nullptr.
    Plate_Ctrl* StrikeTopPlate(const Strike& strike) const;
    // Keypad 1, 2 or 3 pressed this frame turns the band into "none", "good" or "perfect".
    std::string KeypadBand(std::string state) const;
    // The row slide "NextRound": over `time` s in time mode `State` the platform case closes in on the current
    // round's rest position during the last kSlideMove s; at the end the fighter may strike, and a round with no
    // live plate is judged at once, so that it cannot hold the level for ever.
    void SlideToCurrentRound(float time, int State);
    // The camera glides back from where it is to the fighter's stand "Gaming" over kCameraReturn s, eased by the
    // game manager's curve "CameraMove". The target's height is held within [lowestY, highestY].
    static void ReturnCamera(float lowestY = -std::numeric_limits<float>::infinity(),
                             float highestY = std::numeric_limits<float>::infinity());
    // Drops diamonds at a plate that lost its last hit points: a share of the level's diamonds per plate.
    void DropDiamonds(const Plate_Ctrl& plate) const;
    // The fighter's events of every strike: the swing sound, the blow handler and the after-strike handler.
    void BindStrike(Unit_Ctrl& fighter, const StrikeRef& strike);
    // The charged strike's build-up, focus, full-swing sound, burst and reset, on top of BindStrike.
    void BindPerfectHandlers(Unit_Ctrl& fighter);
    // The touch handler of play: a touch that begins sets the game manager's tap flag, one that ends clears it.
    void InstallTouchHandler();
    // The charged strike's swing sound: the "fullAttack" clip on the channel "attackFull".
    void FullSwingSound();

private:
    void TakeTap(Unit_Ctrl& fighter);
    void BuildUp(float t);
    void Focus(float t);
    void Burst();
};
