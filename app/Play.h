#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct PlayOptions {
    std::filesystem::path dataDir;
    std::uint64_t seed = 1;
    // The autoplay bot plays in the window, on a fixed 60 frames-per-second clock.
    bool autoplay = false;
    // Quit after this many frames; 0 runs until the window closes (a replay: until the recording ends).
    std::int64_t frames = 0;
    // A PNG of the last frame.
    std::filesystem::path screenshot;
    // PNGs taken once the given number of frames has run.
    std::vector<std::pair<std::int64_t, std::filesystem::path>> screenshotsAt;
    // Reports of where the fighter, the target and the interface are on the screen (LayoutReport), written as
    // JSON once the given number of frames has run.
    std::vector<std::pair<std::int64_t, std::filesystem::path>> layoutsAt;
    std::filesystem::path record;
    std::filesystem::path replay;
    int width = 540;
    int height = 960;
    // "zh", "en", "th", or empty for the device's language.
    std::string language;
    // Log, besides the frame times, the samples each frame writes and (in a build that counts them) its heap
    // allocations.
    bool measure = false;
    // Levels the headless autoplay plays when there is no display.
    int headlessLevels = 3;
};

// Runs the game in a window; with no display it says so and runs the headless autoplay instead. A recording
// plays the game again with its own seed, size, language and starting profile, in a throwaway data folder so the
// player's own save is never touched. Returns the process exit code.
int RunPlay(const PlayOptions& options);
