/*
 * Draws one of three band layouts for a round, and bases the strike's value on the hit points
 * still standing.
 */
#include "modes/Mode_0_2_Plus.h"

#include "flow/GameManager.h"
#include "foundation/WholePart.h"
#include "levels/LevelData.h"

void Mode_0_2_Plus::SetRoundData(int) {
    const int k = Draws().Range(0, 3);
    if (k == 2) {
        RandomRoundData(0.4f, 1, 0.06f, 0.1f, 0.048f, 0.65f, 0, 0, 0, 0);
    } else if (k == 1 || GameLevel() <= 9) {
        // Up to level 9 draws 0 and 1 both land here; from level 10 draw 0 takes the last case.
        RandomRoundData(0.5f, 1, 0.06f, 0.1f, 0.032f, 0.5f, 0, 0, 0, 0);
    } else {
        RandomRoundData(0.4f, 2, 0.04f, 0.08f, 0.016f, 0.65f, 0, 0, 0, 0);
    }
}

int Mode_0_2_Plus::StrikeValue(float) const {
    const GameManager* game = GameManager::instance;
    return game ? game->currentLevelData.plateAliveHpCount() : 0;
}

int Mode_0_2_Plus::PerfectDamage() const { return WholePart(static_cast<float>(UserForce()) * kPerfectFactor); }
