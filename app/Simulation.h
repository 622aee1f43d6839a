#pragma once

#include <cstdint>

class GameHost;

struct SimOptions {
    int levels = 0;
    std::uint64_t seed = 1;
    bool json = false;
    // A long run that checks itself: the figures of the run at the end, and a failure (exit code 3) on a lock-in,
    // an experience bar above its limit or a mode of the level table that no level played; with `checkGrowth`
    // also when scene nodes or memory grow.
    bool soak = false;
    bool checkGrowth = false;
    // With json: one JSON object per level played, each on its own line as the level ends, before the summary.
    bool perLevel = false;
    // The run plays on a new profile kept in memory, so that no saved profile changes: a player's own progress is
    // never played over by the bot unless a data folder is named.
    bool newProfile = false;
};

// Plays `levels` levels headless with the autoplay bot at 60 simulated frames per second and prints a summary
// (one JSON object with --json). Returns the process exit code: 1 when the game cannot start or a level never
// ends, 3 when a soak finds a fault.
int RunSimulation(GameHost& host, const SimOptions& options);
