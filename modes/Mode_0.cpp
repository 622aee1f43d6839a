/*
 * Draws one of three sets of meter bands at random; up to level 9 the third set gives way to the
 * second.
 */
#include "modes/Mode_0.h"

#include "engine/core/Random.h"

void Mode_0::SetRoundData(int) {
    const int k = Draws().Range(0, 3);
    if (k == 2) {
        RandomRoundData(0.4f, 1, 0.24f, 0.28f, 0.048f, 0.65f, 1, 0.04f, 0.05f, 0.064f);
    } else if (k == 1 || GameLevel() <= 9) {
        RandomRoundData(0.5f, 1, 0.3f, 0.34f, 0.032f, 0.5f, 1, 0.04f, 0.05f, 0.064f);
    } else {
        RandomRoundData(0.4f, 2, 0.16f, 0.3f, 0.016f, 0.65f, 1, 0.04f, 0.05f, 0.032f);
    }
}
