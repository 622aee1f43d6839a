#pragma once

#include "modes/ChopMode.h"

#include <string>
#include <vector>

// The precision chop mode: the chop mode's level, round and strike flow, in which the meter decides only whether
// a strike lands. The meter carries one or two narrow "good" bands and no "perfect" band. A tap inside a band
// clears the whole round whatever the meter value and the player's force, because the strike carries all the hit
// points still standing in the level; a tap outside the bands loses the level as in the chop mode. A level of r
// rounds is therefore won with r good taps.
//
// The fighter alternates between two actions from one won level to the next: a chop with the hand (animator "id"
// 2, figure at its rest position) and a head-butt ("id" 3, figure 0.16 to the left). A "good" strike that reaches
// three or more plates is one head-butt per plate in a head-butt level; every other strike is made of chops.
//
// Frame: as the chop mode. GameRun charges the meter while the fighter may strike and takes a held tap once the
// meter phase has passed the tap lock; the strike runs as the fighter's chain of tasks, whose events (bound at
// each tap) judge the blows; round changes and the end of the level come from the break watchers of Mode_Base
// through JudgeRound. Times, task names and effects are the chop mode's, shared through ChopMode.
//
// The mode creates no round bars: a level reuses the bars an earlier level of another mode left in the
// interface, initialising those of its own rounds.
class Mode_0_Plus : public ChopMode {
public:
    // The figure's local x in a head-butt level, so that the head meets the stack where the hand would.
    static constexpr float kHeadButtOffset = -0.16f;
    // The perfect strike's damage is the player's force times this (reachable through the developer overrides
    // only: the mode's meter has no "perfect" band).
    static constexpr float kPerfectForceFactor = 2.3f;

    // Levels won in this mode since the component was created; even = chop, odd = head-butt. Not saved.
    int playerActionIndex = 0;

    Mode_0_Plus() = default;
    // A copy keeps the authored fields; its action count starts again at the chop.
    Mode_0_Plus(const Mode_0_Plus& other) : ChopMode(other) {}

    void GameTopPanelRefresh() override;
    void GameStart() override;
    void GameInit() override;
    // A win switches the action of the next level before paying, as the chop mode then pays.
    void GameFinish(bool result) override;
    void GameSettlement(bool result) override;
    // Play on in the same round, the plates as they were, the fighter in the pose of this level's action.
    void Revive() override;
    void GameRun() override;
    void JudgeRound() override;
    void CreateLevel(const LevelData& levelData) override;
    void NextTime() override;
    void NextRound() override;
    bool AttackJudeg(int damage, const std::string& state, const std::string& type, int count) override;
    // One narrow "good" band (two narrower ones in a third of the draws past level 9), never a "perfect" one.
    void SetRoundData(int roundLevel) override;

    // The current level is played with the head-butt.
    bool IsHeadButtLevel() const { return playerActionIndex % 2 != 0; }

    template <class V>
    void Fields(V& v) {
        Mode_Base::Fields(v);
        v("backEndMode", backEndMode);
    }

protected:
    // The fighter's impact event of a strike: judges the blow on the round's plates.
    virtual void OnAttackBottom(const Strike& strike, const std::string& name, const std::vector<std::string>& values);

private:
    // The animator "id" and the figure's position of this level's action, written without the "changeAnime"
    // trigger.
    void SetActionPose() const;

    std::string JudgeTap(float value) const;
    void TakeTap(Unit_Ctrl& fighter);
    void BindStrike(Unit_Ctrl& fighter, const StrikeRef& strike);
    bool PlanGoodStrike(const StrikeRef& strike);
    bool PlanPerfectStrike(const StrikeRef& strike);
    bool PlanFailedStrike(const StrikeRef& strike);
    void OnAttackLost();
};
