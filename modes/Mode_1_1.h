#pragma once

#include "modes/Mode_1.h"

// The carousel whose miss loses. The same ring, chops and rewards as Mode_1, but a chop that touches no plate
// ends the level as lost, and only chops that hit count towards the level's chops. A lost level offers a revive
// after more than one hit: the ring, its plates and the hits so far stay, the reward multipliers start again.
// The reward of a hit is a handful of coins or diamonds by the drawn step, not a share of the level's pay.
class Mode_1_1 : public Mode_1 {
public:
    Mode_1_1() = default;
    Mode_1_1(const Mode_1_1& other) = default;

    void GameInit() override;
    void GameStart() override;
    void GameSettlement(bool result) override;
    void Revive() override;

protected:
    void CountChop() override;
    int MoneyHitCoins(int a) override;
    int DiamondHitDiamonds(int a) override;
};
