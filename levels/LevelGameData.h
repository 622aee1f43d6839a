#pragma once

// Where the game stands inside the level being played. Owned by the game manager, reset by the modes.
struct LevelGameData {
    int currentLevelIndex = 0;
    int currentRoundIndex = 0;

    void Reset(int levelIndex) {
        currentLevelIndex = levelIndex;
        currentRoundIndex = 0;
    }
};
