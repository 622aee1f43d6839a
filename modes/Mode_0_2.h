#pragma once

#include "foundation/DataPacks.h"
#include "modes/Mode_0.h"

#include <string>
#include <vector>

// The tower mode. Every round of the level is stacked into one tower, each round's platform standing on the
// stack of the round below, and the fighter stands on top. A tap makes him chop straight down: "good" is a
// series of squat chops planned plate state by plate state, in which every state that breaks drops him onto
// what is left before the next part of the series; "perfect" is one charged squat chop carrying more than the
// tower holds; anything else is one chop that loses the level. The level is won when the whole tower is gone.
//
// Frame: the chop mode's frame (meter, tap lock, judgement) with the tower's strike list: every live plate of
// the tower, highest first. A strike's parts are queued in AttackCounts, one entry [damage, blows] per squat
// series; the last blow of each series spends the head entry. A blow that breaks a state starts the drop
// "PlayerFall"; 0.24 s after it lands the next queued series starts, and once the queue is empty the fighter
// may strike again and NextTime prepares the next tap. `canAttack` stays false from a series strike's start to
// the end of its drop chain.
//
// Rounds: the round index stays on the bottom round while the fighter digs down from the top. The break
// watchers judge that round, which is destroyed last; the level ends when no live plate is left in the tower.
class Mode_0_2 : public Mode_0 {
public:
    // Before the first tap of a level, and after a last blow that broke nothing.
    static constexpr float kStartWait = 0.3f;
    static constexpr float kNoBreakWait = 0.3f;
    // The wait after a drop has landed before the series goes on or the fighter may strike.
    static constexpr float kLandingWait = 0.24f;
    // A drop lasts its height times kFallPerUnit, within [kShortestFall, kLongestFall].
    static constexpr float kFallPerUnit = 0.16f;
    static constexpr float kShortestFall = 0.16f;
    static constexpr float kLongestFall = 1.6f;
    // While the fighter drops, the camera follows him smoothly at no lower than kLowestFollow and at least
    // kNearestFollow units away in depth.
    static constexpr float kFollowSmoothing = 0.16f;
    static constexpr float kLowestFollow = 2.4f;
    static constexpr float kNearestFollow = -8;
    // The glide back to the far stand once the tower is gone.
    static constexpr float kFinalGlide = 0.32f;

    // The plate list of the last "good" strike: the whole tower, highest first.
    std::vector<Plate_Ctrl*> plate_Ctrls;
    // The blow queue: one entry [damage, blows] per planned squat series, in order.
    std::vector<ListIntPack> AttackCounts;

    Mode_0_2() = default;
    Mode_0_2(const Mode_0_2& other) : Mode_0(other) {}

    void GameInit() override;
    void GameStart() override;
    void Revive() override;
    void JudgeRound() override;
    void CreateLevel(const LevelData& levelData) override;
    engine::Node* CreatePlatform(engine::Node& plateObject, engine::Node& platfomObject, int Index, int count,
                                 int roundHp, PlateSate plateSate) override;
    void NextTime() override;
    void NextRound() override;
    bool AttackJudeg(int damage, const std::string& state, const std::string& type, int count) override;

protected:
    // Where the two tower modes part.
    // The tower's own hit-point bar: made at the start and fed by every judged blow.
    virtual bool HasTowerBar() const { return true; }
    // The figure's offset is put back when a level starts and after a revive.
    virtual bool ResetsFigureOffset() const { return true; }
    // What the meter shows after a series strike has been planned.
    virtual int ShownAfterPlan(int left, int) const { return left; }
    // The camera glides back to the far stand at the end of a drop chain.
    virtual bool GlidesBackAfterChain() const;

    const std::vector<Plate_Ctrl*>& StrikePlates(const Strike& strike) const override;
    bool MeterRuns(const Unit_Ctrl& fighter) const override;
    void Charge(Unit_Ctrl& fighter) override;
    std::vector<Plate_Ctrl*>& SortRoundPlates(RoundData& round) override;
    bool PlanGoodStrike(const StrikeRef& strike) override;
    bool PlanPerfectStrike(const StrikeRef& strike) override;
    bool PlanFailedStrike(const StrikeRef& strike) override;
    void OnAttackBottom(const Strike& strike, const std::string& name, const std::vector<std::string>& values) override;
    void OnAttackFinish(const Strike& strike) override;
    engine::Node* EnergyPoint(Unit_Ctrl& fighter) const override;

private:
    // Puts the fighter on top of the tower, or at the origin when nothing stands.
    void StandOnTower(Unit_Ctrl& fighter) const;
    // Plans the blow queue of a series strike over the first `n` plates, spending `value`.
    void PlanSeries(int n, int& value);
    // Starts the squat series of the head entry of the blow queue.
    void StartHeadSeries(Unit_Ctrl& fighter) const;
    // The drop onto `target` after a blow broke a state, with the camera `cameraZ` in front of the fighter.
    void Drop(engine::Vector3 target, float cameraZ);
    // The end of a landing: the next series, or the end of the strike.
    void AfterLanding(engine::Vector3 rememberedCamera);

    // The tap's strike list: the tower's live plates, highest first.
    std::vector<Plate_Ctrl*> towerPlates;
    // The camera's speed while it follows a drop.
    engine::Vector3 followVelocity{0, 0, 0};
};
