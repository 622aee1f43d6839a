#pragma once

#include <cstdint>

class GameHost;

struct SimOptions {
    int levels = 0;
    std::uint64_t seed = 1;
    bool json = false;
};

// Plays `levels` levels headless with the autoplay bot at 60 simulated frames per second and prints a summary
// (one JSON object with --json). Returns the process exit code.
int RunSimulation(GameHost& host, const SimOptions& options);
