#pragma once

#include "modes/ChopMode.h"

#include <string_view>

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
// Frame, times, task names and effects are ChopMode's; the mode changes its bands, the strike value, the plan of
// a "good" and a "perfect" strike, the fighter's pose and the round bars.
//
// The mode creates no round bars: a level reuses the bars an earlier level of another mode left in the
// interface, initialising those of its own rounds.
class Mode_0_Plus : public ChopMode {
public:
    // The figure's local x in a head-butt level, so that the head meets the stack where the hand would.
    static constexpr float kHeadButtOffset = -0.16f;

    // Levels won in this mode since the component was created; even = chop, odd = head-butt. Not saved.
    int playerActionIndex = 0;

    Mode_0_Plus() = default;
    // A copy keeps the authored fields; its action count starts again at the chop.
    Mode_0_Plus(const Mode_0_Plus& other) : ChopMode(other) {}

    // PrecisionBands.
    void SetRoundData(int) override { PrecisionBands(); }

    // The current level is played with the head-butt.
    bool IsHeadButtLevel() const { return playerActionIndex % 2 != 0; }

protected:
    std::string_view TopPanel() const override { return "Plus"; }
    bool MakesRoundBars() const override { return false; }
    // The animator "id" and the figure's position of this level's action, written without the "changeAnime"
    // trigger: at the start of a level and after a revive.
    void TakeStartPose(Unit_Ctrl& fighter) override;
    // The meter decides only the band: the strike carries every hit point still standing in the level.
    int StrikeValue(float) const override { return StandingHp(); }
    std::vector<StringFloatPack> GoodStrikeBlows(const std::vector<Plate_Ctrl*>& plates, int n) override;
    // ForcedPerfectDamage: the head-butt spends a multiple of the force from the top plate down, so it may leave
    // plates standing. It is aimed at the first plate the strike value alone would not reach: with this strike
    // value, the lowest one.
    int PerfectDamage() const override { return ForcedPerfectDamage(); }
    // A win switches the action of the next level before paying.
    void PayLevel(bool result) override;
};
