#pragma once

#include "modes/ChopMode.h"

#include <string>
#include <vector>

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
// plan of each kind of strike, the blow and after-strike handlers) and those of ChopMode (the meter's speed, the
// plate order, the judgement of a blow and the round layout) rather than the whole frame.
class Mode_0 : public ChopMode {
public:
    Mode_0() = default;
    Mode_0(const Mode_0& other) = default;

    void GameTopPanelRefresh() override;
    void GameStart() override;
    void GameInit() override;
    void GameFinish(bool result) override;
    void GameSettlement(bool result) override;
    void Revive() override;
    void GameRun() override;
    void JudgeRound() override;
    void CreateLevel(const LevelData& levelData) override;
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
    // Hooks.
    // The band of a tap at meter value `value` (clamped to 0..1), overrides included.
    virtual std::string JudgeTap(float value);
    // Plan and start the strike of each band; each returns whether the strike value should pulse on the meter.
    virtual bool PlanGoodStrike(const StrikeRef& strike);
    virtual bool PlanPerfectStrike(const StrikeRef& strike);
    virtual bool PlanFailedStrike(const StrikeRef& strike);
    // The fighter's events of a strike.
    virtual void OnAttackBottom(const Strike& strike, const std::string& name, const std::vector<std::string>& values);
    virtual void OnAttackFinish(const Strike& strike);
    virtual void OnAttackLost(const Strike& strike);

    // The fighter's events of every strike: the swing sound, the blow handler and the after-strike handler.
    void BindStrike(Unit_Ctrl& fighter, const StrikeRef& strike);

private:
    void TakeTap(Unit_Ctrl& fighter);
};
