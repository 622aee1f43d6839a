#pragma once

#include "modes/Mode_0.h"

#include <string>
#include <string_view>
#include <vector>

// The kick mode: a level of three rounds, each played with its own action. Round 0 is chopped, round 1
// head-butted, and from round 2 on the fighter kicks plates that stand on edge side by side on their own rack.
// The meter has one "perfect" band around its middle; a tap inside it always clears the whole round, shown at
// random as a series of blows or as one charged blow, and a tap outside it loses the level. Every round holds
// kRoundHp hit points whatever the level, and the round is judged as soon as each strike ends, so three good
// taps win the level.
//
// Everything else plays as in the chop mode. The chop and head-butt are the fighter's scripted attacks; the kick
// is an animation of its own (ChangeAnime "Kick") whose key frames raise the fighter's attack events, so a kick
// never marks the fighter as attacking and only `canAttack` holds the meter while it runs. A series kick is a
// double kick: the first carries half the round's hit points, the second, kDoubleKickGap s later, all of them,
// and the settlement waits for the second under the lock "DoubleKick".
class Mode_0_1 : public Mode_0 {
public:
    // The first round played with kicks; rounds from here on stand on edge.
    static constexpr int kKickRound = 2;
    // Hit points of every round, shared among its plates.
    static constexpr int kRoundHp = 40;
    // The single band's width is drawn from this range.
    static constexpr float kBandMin = 0.22f;
    static constexpr float kBandMax = 0.25f;
    static constexpr float kDoubleKickGap = 0.32f;
    // The fighter turns from 0 to -90 degrees about y to face the rack over this time.
    static constexpr float kKickTurn = 0.24f;

    Mode_0_1() = default;

    void GameTopPanelRefresh() override;
    void GameStart() override;
    void GameInit() override;
    void Revive() override;
    // The round slides on as in the chop mode, and the fighter takes his place for the new round.
    void NextRound() override;
    void NextTime() override;

protected:
    void Charge(Unit_Ctrl& fighter) override;
    std::string JudgeTap(float value) override;
    std::vector<Plate_Ctrl*>& SortRoundPlates(RoundData& round) override;
    bool PlanGoodStrike(const StrikeRef& strike) override;
    bool PlanPerfectStrike(const StrikeRef& strike) override;
    bool PlanFailedStrike(const StrikeRef& strike) override;
    void OnAttackBottom(const Strike& strike, const std::string& name, const std::vector<std::string>& values) override;
    void OnAttackFinish(const Strike& strike) override;
    void OnAttackLost(const Strike& strike) override;
    int RoundLayoutHp(int levelHp, int roundCount) const override;
    const GoodsObjectData* RoundPlatformEntry(int roundIndex, const GoodsObjectData& plateEntry) const override;
    PlateSate RoundPlateSate(int roundIndex) const override;
    float JudgeLowPointStart(const RoundData& round) const override;
    bool BreakLowersBoxSteps() const override;
    void ShowBlowOnRoundBar(int roundIndex, const RoundData& round, engine::Vector2 pos, int damage,
                            std::string_view state) override;

private:
    // The single centred "perfect" band.
    void CentredBand();
    // The kick: the animation, whose key frames raise the attack events; the fighter may not strike meanwhile.
    void Kick();
    // Over kKickTurn s ("KickRoatate") the fighter turns to face the rack.
    void KickTurn();
    // Two kicks kDoubleKickGap s apart, both judged as "perfect": half the round's hit points, then all of them.
    void DoubleKick(Unit_Ctrl& fighter, const StrikeRef& strike, int roundHp);
    // The charged strike's handlers; t is the wait time the fighter passes.
    void BuildUp(float t);
    void Focus(float t);
    void Burst(const Strike& strike);
    // The focus effect 1.6 units from `from` toward the camera, its sound, its growth over t x 0.5 s followed by
    // the light coming back, and its end after t s, which also lets the fighter's animation run again.
    void ShowFocus(engine::Node* from, float t);
    // Where the fighter stands for the round that is sliding in: on box steps up to its top live plate in the
    // rounds of hand and head, on the ground for the kicks.
    void PlaceFighterForRound();
};
